#include "level/WorldSwitch.h"

#include "core/Application.h"
#include "core/Logger.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldManager.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/platform/audio/AudioContext.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/threading/JobManager.h"
#include "core/ui/UIButton.h"

#include <cstdio>
#include <functional>
#include <utility>

namespace
{
constexpr const char* kLogCategory = "World";

RenderSystem* RenderSystemOf(World* pWorld)
{
	return pWorld ? dynamic_cast<RenderSystem*>(pWorld->m_pRenderSystem) : nullptr;
}

// The top world fades back in and every player's "Default" map is active again.
void ClearFadeAndGiveInputBack(Application* pApplication)
{
	if (RenderSystem* pRenderSystem = RenderSystemOf(pApplication->GetWorldManager().GetTopWorld()))
		pRenderSystem->m_bFadeOut = false;
	if (InputContextNew* pInput = pApplication->GetPlatform().m_pInputContext)
		pInput->SetActiveMapForAllPlayers("Default");
}

// Reads the world now and queues it to replace the top world; false (logged) when it cannot be read.
bool OpenNow(Application* pApplication, const std::string& sPath)
{
	World* pNewWorld = new World(pApplication);
	if (!pNewWorld->PreLoad(sPath))
	{
		pApplication->GetLogger().Log(LL_ERROR, kLogCategory, "Couldn't open world with path: " + sPath);
		delete pNewWorld;
		return false;
	}
	pApplication->GetWorldManager().ReplaceWorld(pNewWorld);
	return true;
}

// Reads the world on a worker of pFrom's job group; onLoaded gets the world, or null when it could not be read
// (the loader has logged it). False when pFrom has no running job group (not on the stack, or paused).
bool OpenInBackground(World* pFrom, const std::string& sPath, std::function<void(World*)> onLoaded)
{
	JobManager* pJobs = pFrom ? pFrom->GetJobManager() : nullptr;
	JobGroup* pGroup = pJobs ? pJobs->FindJobGroup(pFrom->m_iJobGroupId) : nullptr;
	if (!pGroup)
		return false;
	Application* pApplication = pFrom->m_pApplication;
	pGroup->AddJob<World*>([pApplication, sPath]() { return World::LoadWorldOffThread(pApplication, sPath); },
		std::move(onLoaded));
	return true;
}

// Replaces the top world by the target; a target that cannot be opened leads back to the main menu.
void OpenTarget(Application* pApplication, World* pFrom, const std::string& sPath, bool bAsync)
{
	if (bAsync)
	{
		const bool bQueued = OpenInBackground(pFrom, sPath, [pApplication, sPath](World* pLoaded) {
			if (pLoaded)
				World::AdoptLoadedWorld(pApplication, pLoaded);
			else
				WorldSwitch::RecoverFromFailedOpen(pApplication, sPath);
		});
		if (bQueued)
			return;
	}
	if (!OpenNow(pApplication, sPath))
		WorldSwitch::RecoverFromFailedOpen(pApplication, sPath);
}

// Waits for the loading screen to be swapped in; subscribed only once the loading screen has been opened.
void AwaitLoadingScreen(Application* pApplication, const std::string& sPath, const void* pKey)
{
	pApplication->GetWorldManager().m_OnWorldAdded.Subscribe(pKey,
		[sPath, pKey](World* pAdded) { WorldSwitch::OnLoadingScreenLoaded(pAdded, sPath, pKey); });
}

void OpenBehindLoadingScreen(Application* pApplication, World* pFrom, const std::string& sPath, bool bAsync)
{
	const void* pKey = pFrom;
	if (bAsync)
	{
		const bool bQueued =
			OpenInBackground(pFrom, WorldSwitch::LOADING_SCREEN_WORLD, [pApplication, sPath, pKey](World* pLoaded) {
				if (!pLoaded)
				{
					// No loading screen: the target opens without it.
					OpenTarget(pApplication, pApplication->GetWorldManager().GetTopWorld(), sPath, true);
					return;
				}
				AwaitLoadingScreen(pApplication, sPath, pKey);
				World::AdoptLoadedWorld(pApplication, pLoaded);
			});
		if (bQueued)
			return;
	}
	if (OpenNow(pApplication, WorldSwitch::LOADING_SCREEN_WORLD))
	{
		AwaitLoadingScreen(pApplication, sPath, pKey);
		return;
	}
	OpenTarget(pApplication, pFrom, sPath, bAsync);
}

// pFrom may be null (nothing left on the stack): then everything opens at once.
void Switch(Application* pApplication, World* pFrom, std::string sPath, bool bAsync, bool bUseLoadingScreen,
	bool bQuitOnEmptyPath)
{
	if (sPath.empty())
	{
		if (bQuitOnEmptyPath)
		{
			pApplication->RequestQuit();
			return;
		}
		pApplication->GetLogger().Log(LL_WARNING, kLogCategory, "Ignored a world switch without a world path");
		ClearFadeAndGiveInputBack(pApplication);
		return;
	}
	if (bUseLoadingScreen)
		OpenBehindLoadingScreen(pApplication, pFrom, sPath, bAsync);
	else
		OpenTarget(pApplication, pFrom, sPath, bAsync);
}
} // namespace

WorldSwitch::WorldSwitch(Entity* pOwner) : BehaviorScript(pOwner)
{
}

WorldSwitch::~WorldSwitch()
{
	UnsubscribeButton();
}

void WorldSwitch::SwitchWorld(World* pWorld, std::string sPath, bool bAsync, bool bUseLoadingScreen,
	bool bQuitOnEmptyPath)
{
	if (!pWorld || !pWorld->m_pApplication)
		return;
	Switch(pWorld->m_pApplication, pWorld, std::move(sPath), bAsync, bUseLoadingScreen, bQuitOnEmptyPath);
}

void WorldSwitch::OnLoadingScreenLoaded(World* pAdded, const std::string& sPath, const void* pSubscriberKey)
{
	// Another world that was queued earlier may come first: keep waiting for the loading screen.
	if (!pAdded || !pAdded->m_pApplication || pAdded->m_sPath != LOADING_SCREEN_WORLD)
		return;
	Application* pApplication = pAdded->m_pApplication;
	pApplication->GetWorldManager().m_OnWorldAdded.Unsubscribe(pSubscriberKey);
	if (RenderContext* pRenderContext = pAdded->GetRenderContext())
		pRenderContext->SetFade(1.0f);
	// Behind a loading screen the target always loads on a worker, so the loading screen stays on show.
	OpenTarget(pApplication, pAdded, sPath, true);
}

void WorldSwitch::RecoverFromFailedOpen(Application* pApplication, const std::string& sFailedPath)
{
	ClearFadeAndGiveInputBack(pApplication);
	if (sFailedPath != MAIN_MENU_WORLD && OpenNow(pApplication, MAIN_MENU_WORLD))
		return;
	pApplication->GetLogger().Log(LL_ERROR, kLogCategory,
		"Couldn't open the main menu after a failed world switch, quitting: " + std::string(MAIN_MENU_WORLD));
	pApplication->RequestQuit();
}

void WorldSwitch::Start()
{
	if (!m_pButton && m_pOwner)
		m_pButton = m_pOwner->GetComponent<UIButton>();
	if (!m_pButton)
		return;
	m_pSubscribedButton = m_pButton;
	m_pButton->m_OnClicked.Subscribe(this, [this](UIButton* pButton) { OnButtonClicked(pButton); });
	m_pButton->m_OnDestroyed.Subscribe(this, [this](Component*) {
		m_pSubscribedButton = nullptr;
		m_pButton = nullptr;
	});
}

void WorldSwitch::UnsubscribeButton()
{
	if (!m_pSubscribedButton)
		return;
	m_pSubscribedButton->m_OnClicked.Unsubscribe(this);
	m_pSubscribedButton->m_OnDestroyed.Unsubscribe(this);
	m_pSubscribedButton = nullptr;
}

void WorldSwitch::OnButtonClicked(UIButton*)
{
	if (m_bSwitching || !m_pOwner)
		return;
	World* pWorld = m_pOwner->GetWorld();
	if (!pWorld || !pWorld->m_pApplication)
		return;

	if (m_bLoadPreviousWorld)
	{
		m_sWorldToLoad = pWorld->m_pApplication->GetWorldManager().m_sPreviousWorldPath;
		std::printf("Previous World: %s", m_sWorldToLoad.c_str());
		std::fflush(stdout);
	}

	m_bSwitching = true;
	if (RenderSystem* pRenderSystem = RenderSystemOf(pWorld))
		pRenderSystem->m_bFadeOut = true;
	if (AudioContext* pAudio = pWorld->GetAudioContext())
		m_fStartMusicVolume = pAudio->m_fMusicVolume;

	// No input acts during the fade.
	if (InputContextNew* pInput = pWorld->GetInputContext())
	{
		for (PlayerController& player : pInput->m_PlayerControllers)
		{
			if (InputBindingMapSet* pMaps = player.GetBindingMaps())
				pMaps->CreateMap("Disabled", true);
		}
	}
}

void WorldSwitch::Tick(float)
{
	if (!m_bSwitching || !m_pOwner || !m_pOwner->GetWorld())
		return;
	World* pWorld = m_pOwner->GetWorld();
	AudioContext* pAudio = pWorld->GetAudioContext();

	RenderSystem* pRenderSystem = RenderSystemOf(pWorld);
	if (pRenderSystem && !pRenderSystem->IsFadedOut())
	{
		// The music fades with the picture.
		RenderContext* pRenderContext = pWorld->GetRenderContext();
		if (pAudio && pRenderContext)
			pAudio->SetMusicVolume(pRenderContext->m_fFade * m_fStartMusicVolume);
		return;
	}

	if (pAudio)
	{
		pAudio->StopMusic();
		pAudio->SetMusicVolume(0.75f);
	}
	m_bSwitching = false;

	Application* pApplication = pWorld->m_pApplication;
	WorldManager& worldManager = pApplication->GetWorldManager();
	for (uint32_t i = 0; i < m_uiWorldsToPop; ++i)
		worldManager.PopWorld();
	if (m_uiWorldsToPop == 0)
	{
		SwitchWorld(pWorld, m_sWorldToLoad, m_bLoadWorldAsync, m_bUseLoadingScreen, true);
		return;
	}
	// This world goes with the pops (and its job group with it): the switch runs after them, from the world then
	// on top, as the next queued world operation.
	const std::string sPath = m_sWorldToLoad;
	const bool bAsync = m_bLoadWorldAsync;
	const bool bUseLoadingScreen = m_bUseLoadingScreen;
	worldManager.m_PendingOperations.emplace_back([pApplication, sPath, bAsync, bUseLoadingScreen]() {
		Switch(pApplication, pApplication->GetWorldManager().GetTopWorld(), sPath, bAsync, bUseLoadingScreen, true);
	});
}
