// World switching in the running game (the game harness, fixture worlds): a button's fade, pops and the three ways
// to open the target, and the failures that must end on a usable world.
#include "level/WorldSwitch.h"

#include "audio/NullAudioContext.h"
#include "game/GameHarness.h"
#include "game/WorldJson.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/ui/UIButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using tes::test::GameHarness;
namespace json = tes::test::json;

namespace
{
// The levels are the world being left and the world being opened. The other two paths come from
// WorldSwitch itself, so the fixture files lie where the switch looks for them.
const std::string kLevel1 = "Content/Worlds/Levels/Level_01.wld";
const std::string kLevel2 = "Content/Worlds/Levels/Level_02.wld";
const std::string kLoadingScreen = WorldSwitch::LOADING_SCREEN_WORLD;
const std::string kMainMenu = WorldSwitch::MAIN_MENU_WORLD;

// Music that fades: the volumes set while the music plays are recorded.
class MusicAudioContext : public tes::test::NullAudioContext
{
public:
	void StopMusic() override { m_bPlaying = false; }
	// Keeps each value in order, so a test can check the shape of the whole fade and not just
	// where it ends.
	void SetMusicVolume(float fVolume) override
	{
		m_fMusicVolume = fVolume;
		m_Volumes.push_back(fVolume);
	}
	bool IsMusicPlaying() override { return m_bPlaying; }
	// Starts true so that a switch finds music to fade without a track having been played.
	bool m_bPlaying = true;
	std::vector<float> m_Volumes;
};

// The tests drive a switch in one of two ways: through Click, which goes by the button and its
// fade, or by calling the static SwitchWorld, which skips both. RunUntilTop then runs frames to
// the end of the switch and fills m_Seen, which Saw reads.
class WorldSwitchTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// All four worlds exist for every test; a test about a missing one removes its file
		// afterwards.
		for (const std::string& sPath : {kLevel1, kLevel2, kLoadingScreen, kMainMenu})
			m_Game.WriteFile(sPath, GameHarness::FlatWorld(""));
	}

	World* Top() { return m_Game.GetWorld(); }
	std::string TopPath() { return Top() ? Top()->m_sPath : std::string("<none>"); }
	// Needs an open world: unlike TopPath, it uses the top world without a null check.
	RenderSystem* TopRenderSystem() { return dynamic_cast<RenderSystem*>(Top()->m_pRenderSystem); }
	float Fade() { return m_Game.App().GetPlatform().m_pRenderContext->m_fFade; }
	void Remove(const std::string& sPath) { std::filesystem::remove(m_Game.GetFolder() / sPath); }

	// Opens a world without any switch, as the starting point of a test. The world is handed to
	// the world manager and is not deleted here; the frame that follows lets the replacement
	// happen before the test goes on.
	World* Open(const std::string& sPath)
	{
		World* pWorld = new World(&m_Game.App());
		EXPECT_TRUE(pWorld->PreLoad(sPath));
		m_Game.App().GetWorldManager().ReplaceWorld(pWorld);
		m_Game.RunFrame();
		return pWorld;
	}

	// A level whose one entity is a button with a "World Switch"; the switch once started.
	WorldSwitch* OpenLevelWithSwitch(const std::string& sPath, const std::string& sSwitchProperties)
	{
		// The button and the switch share one entity, and the check below expects the switch to
		// have found that button by itself.
		const std::string sButton = json::Entity("Entity", 50, "Switch Button",
			{json::Component("UIButton"), json::Component("World Switch", sSwitchProperties)});
		World* pWorld = m_Game.OpenWorld(GameHarness::FlatWorld(sButton), sPath);
		Entity* pEntity = pWorld ? pWorld->FindEntity("Switch Button") : nullptr;
		m_pButton = pEntity ? pEntity->GetComponent<UIButton>() : nullptr;
		WorldSwitch* pSwitch = pEntity ? pEntity->GetComponent<WorldSwitch>() : nullptr;
		EXPECT_NE(pSwitch, nullptr);
		EXPECT_EQ(pSwitch ? pSwitch->m_pButton : nullptr, m_pButton);
		return pSwitch;
	}
	// Raises the button's event directly, with no pointer input. m_pButton must have been set
	// first, by OpenLevelWithSwitch or by the test.
	void Click() { m_pButton->m_OnClicked.Broadcast(m_pButton); }

	// Frames (giving the loaders real time) until the path is on top with nothing left queued; the paths seen on
	// top on the way are collected.
	bool RunUntilTop(const std::string& sPath)
	{
		// The condition also records: a path is added only when it differs from the last one, so
		// three frames of a level, ten of the loading screen and one of the target give three
		// entries. m_Seen is not cleared here; a test that loops and then asks Saw has to clear
		// it.
		return m_Game.RunUntilWithWorkers([&] {
			if (m_Seen.empty() || m_Seen.back() != TopPath())
				m_Seen.push_back(TopPath());
			return TopPath() == sPath && !m_Game.App().GetWorldManager().HasPendingOperations();
		});
	}
	bool Saw(const std::string& sPath) { return std::find(m_Seen.begin(), m_Seen.end(), sPath) != m_Seen.end(); }

	// Compares the whole message, so a text that merely contains the wanted one does not count.
	bool Logged(const std::string& sText)
	{
		const LogSnapshot log = m_Game.App().GetLogger().TakeSnapshot();
		return std::any_of(log.m_Messages.begin(), log.m_Messages.end(),
			[&](const LogMessage& message) { return message.m_sMessage == sText; });
	}
	// Gives an empty string for a player without binding maps or without an active one, so a
	// comparison with a map name fails instead of crashing.
	std::string ActiveMap(int iPlayer)
	{
		InputBindingMapSet* pMaps =
			m_Game.App().GetPlatform().m_pInputContext->m_PlayerControllers[iPlayer].GetBindingMaps();
		return pMaps && pMaps->GetActiveMap() ? pMaps->GetActiveMap()->m_sName : std::string();
	}
	size_t WorldAddedListeners() { return m_Game.App().GetWorldManager().m_OnWorldAdded.GetListenerCount(); }

	GameHarness m_Game;
	UIButton* m_pButton = nullptr;
	std::vector<std::string> m_Seen;
};
} // namespace

TEST_F(WorldSwitchTest, AButtonFadesOutWithInputOffThenItsTargetOpensAndFadesIn)
{
	WorldSwitch* pSwitch =
		OpenLevelWithSwitch(kLevel1, "\"World To Load\": \"" + kLevel2 + "\", \"Use Loading Screen\": false");
	ASSERT_NE(pSwitch, nullptr);
	World* pLevel = Top();
	// Lets the level's own fade-in finish, so the fade-out measured below starts from a full
	// picture.
	m_Game.RunUntil([&] { return Fade() >= 1.0f; }, 120);

	Click();
	EXPECT_TRUE(pSwitch->IsSwitching());
	EXPECT_TRUE(TopRenderSystem()->m_bFadeOut);
	EXPECT_EQ(ActiveMap(0), "Disabled");
	EXPECT_EQ(ActiveMap(1), "Disabled");
	// A second click during the fade changes nothing: the path is read when the fade has ended.
	pSwitch->m_sWorldToLoad = kLevel1;
	// Had this click restarted the switch or captured the path, the game would end on Level_01 and
	// the path check below would fail.
	Click();
	pSwitch->m_sWorldToLoad = kLevel2;

	const int iClicked = m_Game.GetFrame();
	ASSERT_TRUE(m_Game.RunUntil([&] { return Top() != pLevel; }, 600));
	// At sixty frames a second a one-second fade takes about 60 frames; 55 leaves a little slack,
	// yet still fails a switch that skips the fade.
	EXPECT_GE(m_Game.GetFrame() - iClicked, 55) << "about a second of fade";
	EXPECT_EQ(TopPath(), kLevel2);
	EXPECT_EQ(ActiveMap(0), "Default");
	EXPECT_FALSE(TopRenderSystem()->m_bFadeOut);
	EXPECT_TRUE(m_Game.RunUntil([&] { return Fade() >= 1.0f; }, 120)) << "the new world fades in";
}

TEST_F(WorldSwitchTest, TheMusicFadesWithThePictureAndStopsBeforeTheSwitch)
{
	WorldSwitch* pSwitch =
		OpenLevelWithSwitch(kLevel1, "\"World To Load\": \"" + kLevel2 + "\", \"Use Loading Screen\": false");
	ASSERT_NE(pSwitch, nullptr);
	m_Game.RunUntil([&] { return Fade() >= 1.0f; }, 120);
	Platform& platform = m_Game.App().GetPlatform();
	MusicAudioContext music;
	music.m_fMusicVolume = 0.8f;
	// The recording context is a local object, so the platform must get its own one back before
	// the test can return. That is why the result of RunUntilTop is stored and asserted only after
	// the pointer is restored.
	AudioContext* pRealAudio = platform.m_pAudioContext;
	platform.m_pAudioContext = &music;

	Click();
	const bool bSwitched = RunUntilTop(kLevel2);
	platform.m_pAudioContext = pRealAudio;
	ASSERT_TRUE(bSwitched);
	EXPECT_FALSE(music.m_bPlaying);
	// Many steps prove a gradual fade, and they also make the reads of the first and last element
	// below valid.
	ASSERT_GE(music.m_Volumes.size(), 30u);
	// Skips the last entry, which is the reset for the next music, and reads the rest backwards,
	// where a fade must rise. For 0.8, 0.4, 0.0, 0.75 it drops 0.75 and checks 0.0, 0.4, 0.8.
	// Equal neighbours pass.
	EXPECT_TRUE(std::is_sorted(music.m_Volumes.rbegin() + 1, music.m_Volumes.rend())) << "a falling volume";
	EXPECT_LE(music.m_Volumes.front(), 0.8f);
	EXPECT_FLOAT_EQ(music.m_Volumes.back(), 0.75f) << "what plays next starts at 0.75";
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
		Open(kLevel1);
		// Paths from the previous pass would otherwise make Saw report a loading screen that this
		// pass never showed.
		m_Seen.clear();
		WorldSwitch::SwitchWorld(Top(), kLevel2, c.bAsync, c.bLoadingScreen);
		ASSERT_TRUE(RunUntilTop(kLevel2));
		// Checks both directions: the loading screen must appear when asked for and must stay away
		// when not.
		EXPECT_EQ(Saw(kLoadingScreen), c.bLoadingScreen);
		EXPECT_EQ(m_Game.App().GetWorldManager().m_Worlds.size(), 1u);
		EXPECT_EQ(WorldAddedListeners(), 0u) << "the loading screen's continuation is gone";
	}
}

TEST_F(WorldSwitchTest, TheLoadingScreenShowsAtOnceWhileTheTargetLoads)
{
	Open(kLevel1);
	WorldSwitch::SwitchWorld(Top(), kLevel2, false, true);
	// A single frame, with no waiting for workers: the loading screen has to be up before the
	// target is.
	m_Game.RunFrame();
	ASSERT_EQ(TopPath(), kLoadingScreen);
	// Full brightness from its first frame, where a level opened by a button takes time to fade
	// in.
	EXPECT_FLOAT_EQ(Fade(), 1.0f);
	EXPECT_TRUE(RunUntilTop(kLevel2));
}

TEST_F(WorldSwitchTest, AMissingTargetLeadsBackToTheMainMenuWithTheFadeClearedAndInputBack)
{
	for (const bool bAsync : {false, true})
	{
		for (const bool bLoadingScreen : {false, true})
		{
			SCOPED_TRACE(testing::Message() << "async " << bAsync << ", loading screen " << bLoadingScreen);
			Open(kLevel1);
			// Recreates what a button's fade leaves behind, input off and fade-out on, because
			// SwitchWorld is called directly here. Without these two lines the checks that both
			// were undone would prove nothing.
			m_Game.App().GetPlatform().m_pInputContext->SetActiveMapForAllPlayers("Disabled");
			TopRenderSystem()->m_bFadeOut = true;
			WorldSwitch::SwitchWorld(Top(), "Content/Worlds/Levels/Missing.wld", bAsync, bLoadingScreen);
			ASSERT_TRUE(RunUntilTop(kMainMenu));
			EXPECT_TRUE(Logged("Couldn't open world with path: Content/Worlds/Levels/Missing.wld"));
			EXPECT_FALSE(TopRenderSystem()->m_bFadeOut);
			EXPECT_EQ(ActiveMap(0), "Default");
			EXPECT_EQ(ActiveMap(1), "Default");
			EXPECT_FALSE(m_Game.App().IsQuitRequested());
			EXPECT_EQ(WorldAddedListeners(), 0u);
		}
	}
}

TEST_F(WorldSwitchTest, AMissingLoadingScreenOpensTheTargetWithoutIt)
{
	Remove(kLoadingScreen);
	for (const bool bAsync : {false, true})
	{
		Open(kLevel1);
		WorldSwitch::SwitchWorld(Top(), kLevel2, bAsync, true);
		EXPECT_TRUE(RunUntilTop(kLevel2)) << "async " << bAsync;
		EXPECT_EQ(WorldAddedListeners(), 0u) << "never subscribed";
	}
}

TEST_F(WorldSwitchTest, WithoutAMainMenuAFailedSwitchQuits)
{
	Remove(kMainMenu);
	Open(kLevel1);
	WorldSwitch::SwitchWorld(Top(), "Content/Worlds/Levels/Missing.wld", false, false);
	// The target is opened synchronously, so the failure is known when SwitchWorld returns and the
	// quit request is checked without running a frame.
	EXPECT_TRUE(m_Game.App().IsQuitRequested());
	EXPECT_EQ(TopPath(), kLevel1);
}

TEST_F(WorldSwitchTest, AnEmptyPathQuitsOnlyFromAButton)
{
	Open(kLevel1);
	WorldSwitch::SwitchWorld(Top(), "", false, true);
	// Gives a wrongly queued switch the chance to show itself before the checks.
	m_Game.RunFrame();
	EXPECT_FALSE(m_Game.App().IsQuitRequested());
	EXPECT_TRUE(Logged("Ignored a world switch without a world path"));
	EXPECT_EQ(TopPath(), kLevel1);

	// "Load Previous World" with no previous world switches to the empty path, which a button takes as quit.
	WorldSwitch* pSwitch = OpenLevelWithSwitch(kLevel2, "\"Load Previous World\": true");
	ASSERT_NE(pSwitch, nullptr);
	// Level_01 was open before this level, so the remembered path is cleared by hand to get the
	// case with no previous world.
	m_Game.App().GetWorldManager().m_sPreviousWorldPath.clear();
	Click();
	// The button's fade runs first, so the quit request comes some frames after the click.
	EXPECT_TRUE(m_Game.RunUntil([&] { return m_Game.App().IsQuitRequested(); }, 200));
}

TEST_F(WorldSwitchTest, PopsRunBeforeTheTargetOpensInThePoppedWorldsPlace)
{
	for (const bool bAsync : {false, true})
	{
		SCOPED_TRACE(testing::Message() << "async " << bAsync);
		Open(kLevel1);
		// The menu world is pushed over the level; its button pops it and replaces the level.
		const std::string sMenu = json::Entity("Entity", 50, "Switch Button",
			{json::Component("UIButton"),
				json::Component("World Switch",
					"\"World To Load\": \"" + kLevel2 +
						"\", \"Use Loading Screen\": false, \"World to pop\": 1, \"Load World Async\": " +
						(bAsync ? "true" : "false"))});
		m_Game.WriteFile("Content/Worlds/Menus/Pause_Menu.wld", GameHarness::FlatWorld(sMenu));
		Top()->OpenWorld("Content/Worlds/Menus/Pause_Menu.wld", false);
		m_Game.RunFrames(2);
		// Proves that the menu lies over the level; with one world only, the pop would have
		// nothing to uncover.
		ASSERT_EQ(m_Game.App().GetWorldManager().m_Worlds.size(), 2u);
		// This menu was not opened through OpenLevelWithSwitch, so Click needs its button set
		// here. Each pass opens a new menu and must fetch it again.
		m_pButton = Top()->FindEntity("Switch Button")->GetComponent<UIButton>();
		Click();
		ASSERT_TRUE(RunUntilTop(kLevel2));
		// Two worlds less the popped menu leave the level, and the target takes its place: one
		// world, with nothing left underneath.
		EXPECT_EQ(m_Game.App().GetWorldManager().m_Worlds.size(), 1u);
	}
}

TEST_F(WorldSwitchTest, ASwitchWithoutAButtonSubscribesToNothing)
{
	const std::string sEntity = json::Entity("Entity", 50, "Lonely", {json::Component("World Switch")});
	World* pWorld = m_Game.OpenWorld(GameHarness::FlatWorld(sEntity), kLevel1);
	WorldSwitch* pSwitch = pWorld->FindEntity("Lonely")->GetComponent<WorldSwitch>();
	ASSERT_NE(pSwitch, nullptr);
	// Runs the switch for two frames without a button, so its start and its update both meet the
	// null pointer.
	m_Game.RunFrames(2);
	EXPECT_EQ(pSwitch->m_pButton, nullptr);
	EXPECT_FALSE(pSwitch->IsSwitching());
}
