/*
 * Runs one join spot from three sources: the join action flips m_bJoined, Tick's timers cycle the
 * prompt and the error flash, and MainMenuManagerComponent calls ShowError when the level button
 * is clicked with nobody joined. What the player sees goes through ShowJoinVisual and
 * SetPlayerAnimation. Initialize puts the keys into the input map; Start connects the action to
 * the assigned character. The manager learns of a join by polling m_bJoined.
 */
#include "ui/states/StartToJoinPlayerComponent.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/input/InputHandler.h"
#include "core/resources/VoxModel.h"
#include "humanoids/Player.h"

namespace
{
const char* const UI_MAP = "UIInput";
const char* const JOIN_ACTION = "MainMenu_PressToJoin";
} // namespace

StartToJoinPlayerComponent::StartToJoinPlayerComponent(Entity* pOwner)
	: BehaviorScript(pOwner), m_pAliveToken(std::make_shared<StartToJoinPlayerComponent*>(this))
{
}

void StartToJoinPlayerComponent::Initialize()
{
	InputContextNew* pInput = m_pOwner->GetWorld()->GetInputContext();
	if (!pInput)
		return;
	for (PlayerController& player : pInput->m_PlayerControllers)
		player.m_BindingMaps.CreateMap(UI_MAP, false);
	for (const int iKey : {IC_PAD_START, IC_MOUSE_LEFT})
	{
		for (PlayerController& player : pInput->m_PlayerControllers)
		{
			if (InputBindingMapSet* pMaps = player.GetBindingMaps())
				pMaps->AddActionBinding(UI_MAP, JOIN_ACTION, BS_PRESSED, iKey);
		}
	}
}

void StartToJoinPlayerComponent::Start()
{
	m_References.Watch(m_PressStartToJoinVisuals);
	m_References.Watch(m_PlayerJoinedVisuals);
	m_References.Watch(m_pAssignedPlayer);
	// Without an assigned character nothing can join here and no animation plays, but the prompts
	// still cycle.
	if (m_pAssignedPlayer)
	{
		BindJoin();
		m_pPlayerAnimator = m_pAssignedPlayer->GetComponent<VoxAnimator>();
		m_References.Watch(m_pPlayerAnimator);
	}
	ShowJoinVisual(m_iVisualIndex);
	SetPlayerAnimation(m_iDisabledAnimIndex);

	// An AudioSource already on the owner is reused, and its file, looping and 3D settings are
	// then overwritten.
	m_pErrorSound = m_pOwner->GetComponent<AudioSource>();
	if (!m_pErrorSound)
		m_pErrorSound = m_pOwner->AddComponent<AudioSource>();
	if (m_pErrorSound)
	{
		m_References.Watch(m_pErrorSound);
		m_pErrorSound->SetFile(ERROR_SOUND);
		m_pErrorSound->m_bLooping = false;
		m_pErrorSound->Set3DAudio(false);
	}
}

void StartToJoinPlayerComponent::BindJoin()
{
	InputHandler* pHandler = m_pAssignedPlayer->GetComponent<InputHandler>();
	if (!pHandler)
		pHandler = m_pAssignedPlayer->AddComponent<InputHandler>();
	if (!pHandler)
		return;
	// Captured weakly on purpose: a shared copy would keep the token alive, and lock() would then
	// hand out a pointer to a destroyed component.
	const std::weak_ptr<StartToJoinPlayerComponent*> token = m_pAliveToken;
	pHandler->BindAction(UI_MAP, JOIN_ACTION, [token] {
		if (const std::shared_ptr<StartToJoinPlayerComponent*> pSelf = token.lock())
			(*pSelf)->ToggleJoin();
	});
}

void StartToJoinPlayerComponent::Tick(float fDeltaTime)
{
	// The cycle also runs on while joined, so leaving again shows whichever prompt is due by then.
	m_fVisualTimer += fDeltaTime;
	if (m_fVisualTimer > m_fJoinVisualInterval)
	{
		++m_iVisualIndex;
		// The excess is dropped rather than carried over: with a 0.4 s interval and 0.15 s ticks,
		// the prompt changes every 0.45 s.
		m_fVisualTimer = 0.0f;
		// Three prompts give 0, 1, 2, 0; an empty list keeps the index at 0.
		if (m_iVisualIndex >= int(m_PressStartToJoinVisuals.size()))
			m_iVisualIndex = 0;
	}
	if (m_bErrorFlashing && !m_bJoined)
		TickErrorFlash(fDeltaTime);
	if (!m_bJoined)
		ShowJoinVisual(m_iVisualIndex);
}

void StartToJoinPlayerComponent::TickErrorFlash(float fDeltaTime)
{
	m_fErrorTimer += fDeltaTime;
	if (m_fErrorTimer <= m_fErrorInterval)
		return;
	++m_iErrorSwitches;
	m_fErrorTimer = 0.0f;
	const bool bWasErrorPhase = m_bErrorPhase;
	m_bErrorPhase = !m_bErrorPhase;
	// The phase starts as true, so the first switch shows the disabled animation and the second
	// the error one. With 4 switch times there are 9 switches, and the odd last one lands on
	// disabled.
	SetPlayerAnimation(bWasErrorPhase ? m_iDisabledAnimIndex : m_iErrorAnimIndex);
	if (m_iErrorSwitches >= int(2 * m_uiErrorSwitchTimes + 1))
		m_bErrorFlashing = false;
}

void StartToJoinPlayerComponent::ToggleJoin()
{
	m_bJoined = !m_bJoined;
	if (m_bJoined)
	{
		ShowJoinVisual(-1);
		SetPlayerAnimation(m_iDefaultAnimIndex);
	}
	else
	{
		ShowJoinVisual(m_iVisualIndex);
		SetPlayerAnimation(m_iDisabledAnimIndex);
	}
}

// The joined visuals depend only on the sign of the index. An index past the last prompt therefore
// hides both groups.
void StartToJoinPlayerComponent::ShowJoinVisual(int iIndex)
{
	for (Entity* pVisual : m_PlayerJoinedVisuals)
	{
		if (pVisual)
			pVisual->SetEnabled(iIndex < 0);
	}
	for (size_t i = 0; i < m_PressStartToJoinVisuals.size(); ++i)
	{
		if (Entity* pVisual = m_PressStartToJoinVisuals[i])
			pVisual->SetEnabled(int(i) == iIndex);
	}
}

void StartToJoinPlayerComponent::SetPlayerAnimation(int iIndex)
{
	if (!m_pPlayerAnimator)
		return;
	const uint32_t uiFrame = m_pPlayerAnimator->m_uiCurrentFrame;
	m_pPlayerAnimator->m_uiAnimationIndex = uint32_t(iIndex);
	// The sign is tested before the cast, since a negative index would turn into a huge unsigned
	// one.
	if (iIndex >= 0 && m_pPlayerAnimator->IsAnimationValid(uint32_t(iIndex)))
	{
		// The frame number carries over; the new animation may be shorter, so it wraps into it.
		const size_t uiFrames = m_pPlayerAnimator->m_Animations[size_t(iIndex)]->m_Frames.size();
		// Frame 7 carried into a 4-frame animation becomes frame 3; the check for no frames avoids
		// a modulo by zero.
		m_pPlayerAnimator->m_uiCurrentFrame = uiFrames > 0 ? uint32_t(uiFrame % uiFrames) : 0u;
		m_pPlayerAnimator->StartAnimation(m_pPlayerAnimator->m_uiCurrentFrame);
	}
	else if (m_pPlayerAnimator->m_pRenderer)
		m_pPlayerAnimator->m_pRenderer->SetFrame(nullptr, true);
}

// A call during a running flash starts the full sequence again. The animation itself changes only
// in TickErrorFlash, after the first interval.
void StartToJoinPlayerComponent::ShowError()
{
	if (m_pErrorSound)
		m_pErrorSound->Play();
	m_bErrorPhase = true;
	m_bErrorFlashing = true;
	m_fErrorTimer = 0.0f;
	m_iErrorSwitches = 0;
}
