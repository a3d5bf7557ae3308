/*
 * Turns the focus and press calls of a Canvas into a visible state, an event and, for select and
 * press, a sound. The handlers first test m_bFocusable, then call ShowStates before they
 * broadcast; OnClick only broadcasts, because OnRelease has already restored the focused look. All
 * sounds share one AudioSource, which Start has to find or add first.
 */
#include "core/ui/UIButton.h"

#include "core/ecs/Entity.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

UIButton::UIButton(Entity* pOwner) : UIComponent(pOwner)
{
}

void UIButton::Initialize()
{
	// The state objects keep the flags the world file gave them until the first focus event.
	UIComponent::Initialize();
}

void UIButton::Start()
{
	m_pAudioSource = m_pOwner->GetComponent<AudioSource>();
	if (!m_pAudioSource)
		m_pAudioSource = m_pOwner->AddComponent<AudioSource>();
	if (!m_pAudioSource)
		return;
	m_pAudioSource->m_bLooping = false;
	if (m_pAudioSource->m_b3DAudio)
		m_pAudioSource->Set3DAudio(false);
}

void UIButton::ShowStates(bool bNormal, bool bFocused, bool bPressed, bool bDisabled)
{
	// All four flags are written on each call, so no earlier state stays on. The entities should
	// differ: one named twice ends with the later flag.
	const std::pair<Entity*, bool> states[] = {
		{m_pNormalObject, bNormal}, {m_pFocusedObject, bFocused}, {m_pPressedObject, bPressed}, {m_pDisabledObject, bDisabled}};
	for (const auto& [pObject, bOn] : states)
	{
		if (pObject)
			pObject->SetEnabled(bOn);
	}
}

void UIButton::PlaySound(const char* szPath)
{
	if (!m_pAudioSource)
		return;
	m_pAudioSource->m_bLooping = false;
	// The source is shared, so a new sound replaces the file of the one before.
	m_pAudioSource->SetFile(szPath);
	m_pAudioSource->Play();
}

void UIButton::SetFocusable(bool bValue)
{
	if (bValue == m_bFocusable)
		return;
	if (bValue)
		ShowStates(true, false, false, false);
	else
		ShowStates(false, false, false, true);
	// The base sets m_bFocusable. Setting it here first would make the base see no change and
	// return before it updates the Canvas's list.
	UIComponent::SetFocusable(bValue);
}

void UIButton::OnSelect()
{
	m_bSelected = true;
	if (!m_bFocusable)
		return;
	ShowStates(false, true, false, false);
	m_OnSelected.Broadcast(this);
	PlaySound("Content/SFX/Menu/ButtonNavigation.ogg");
}

void UIButton::OnDeselect(UIComponent* pNext)
{
	m_bSelected = false;
	if (!m_bFocusable)
		return;
	ShowStates(true, false, false, false);
	m_OnDeselected.Broadcast(this);
}

void UIButton::OnPress()
{
	if (!m_bFocusable)
		return;
	// Also reached when the focus moves here during a held press, so m_OnPressed may fire with no
	// click to follow.
	ShowStates(false, false, true, false);
	m_OnPressed.Broadcast(this);
	PlaySound("Content/SFX/Menu/ButtonClick.ogg");
}

void UIButton::OnRelease()
{
	if (!m_bFocusable)
		return;
	ShowStates(false, true, false, false);
	m_OnReleased.Broadcast(this);
}

void UIButton::OnClick()
{
	if (m_bFocusable)
		m_OnClicked.Broadcast(this);
}

// The delegates are not registered, so listeners have to be added in code.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<UIButton>("UIButton")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Normal Object", &UIButton::m_pNormalObject)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Focused Object", &UIButton::m_pFocusedObject)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Pressed Object", &UIButton::m_pPressedObject)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Disabled Object", &UIButton::m_pDisabledObject)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
