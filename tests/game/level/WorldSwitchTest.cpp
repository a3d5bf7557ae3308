// World switching through the real frame loop: a button's fade, pops and the three ways to open the target, and
// the failures that must end on a usable world.
#include "level/WorldSwitch.h"

#include "audio/NullAudioContext.h"
#include "core/FakeContexts.h"
#include "ecs/EcsTestSupport.h"

#include "core/ecs/Entity.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/platform/input/InputContextNew.h"
#include "core/ui/UIButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <memory>
#include <set>
#include <string>
#include <vector>

using tes::test::FakeGameTimer;

namespace
{
const std::string kLoadingScreen = WorldSwitch::LOADING_SCREEN_WORLD;
const std::string kMainMenu = WorldSwitch::MAIN_MENU_WORLD;

// The worlds that "exist on disk" for the current test.
std::set<std::string> g_ExistingWorlds;

bool LoadFixtureWorld(World* pWorld, const std::string& sPath)
{
	return g_ExistingWorlds.count(sPath) != 0;
}

// Music that fades: a channel exists while music plays.
class MusicAudioContext : public tes::test::NullAudioContext
{
public:
	void StopMusic() override { m_bPlaying = false; }
	void SetMusicVolume(float fVolume) override
	{
		m_fMusicVolume = fVolume;
		m_Volumes.push_back(fVolume);
	}
	bool IsMusicPlaying() override { return m_bPlaying; }
	bool m_bPlaying = true;
	std::vector<float> m_Volumes;
};

class WorldSwitchTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		g_ExistingWorlds = {"Level_01.wld", "Level_02.wld", kLoadingScreen, kMainMenu};
		World::SetWorldFileLoader(&LoadFixtureWorld);
		Platform& platform = m_App.GetPlatform();
		platform.m_pRenderContext = &m_Render;
		platform.m_pInputContext = &m_Input;
		platform.m_pFrameTimer = &m_FrameTimer;
		platform.m_pFixedTimer = &m_FixedTimer;
		m_Input.Initialize(nullptr);
		m_App.GetJobManager().Start();
	}
	void TearDown() override
	{
		m_App.GetJobManager().Stop();
		m_App.GetWorldManager().Clear();
		Platform& platform = m_App.GetPlatform();
		platform.m_pRenderContext = nullptr;
		platform.m_pInputContext = nullptr;
		platform.m_pAudioContext = nullptr;
		platform.m_pFrameTimer = nullptr;
		platform.m_pFixedTimer = nullptr;
		World::SetWorldFileLoader(nullptr);
	}

	World* Top() { return m_App.GetWorldManager().GetTopWorld(); }
	std::string TopPath() { return Top() ? Top()->m_sPath : std::string("<none>"); }

	// Puts a world on the stack as the game does: opened, then swapped in by the next frame.
	World* Open(const std::string& sPath, bool bPush = false)
	{
		World* pWorld = new World(&m_App);
		EXPECT_TRUE(pWorld->PreLoad(sPath));
		if (bPush)
			m_App.GetWorldManager().PushWorld(pWorld);
		else
			m_App.GetWorldManager().ReplaceWorld(pWorld);
		m_App.RunFrame();
		return pWorld;
	}

	// A "World Switch" on a button entity in the top world, started by the next frame.
	WorldSwitch* AddSwitch(const std::string& sTarget)
	{
		Entity* pEntity = new Entity(Top());
		m_pButton = pEntity->AddComponent<UIButton>();
		WorldSwitch* pSwitch = pEntity->AddComponent<WorldSwitch>();
		pSwitch->m_sWorldToLoad = sTarget;
		pSwitch->m_bUseLoadingScreen = false;
		Top()->AddEntity(pEntity);
		m_App.RunFrame();
		m_App.RunFrame();
		return pSwitch;
	}

	// Frames until the top world has the path with nothing left queued, collecting the paths seen on top. Each
	// frame gives the workers a millisecond, so a world loading in the background has time to arrive.
	bool RunUntilTop(const std::string& sPath, int iMaxFrames = 3000)
	{
		for (int i = 0; i < iMaxFrames; ++i)
		{
			m_App.RunFrame();
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
			if (m_Seen.empty() || m_Seen.back() != TopPath())
				m_Seen.push_back(TopPath());
			if (TopPath() == sPath && !m_App.GetWorldManager().HasPendingOperations())
				return true;
		}
		return false;
	}

	bool Logged(const std::string& sText)
	{
		const LogSnapshot log = m_App.GetLogger().TakeSnapshot();
		return std::any_of(log.m_Messages.begin(), log.m_Messages.end(),
			[&](const LogMessage& message) { return message.m_sMessage == sText; });
	}

	RenderSystem* TopRenderSystem() { return dynamic_cast<RenderSystem*>(Top()->m_pRenderSystem); }

	std::string ActiveMap(int iPlayer)
	{
		InputBindingMapSet* pMaps = m_Input.m_PlayerControllers[iPlayer].GetBindingMaps();
		return pMaps && pMaps->GetActiveMap() ? pMaps->GetActiveMap()->m_sName : std::string();
	}

	tes::test::TestApplication m_App{4};
	CallLog m_Log;
	FakeRenderContext m_Render{&m_Log};
	InputContextNew m_Input;
	FakeGameTimer m_FrameTimer{1.0 / 60.0};
	FakeGameTimer m_FixedTimer{1.0 / 60.0};
	UIButton* m_pButton = nullptr;
	std::vector<std::string> m_Seen;
};
} // namespace

TEST_F(WorldSwitchTest, ButtonFadesOutDisablesInputThenOpensTheTargetWhichFadesIn)
{
	Open("Level_01.wld");
	WorldSwitch* pSwitch = AddSwitch("Level_02.wld");
	World* pLevel = Top();
	m_Render.m_fFade = 1.0f;

	m_pButton->m_OnClicked.Broadcast(m_pButton);
	EXPECT_TRUE(pSwitch->IsSwitching());
	EXPECT_TRUE(TopRenderSystem()->m_bFadeOut);
	EXPECT_EQ(ActiveMap(0), "Disabled");
	EXPECT_EQ(ActiveMap(1), "Disabled");

	// A second click during the fade changes nothing.
	pSwitch->m_sWorldToLoad = "Level_01.wld";
	m_pButton->m_OnClicked.Broadcast(m_pButton);

	int iFadeFrames = 0;
	while (Top() == pLevel && iFadeFrames < 600)
	{
		m_App.RunFrame();
		++iFadeFrames;
	}
	EXPECT_GT(iFadeFrames, 30) << "the screen fades for about a second before the world changes";
	ASSERT_EQ(TopPath(), "Level_01.wld") << "the path is read when the fade has ended";
	EXPECT_EQ(ActiveMap(0), "Default");
	EXPECT_FALSE(TopRenderSystem()->m_bFadeOut);
	EXPECT_LE(m_Render.m_fFade, 0.05f);
	for (int i = 0; i < 90; ++i)
		m_App.RunFrame();
	EXPECT_FLOAT_EQ(m_Render.m_fFade, 1.0f) << "the new world fades in";
}

TEST_F(WorldSwitchTest, MusicFadesWithThePictureAndStopsBeforeTheSwitch)
{
	MusicAudioContext audio;
	audio.m_fMusicVolume = 0.8f;
	m_App.GetPlatform().m_pAudioContext = &audio;
	Open("Level_01.wld");
	AddSwitch("Level_02.wld");
	m_Render.m_fFade = 1.0f;

	m_pButton->m_OnClicked.Broadcast(m_pButton);
	ASSERT_TRUE(RunUntilTop("Level_02.wld"));
	EXPECT_FALSE(audio.m_bPlaying);
	ASSERT_GE(audio.m_Volumes.size(), 3u);
	EXPECT_TRUE(std::is_sorted(audio.m_Volumes.rbegin() + 1, audio.m_Volumes.rend())) << "falling volume";
	EXPECT_LE(audio.m_Volumes.front(), 0.8f);
	EXPECT_FLOAT_EQ(audio.m_Volumes.back(), 0.75f) << "what plays next starts at 0.75";
}

TEST_F(WorldSwitchTest, EveryWayToOpenTheTargetEndsOnIt)
{
	struct Case
	{
		bool bAsync;
		bool bLoadingScreen;
	};
	for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}})
	{
		SCOPED_TRACE(testing::Message() << "async " << c.bAsync << ", loading screen " << c.bLoadingScreen);
		m_Seen.clear();
		Open("Level_01.wld");
		WorldSwitch::SwitchWorld(Top(), "Level_02.wld", c.bAsync, c.bLoadingScreen);
		ASSERT_TRUE(RunUntilTop("Level_02.wld"));
		const bool bSawLoadingScreen = std::find(m_Seen.begin(), m_Seen.end(), kLoadingScreen) != m_Seen.end();
		EXPECT_EQ(bSawLoadingScreen, c.bLoadingScreen);
		EXPECT_EQ(m_App.GetWorldManager().m_Worlds.size(), 1u);
		EXPECT_TRUE(m_App.GetWorldManager().m_OnWorldAdded.m_Listeners.empty()) << "the continuation is gone";
	}
}

TEST_F(WorldSwitchTest, LoadingScreenIsShownAtOnceWhileTheTargetLoads)
{
	Open("Level_01.wld");
	WorldSwitch::SwitchWorld(Top(), "Level_02.wld", false, true);
	m_App.RunFrame();
	ASSERT_EQ(TopPath(), kLoadingScreen);
	EXPECT_FLOAT_EQ(m_Render.m_fFade, 1.0f);
	EXPECT_TRUE(RunUntilTop("Level_02.wld"));
}

TEST_F(WorldSwitchTest, AMissingTargetLeadsBackToTheMainMenuWithTheFadeClearedAndInputBack)
{
	for (const bool bAsync : {false, true})
	{
		for (const bool bLoadingScreen : {false, true})
		{
			SCOPED_TRACE(testing::Message() << "async " << bAsync << ", loading screen " << bLoadingScreen);
			Open("Level_01.wld");
			m_Input.SetActiveMapForAllPlayers("Disabled");
			TopRenderSystem()->m_bFadeOut = true;
			WorldSwitch::SwitchWorld(Top(), "Missing.wld", bAsync, bLoadingScreen);
			ASSERT_TRUE(RunUntilTop(kMainMenu));
			EXPECT_TRUE(Logged("Couldn't open world with path: Missing.wld"));
			EXPECT_FALSE(TopRenderSystem()->m_bFadeOut);
			EXPECT_EQ(ActiveMap(0), "Default");
			EXPECT_EQ(ActiveMap(1), "Default");
			EXPECT_FALSE(m_App.IsQuitRequested());
			EXPECT_TRUE(m_App.GetWorldManager().m_OnWorldAdded.m_Listeners.empty());
		}
	}
}

TEST_F(WorldSwitchTest, AMissingLoadingScreenOpensTheTargetWithoutIt)
{
	g_ExistingWorlds.erase(kLoadingScreen);
	for (const bool bAsync : {false, true})
	{
		Open("Level_01.wld");
		WorldSwitch::SwitchWorld(Top(), "Level_02.wld", bAsync, true);
		EXPECT_TRUE(RunUntilTop("Level_02.wld")) << "async " << bAsync;
		EXPECT_TRUE(m_App.GetWorldManager().m_OnWorldAdded.m_Listeners.empty()) << "never subscribed";
	}
}

TEST_F(WorldSwitchTest, WithoutAMainMenuAFailedSwitchQuits)
{
	g_ExistingWorlds.erase(kMainMenu);
	Open("Level_01.wld");
	WorldSwitch::SwitchWorld(Top(), "Missing.wld", false, false);
	EXPECT_TRUE(m_App.IsQuitRequested());
	EXPECT_EQ(TopPath(), "Level_01.wld");
}

TEST_F(WorldSwitchTest, AnEmptyPathQuitsOnlyFromAButton)
{
	Open("Level_01.wld");
	WorldSwitch::SwitchWorld(Top(), "", false, true);
	m_App.RunFrame();
	EXPECT_FALSE(m_App.IsQuitRequested());
	EXPECT_TRUE(Logged("Ignored a world switch without a world path"));
	EXPECT_EQ(TopPath(), "Level_01.wld");

	// "Load Previous World" with no previous world switches to the empty path: the button quits.
	WorldSwitch* pSwitch = AddSwitch("Level_02.wld");
	pSwitch->m_bLoadPreviousWorld = true;
	m_App.GetWorldManager().m_sPreviousWorldPath.clear();
	m_pButton->m_OnClicked.Broadcast(m_pButton);
	for (int i = 0; i < 120 && !m_App.IsQuitRequested(); ++i)
		m_App.RunFrame();
	EXPECT_TRUE(m_App.IsQuitRequested());
}

TEST_F(WorldSwitchTest, PopsRunBeforeTheTargetOpensAndTheTargetReplacesTheWorldBelow)
{
	for (const bool bAsync : {false, true})
	{
		SCOPED_TRACE(testing::Message() << "async " << bAsync);
		m_App.GetWorldManager().Clear();
		m_Seen.clear();
		Open("Level_01.wld");
		Open(kMainMenu, true);
		WorldSwitch* pSwitch = AddSwitch("Level_02.wld");
		pSwitch->m_uiWorldsToPop = 1;
		pSwitch->m_bLoadWorldAsync = bAsync;
		m_Render.m_fFade = 0.0f;
		m_pButton->m_OnClicked.Broadcast(m_pButton);
		ASSERT_TRUE(RunUntilTop("Level_02.wld"));
		EXPECT_EQ(m_App.GetWorldManager().m_Worlds.size(), 1u)
			<< "the pop took the menu, the target replaced the level";
	}
}

TEST_F(WorldSwitchTest, ASwitchWithoutAButtonSubscribesNothing)
{
	Open("Level_01.wld");
	Entity* pEntity = new Entity(Top());
	WorldSwitch* pSwitch = pEntity->AddComponent<WorldSwitch>();
	Top()->AddEntity(pEntity);
	m_App.RunFrame();
	m_App.RunFrame();
	EXPECT_EQ(pSwitch->m_pButton, nullptr);
	EXPECT_FALSE(pSwitch->IsSwitching());
}
