#pragma once
// UIButton: the clickable UI component of the menus.
//
// Contract:
// - Shows its state by enabling one of four entities (normal, focused, pressed, disabled; any may be null),
//   switched in that order before the matching event is broadcast.
// - Plays "Content/SFX/Menu/ButtonNavigation.ogg" on select and "Content/SFX/Menu/ButtonClick.ogg" on press
//   through the entity's AudioSource, found or added at Start (so nothing plays before Start).
// - A button that is not focusable ignores the focus operations (apart from the selected flag) and
//   broadcasts nothing.
// - Main thread only.
#include "core/Delegate.h"
#include "core/ui/UIComponent.h"

class AudioSource;

class UIButton : public UIComponent
{
	RTTR_ENABLE(UIComponent)
public:
	explicit UIButton(Entity* pOwner);
	~UIButton() override = default;

	void Initialize() override;
	void Start() override;
	void SetFocusable(bool bValue) override;
	void OnSelect() override;
	void OnDeselect(UIComponent* pNext) override;
	void OnPress() override;
	void OnRelease() override;
	void OnClick() override;

	Delegate<void(UIButton*)> m_OnClicked;
	Delegate<void(UIButton*)> m_OnPressed;
	Delegate<void(UIButton*)> m_OnReleased;
	Delegate<void(UIButton*)> m_OnSelected;
	Delegate<void(UIButton*)> m_OnDeselected;
	AudioSource* m_pAudioSource = nullptr;
	Entity* m_pNormalObject = nullptr;
	Entity* m_pFocusedObject = nullptr;
	Entity* m_pPressedObject = nullptr;
	Entity* m_pDisabledObject = nullptr;

private:
	void ShowStates(bool bNormal, bool bFocused, bool bPressed, bool bDisabled);
	void PlaySound(const char* szPath);
};
