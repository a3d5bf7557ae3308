#pragma once
// UISlider: a UI component that shows a value in [0, 1] as a bar and a handle, stepped by held direction keys
// while it has its Canvas's focus; with "Is ProgressBar" a read-only bar that code fills.
//
// Contract:
// - SetValue stores the value clamped to [0, 1] (NaN and the stored value are ignored), broadcasts
//   m_OnValueChanged and lays the slider out again.
// - Start binds the step actions on every player's "UIInput" map (not for a progress bar), lays the slider out
//   and applies the handle objects. Changing the orientation or the inversion after Start rebinds at once;
//   before Start (for example while a world file is read on a loader thread) it only stores the value, and
//   Start binds with the final settings.
// - A held key steps the focused slider by "StepSize" at most once per "Step Interval MS", measured on the
//   application's frame timer.
// - The layout works before the background sprite has a render system (screen scale 1) or a texture (size 0).
// - Main thread only, apart from the setters noted above.
#include "core/Delegate.h"
#include "core/ui/UIComponent.h"

#include <cstdint>
#include <vector>

class SpriteRenderer;

enum EOrientation : int
{
	Horizontal = 0,
	Vertical = 1,
};

class UISlider : public UIComponent
{
	RTTR_ENABLE(UIComponent)
public:
	explicit UISlider(Entity* pOwner);
	~UISlider() override;

	void Start() override;
	void SetFocusable(bool bValue) override;
	void OnSelect() override;
	void OnDeselect(UIComponent* pNext) override;

	void SetValue(float fValue);
	float GetValue() const { return m_fValue; }
	void SetIsProgressBar(bool bValue);
	bool GetIsProgressBar() const { return m_bIsProgressBar; }
	float GetStepSize() const { return m_fStepSize; }
	EOrientation GetOrientation() const { return m_eOrientation; }
	bool GetInverted() const { return m_bInverted; }
	void SetOrientation(EOrientation eValue);
	void SetInverted(bool bValue);
	void SetStepSize(float fValue);
	void SetStepIntervalMS(float fMilliseconds) { m_fStepInterval = fMilliseconds * 0.001f; }
	float GetStepIntervalMS() const { return m_fStepInterval * 1000.0f; }

	void BindInput();
	void Step(bool bIncrement);
	void UpdateLayout();

	Delegate<void(UISlider*, float)> m_OnValueChanged;
	Delegate<void(UISlider*)> m_OnSelected;
	Delegate<void(UISlider*)> m_OnDeselected;
	SpriteRenderer* m_pBackground = nullptr;
	SpriteRenderer* m_pBar = nullptr;
	Entity* m_pHandle = nullptr;
	Entity* m_pHandleFocused = nullptr;
	Entity* m_pHandleDisabled = nullptr;
	float m_fLastStepTime = 0.0f;
	float m_fStepInterval = 0.03f;
	bool m_bIsProgressBar = false;
	float m_fValue = 0.0f;
	float m_fStepSize = 0.005f;
	EOrientation m_eOrientation = Horizontal;
	bool m_bInverted = false;
	std::vector<uint64_t> m_BindingIds;

private:
	void ShowHandles(bool bHandle, bool bFocused, bool bDisabled);
	class InputContextNew* FindInputContext() const;
	// The frame timer's total time in seconds; false without a frame timer.
	bool ReadFrameTime(float& fSeconds) const;
};
