#pragma once
// UIComponent: the base of every component a Canvas can focus (buttons, sliders, the game's load-out).
//
// Contract:
// - Initialize registers a focusable component with the nearest Canvas on its entity or above it (once in its
//   list) and sets m_bInitialized. After the component has started, SetFocusable adds or removes it at once.
// - The six navigation links are non-owning; navigation skips components that are not focusable.
// - The focus operations are called by the owning Canvas only: OnDeselect of the old focus before OnSelect
//   of the new one.
// - Destruction is safe in any order: a dying component leaves its Canvas's list, focus and press, and every
//   link that names it is cleared; a dying Canvas is forgotten by the components that knew it.
// - Main thread only (construction excepted: world files may be read on a loader thread).
#include "core/ecs/Component.h"

class Canvas;

class UIComponent : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit UIComponent(Entity* pOwner);
	~UIComponent() override;

	void Initialize() override;
	void Start() override {}

	virtual void SetFocusable(bool bValue);
	virtual void OnSelect();
	virtual void OnDeselect(UIComponent* pNext);
	virtual void OnPress() {}
	virtual void OnPressRepeat() {}
	virtual void OnRelease() {}
	virtual void OnClick() {}

	void RegisterWithCanvas();

	bool IsFocusable() const { return m_bFocusable; }

	bool m_bFocusable = true;
	bool m_bDefaultFocus = false;
	bool m_bSelected = false;
	Canvas* m_pCanvas = nullptr;
	UIComponent* m_pNavigationPrevious = nullptr;
	UIComponent* m_pNavigationNext = nullptr;
	UIComponent* m_pNavigationUp = nullptr;
	UIComponent* m_pNavigationDown = nullptr;
	UIComponent* m_pNavigationLeft = nullptr;
	UIComponent* m_pNavigationRight = nullptr;
	bool m_bInitialized = false;

	// Run by a new Canvas, so that dying components leave its focus.
	static void TrackCanvas(Canvas* pCanvas);
	// Run by a dying Canvas: every live component that registered with it forgets it.
	static void ForgetCanvas(Canvas* pCanvas);
};
