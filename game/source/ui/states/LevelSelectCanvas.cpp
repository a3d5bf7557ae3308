/*
 * Drives the level-select screen from a list of worlds and an index into it. Start reads the
 * unlock state, which may move the index, and then shows that entry; navigation changes the index
 * and shows again. Confirm and back only record the request and start the fade-out. Tick then
 * polls the fade and makes the world switch once the picture is dark, with m_bSwitchRequested
 * keeping it to one switch. Tick also runs the opening of a newly unlocked world.
 */
#include "ui/states/LevelSelectCanvas.h"

#include "core/Logger.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/platform/audio/AudioContext.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/playerprefs/PrefAccessor.h"
#include "core/ui/SpriteRenderer.h"
#include "level/WorldSwitch.h"

#include <algorithm>

namespace
{
const char* const UI_MAP = "UIInput";
const char* const BACK_ACTION = "Back_UI";
const char* const UNLOCKED_KEY = "Unlocked";
const char* const NEW_UNLOCKED_KEY = "NewUnlocked";
// The music follows the picture's fade at this share of full volume while a level is being opened.
constexpr float MUSIC_FADE_VOLUME = 0.75f;

float SmoothStep(float x)
{
	return x * x * (3.0f - 2.0f * x);
}
} // namespace

LevelSelectCanvas::LevelSelectCanvas(World* pWorld) : Canvas(pWorld)
{
}

void LevelSelectCanvas::SetWorlds(std::vector<LevelSelectWorld> worlds)
{
	for (LevelSelectWorld& world : worlds)
	{
		// Entries that name no entity of their own refer to this canvas; a reference already set
		// is kept.
		if (!world.m_pEntityRef)
			world.m_pEntityRef = this;
	}
	m_Worlds = std::move(worlds);
}

void LevelSelectCanvas::Start()
{
	Canvas::Start();
	m_References.Watch(m_pSpriteRenderer);
	m_References.Watch(m_pLeftUnlockWorld);
	m_References.Watch(m_pRightUnlockWorld);
	// Must run before ShowCurrentWorld, which relies on the index and unlock flags set here.
	// Saving comes after it so that the converted keys are included.
	ReadUnlocks();
	PlayerPrefs::Save();
	ShowCurrentWorld();
	BindBack();
}

void LevelSelectCanvas::ReadUnlocks()
{
	if (m_Worlds.empty())
		return;
	// The first world needs no stored preference, and the loop below stops at index 1, so nothing
	// overrides this.
	m_Worlds.front().m_bUnlocked = true;
	m_Worlds.front().m_bNewUnlocked = false;
	// Downwards, so that the lowest newly unlocked world ends up the current one.
	for (int i = int(m_Worlds.size()) - 1; i >= 1; --i)
	{
		LevelSelectWorld& world = m_Worlds[size_t(i)];
		if (world.m_sWorld.empty())
			continue;
		world.m_bUnlocked = g_BoolPrefAccessor.Get(UNLOCKED_KEY + world.m_sWorld, false);
		world.m_bNewUnlocked = g_BoolPrefAccessor.Get(NEW_UNLOCKED_KEY + world.m_sWorld, false);
		if (!world.m_bNewUnlocked)
			continue;
		// The unlock is stored under the lasting key before the one-time key is deleted, so the
		// next visit finds the world unlocked but no longer new. If worlds 2 and 4 are both new, 2
		// becomes current and 4 keeps its flag until it is stepped to.
		world.m_bUnlocked = true;
		g_BoolPrefAccessor.Set(UNLOCKED_KEY + world.m_sWorld, true);
		PlayerPrefs::DeleteKey(NEW_UNLOCKED_KEY + world.m_sWorld);
		m_iCurrentWorld = i;
	}
}

void LevelSelectCanvas::BindBack()
{
	InputContextNew* pInput = m_pWorld->GetInputContext();
	if (!pInput)
		return;
	for (const int iKey : {IC_B, IC_ESCAPE, IC_PAD_B})
	{
		for (PlayerController& player : pInput->m_PlayerControllers)
		{
			if (InputBindingMapSet* pMaps = player.GetBindingMaps())
				pMaps->AddActionBinding(UI_MAP, BACK_ACTION, BS_RELEASED, iKey);
		}
	}
	// The Canvas destructor unbinds every id in m_BindingIds.
	pInput->BindActionForAllPlayers(UI_MAP, BACK_ACTION, BS_RELEASED, m_BindingIds, [this] { OnBack(); });
}

void LevelSelectCanvas::ShowCurrentWorld()
{
	// Clearing both values drops a running opening or its countdown, so it cannot move the lock
	// halves over the next world.
	m_bOpening = false;
	m_fOpenValue = 0.0f;
	if (m_Worlds.empty())
	{
		m_iCurrentWorld = 0;
		return;
	}
	// Settles indices that navigation left out of range: without looping, -1 becomes 0 and
	// stepping past the end stays on the last world.
	m_iCurrentWorld = std::clamp(m_iCurrentWorld, 0, int(m_Worlds.size()) - 1);
	if (!m_pSpriteRenderer)
		return;
	LevelSelectWorld& world = m_Worlds[size_t(m_iCurrentWorld)];
	m_pSpriteRenderer->SetFile(world.m_sWorldImage);
	// Progress 1 puts the lock halves apart and 0 closes them. A newly unlocked world starts
	// closed although it is unlocked, so that its opening can be seen.
	SetOpenProgress(world.m_bUnlocked && !world.m_bNewUnlocked ? 1.0f : 0.0f);
	if (world.m_bNewUnlocked)
	{
		// While m_bOpening is false, m_fOpenValue holds the seconds left to wait; TickOpening
		// later reuses it as progress from 0 to 1.
		m_fOpenValue = OPENING_DELAY;
		world.m_bNewUnlocked = false;
	}
}

void LevelSelectCanvas::SetOpenProgress(float fProgress)
{
	// The halves move by equal amounts in opposite directions, each keeping its own z. With an
	// offset of 2, direction (1, 0) and progress 0.5, d is 1: the left half goes to x = -1 and the
	// right one to x = 1.
	const float d = m_fOpenOffset * SmoothStep(std::clamp(fProgress, 0.0f, 1.0f));
	const glm::vec2 offset = d * m_vMovementDirection;
	if (m_pLeftUnlockWorld && m_pLeftUnlockWorld->m_pTransform)
	{
		Transform* pTransform = m_pLeftUnlockWorld->m_pTransform;
		pTransform->SetPosition(glm::vec3(-offset.x, -offset.y, pTransform->GetLocalPosition().z), true);
	}
	if (m_pRightUnlockWorld && m_pRightUnlockWorld->m_pTransform)
	{
		Transform* pTransform = m_pRightUnlockWorld->m_pTransform;
		pTransform->SetPosition(glm::vec3(offset.x, offset.y, pTransform->GetLocalPosition().z), true);
	}
}

void LevelSelectCanvas::Tick(float fDeltaTime)
{
	Canvas::Tick(fDeltaTime);
	RenderSystem* pRenderSystem = dynamic_cast<RenderSystem*>(m_pWorld->m_pRenderSystem);
	// Without a RenderSystem there is no fade to wait for, so it counts as finished and the switch
	// still happens.
	const bool bFadedOut = !pRenderSystem || pRenderSystem->IsFadedOut();
	if (m_bReturning)
	{
		if (bFadedOut && !m_bSwitchRequested)
		{
			m_bSwitchRequested = true;
			WorldSwitch::SwitchWorld(m_pWorld, MAIN_MENU_WORLD, false, false);
		}
		// Returning here skips the selected world, which is how going back wins over a level
		// already chosen.
		return;
	}
	if (!m_sSelectedWorld.empty())
		TickSelectedWorld();
	TickOpening(fDeltaTime);
}

void LevelSelectCanvas::TickSelectedWorld()
{
	if (m_bSwitchRequested)
		return;
	AudioContext* pAudio = m_pWorld->GetAudioContext();
	RenderContext* pRenderContext = m_pWorld->GetRenderContext();
	// The volume follows the fade value: 0.5 gives 0.375. Without a render context it is 0.
	if (pAudio)
		pAudio->SetMusicVolume((pRenderContext ? pRenderContext->m_fFade : 0.0f) * MUSIC_FADE_VOLUME);
	RenderSystem* pRenderSystem = dynamic_cast<RenderSystem*>(m_pWorld->m_pRenderSystem);
	if (pRenderSystem && !pRenderSystem->IsFadedOut())
		return;
	if (pAudio)
	{
		pAudio->StopMusic();
		// Kept by the audio context for the next track, since no music plays now.
		pAudio->SetMusicVolume(1.0f);
	}
	m_bSwitchRequested = true;
	WorldSwitch::SwitchWorld(m_pWorld, m_sSelectedWorld, false, true);
}

void LevelSelectCanvas::TickOpening(float fDeltaTime)
{
	// Two phases share m_fOpenValue: first the countdown in the lower branch, then the opening
	// here. With a duration of 3 seconds, a frame of 0.03 seconds adds 0.01 progress.
	if (m_bOpening)
	{
		// A transition of no length opens at once.
		const float v = m_fTransitionDuration > 0.0f ? m_fOpenValue + fDeltaTime / m_fTransitionDuration : 1.0f;
		if (v >= 1.0f)
			m_bOpening = false;
		m_fOpenValue = std::clamp(v, 0.0f, 1.0f);
		SetOpenProgress(m_fOpenValue);
		// Back to zero once open; a remaining 1 would be taken as a countdown by the branch below
		// and play the opening again.
		if (!m_bOpening)
			m_fOpenValue = 0.0f;
	}
	else if (m_fOpenValue > 0.0f)
	{
		m_fOpenValue -= fDeltaTime;
		// The countdown may end slightly below zero, and the opening continues from that value;
		// the clamp above keeps the progress from going negative.
		if (m_fOpenValue <= 0.0f)
			m_bOpening = true;
	}
}

void LevelSelectCanvas::NavigateLeft()
{
	Canvas::NavigateLeft();
	--m_iCurrentWorld;
	// Set to the size, one past the end, and left to the clamp in ShowCurrentWorld: with four
	// worlds, stepping left from 0 gives -1, then 4, then 3. An empty list ends at 0.
	if (m_bLoopWorlds && m_iCurrentWorld < 0)
		m_iCurrentWorld = int(m_Worlds.size());
	ShowCurrentWorld();
}

void LevelSelectCanvas::NavigateRight()
{
	Canvas::NavigateRight();
	++m_iCurrentWorld;
	// Without looping, the index may pass the end here, and ShowCurrentWorld brings it back to the
	// last world.
	if (m_bLoopWorlds && m_iCurrentWorld >= int(m_Worlds.size()))
		m_iCurrentWorld = 0;
	ShowCurrentWorld();
}

void LevelSelectCanvas::OnReleased()
{
	Canvas::OnReleased();
	// A non-empty m_sSelectedWorld means a level is already being opened, so a second release
	// cannot replace it during the fade.
	if (!m_sSelectedWorld.empty() || m_Worlds.empty())
		return;
	const LevelSelectWorld& world = m_Worlds[size_t(std::clamp(m_iCurrentWorld, 0, int(m_Worlds.size()) - 1))];
	if (m_bCheckIfWorldIsUnlocked && !world.m_bUnlocked && !world.m_bNewUnlocked)
		return;
	if (world.m_sWorld.empty())
	{
		// Fading out towards nothing would leave a black screen.
		if (Logger* pLogger = m_pWorld->GetLogger())
			pLogger->Log(LL_WARNING, "UI",
				"Level select entry " + std::to_string(m_iCurrentWorld) + " has no world to open");
		return;
	}
	StartFadeOut();
	// Setting this name is what makes Tick call TickSelectedWorld from the next frame on.
	m_sSelectedWorld = world.m_sWorld;
}

void LevelSelectCanvas::OnBack()
{
	// Only the flag and the fade are set here; Tick requests the main menu once the fade is done.
	m_bReturning = true;
	StartFadeOut();
}

void LevelSelectCanvas::StartFadeOut()
{
	// This only asks for the fade; its end is seen by polling IsFadedOut in Tick.
	if (RenderSystem* pRenderSystem = dynamic_cast<RenderSystem*>(m_pWorld->m_pRenderSystem))
		pRenderSystem->m_bFadeOut = true;
}

void LevelSelectCanvas::SetNavigatable(bool)
{
	Canvas::SetNavigatable(true);
}
