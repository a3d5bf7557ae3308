/*
 * Runs two independent timelines from Start: a delayed call that opens the main menu, and a fade
 * that goes in, holds and goes out. The fade's state is m_fFadeDirection: 1 is in, -1 is out and 0
 * is idle, when Tick does nothing. Delayed calls start each fade and Tick ends it. Opening the
 * menu does not wait for the fade.
 */
#include "ui/states/SplashScreenHandler.h"

#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "core/ui/SpriteRenderer.h"
#include "level/WorldSwitch.h"

#include <algorithm>

namespace
{
const char* const SKIP_ACTION = "Skip_UI";
} // namespace

SplashScreenHandler::SplashScreenHandler(Entity* pOwner) : BehaviorScript(pOwner)
{
}

SplashScreenHandler::~SplashScreenHandler()
{
	InputContextNew* pInput = m_pOwner && m_pOwner->GetWorld() ? m_pOwner->GetWorld()->GetInputContext() : nullptr;
	if (pInput)
		pInput->UnbindActions(m_BindingIds);
}

void SplashScreenHandler::Start()
{
	m_References.Watch(m_SplashScreenSprites);
	if (!m_sMainMenuWorld.empty())
	{
		InvokeDelayed([this] { OpenMainMenu(); }, m_fShowDurationSeconds);
		BindSkip();
	}
	for (SpriteRenderer* pSprite : m_SplashScreenSprites)
	{
		// Hides the sprites until the first fade starts, as Tick writes no colour while the
		// direction is 0.
		if (pSprite)
			pSprite->m_Color.a = 0;
	}
	// With the default times the fade-in runs from about 0.3 s to 1.2 s and the fade-out begins
	// near 3.2 s.
	InvokeDelayed([this] { StartFadeIn(); }, m_fTimeToStartFade);
}

void SplashScreenHandler::BindSkip()
{
	InputContextNew* pInput = m_pOwner->GetWorld()->GetInputContext();
	if (!pInput)
		return;
	// The name is copied once, so the skip keys stay in the map that was current at Start even if
	// another becomes current later.
	const std::string sMap = pInput->m_sCurrentMapName;
	for (PlayerController& player : pInput->m_PlayerControllers)
	{
		InputBindingMapSet* pMaps = player.GetBindingMaps();
		if (!pMaps)
			continue;
		for (const int iKey : {IC_ENTER, IC_ESCAPE, IC_SPACE, IC_PAD_BACK, IC_PAD_A})
			pMaps->AddActionBinding(sMap, SKIP_ACTION, BS_RELEASED, iKey);
	}
	pInput->BindActionForAllPlayers(sMap, SKIP_ACTION, BS_RELEASED, m_BindingIds, [this] { OpenMainMenu(); });
}

void SplashScreenHandler::OpenMainMenu()
{
	// The timer and every matching skip callback all end here: only the first one switches.
	if (m_bSwitchRequested)
		return;
	m_bSwitchRequested = true;
	WorldSwitch::SwitchWorld(m_pOwner->GetWorld(), m_sMainMenuWorld, false, false);
}

void SplashScreenHandler::StartFadeIn()
{
	m_fFadeTimer = 0.0f;
	m_fFadeDirection = 1.0f;
}

// The timer counts up from 0 here as well, and Tick mirrors it. Without the reset it would still
// be at 1 or more from the fade-in, and the fade-out would end in one frame.
void SplashScreenHandler::StartFadeOut()
{
	m_fFadeTimer = 0.0f;
	m_fFadeDirection = -1.0f;
}

SpriteRenderer* SplashScreenHandler::FirstSprite() const
{
	for (SpriteRenderer* pSprite : m_SplashScreenSprites)
	{
		if (pSprite)
			return pSprite;
	}
	return nullptr;
}

void SplashScreenHandler::Tick(float fDeltaTime)
{
	SpriteRenderer* pFirst = FirstSprite();
	if (m_fFadeDirection == 0.0f || !pFirst)
		return;
	// A fade of no length is over in its first frame.
	m_fFadeTimer = m_fFadeDuration > 0.0f ? m_fFadeTimer + fDeltaTime / m_fFadeDuration : 1.0f;
	const bool bFadingIn = m_fFadeDirection > 0.0f;
	// The timer is a fraction of the fade, not seconds: 0.45 s of a 0.9 s fade is 0.5. The clamp
	// catches the last frame's overshoot.
	const float t = std::clamp(bFadingIn ? m_fFadeTimer : 1.0f - m_fFadeTimer, 0.0f, 1.0f);
	// Smoothstep eases both ends: t = 0.25 gives 0.156, which is stored as alpha 39.
	const float fAlpha = t * t * (3.0f - 2.0f * t);
	// Going idle here makes sure the fade-out is scheduled once only. The code below still runs in
	// this frame and writes the final alpha.
	if (bFadingIn && fAlpha >= 1.0f)
	{
		m_fFadeDirection = 0.0f;
		InvokeDelayed([this] { StartFadeOut(); }, m_fSplashScreenShowDurationSeconds);
	}
	else if (!bFadingIn && fAlpha <= 0.0f)
		m_fFadeDirection = 0.0f;

	VColor color = pFirst->m_Color;
	color.a = uint8_t(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f);
	for (SpriteRenderer* pSprite : m_SplashScreenSprites)
	{
		if (pSprite)
			pSprite->m_Color = color;
	}
}
