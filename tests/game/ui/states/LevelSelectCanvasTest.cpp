// The level select: unlocks from the player preferences, the opening of a newly unlocked world, stepping over
// locked and unlocked worlds, opening a level behind the loading screen and going back to the main menu.
#include "game/GameHarness.h"
#include "game/WorldJson.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/platform/audio/AudioContext.h"
#include "core/platform/input/InputCodes.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/playerprefs/PrefAccessor.h"
#include "ui/states/LevelSelectCanvas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using tes::test::GameHarness;
namespace json = tes::test::json;

namespace
{
// These paths serve twice: the fixture writes a world file at two of them, and the tests compare
// them with m_sPath to tell which world is open.
const char* const kLevelSelect = "Content/Worlds/Menus/Level_Select.wld";
const char* const kLoadingScreen = "Content/Worlds/Menus/Loadingscreen.wld";
const char* const kMainMenu = "Content/Worlds/Menus/Main_Menu.wld";

std::string Level(int iNumber)
{
	// The zero is fixed text, so only 1 to 9 give two-digit names: 2 becomes "Level_02.wld".
	return "Content/Worlds/Levels/Level_0" + std::to_string(iNumber) + ".wld";
}

std::string WorldEntry(const std::string& sWorld)
{
	return "{\"World\": " + json::Quote(sWorld) + ", \"World Image\": \"Content/Sprites/Levels/Preview.png\"}";
}

// A level-select canvas over the entries, its picture and the two lock halves as root entities.
std::string LevelSelectWorld(const std::vector<std::string>& entries, const std::string& sProperties = "")
{
	// The canvas finds its picture and lock halves by the IDs 81 to 83 given to the entities
	// below. "Open Offset" is the distance a half travels, so Opening returns 100 for an open
	// world and 0 for a closed one.
	const std::string sCanvas = json::Entity("LevelSelect Canvas", 80, "LevelSelect", {}, {},
		"\"Worlds\": [" + json::Join(entries) +
			"], \"SpriteRenderer\": 81, \"Left Unlock World\": 82, \"Right Unlock World\": 83, \"Open Offset\": 100.0" +
			(sProperties.empty() ? "" : ", " + sProperties));
	return GameHarness::FlatWorld(
		json::Join({sCanvas, json::Entity("Entity", 81, "Picture", {json::Component("SpriteRenderer")}),
			json::Entity("Entity", 82, "LockLeft", {json::Component("SpriteRenderer")}),
			json::Entity("Entity", 83, "LockRight", {json::Component("SpriteRenderer")})}));
}

struct LevelSelect
{
	// Prepares the target files, opens the level select and records each world opened after it.
	// Preferences are read as the canvas starts, so a test must set them before creating this.
	LevelSelect(GameHarness& game, const std::vector<std::string>& entries, const std::string& sProperties = "")
		: m_Game(game)
	{
		// Every world the canvas may switch to is written as an empty but loadable file, so a
		// switch can complete.
		for (int i = 1; i <= 3; ++i)
			game.WriteFile(Level(i), GameHarness::FlatWorld(""));
		game.WriteFile(kLoadingScreen, GameHarness::FlatWorld(""));
		game.WriteFile(kMainMenu, GameHarness::FlatWorld(""));
		// Subscribed before the level select opens, so its own path is recorded too. The clear at
		// the end of the constructor drops it and leaves only what the canvas opens.
		game.App().GetWorldManager().m_OnWorldAdded.Subscribe(this,
			[this](World* pWorld) { m_Opened.push_back(pWorld->m_sPath); });
		m_pWorld = game.OpenWorld(LevelSelectWorld(entries, sProperties), kLevelSelect);
		if (m_pWorld)
			m_pCanvas = dynamic_cast<LevelSelectCanvas*>(m_pWorld->FindEntity("LevelSelect"));
		m_Opened.clear();
	}
	// The handler captures this, so it must go before the fixture does. One test creates two
	// fixtures on the same game, and the first must not hear the second's worlds.
	~LevelSelect() { m_Game.App().GetWorldManager().m_OnWorldAdded.Unsubscribe(this); }

	void Tap(int iCode, int iPlayer = 0)
	{
		m_Game.m_Input.Press(m_Game.GetFrame(), iPlayer, iCode);
		m_Game.RunFrames(3);
	}
	// How far the right lock half has moved (the left one mirrors it).
	float Opening() const
	{
		// Every reading also checks that the halves mirror each other, so no test has to do so
		// separately.
		const float fLeft = m_pWorld->FindEntity("LockLeft")->GetTransform()->GetLocalPosition().x;
		const float fRight = m_pWorld->FindEntity("LockRight")->GetTransform()->GetLocalPosition().x;
		EXPECT_FLOAT_EQ(fLeft, -fRight);
		return fRight;
	}
	// Reads the level select's own world, so it is valid only until the canvas has switched away.
	// On asks the harness for its current world instead and can be used after a switch.
	bool Fading() const { return static_cast<RenderSystem*>(m_pWorld->m_pRenderSystem)->m_bFadeOut; }
	bool On(const std::string& sPath) const { return m_Game.GetWorld() && m_Game.GetWorld()->m_sPath == sPath; }

	GameHarness& m_Game;
	World* m_pWorld = nullptr;
	LevelSelectCanvas* m_pCanvas = nullptr;
	std::vector<std::string> m_Opened;
};

std::string ReadFile(const std::string& sPath)
{
	// A file that cannot be opened gives an empty string, so a search for saved text then fails.
	std::ifstream file(sPath);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}
} // namespace

TEST(LevelSelectCanvas, ANewlyUnlockedWorldIsShownClosedThenOpensOnceAndTheUnlockIsSaved)
{
	GameHarness game;
	g_BoolPrefAccessor.Set("NewUnlocked" + Level(2), true);
	g_BoolPrefAccessor.Set("NewUnlocked" + Level(3), true);
	LevelSelect select(game, {WorldEntry(Level(1)), WorldEntry(Level(2)), WorldEntry(Level(3))});
	ASSERT_NE(select.m_pCanvas, nullptr);

	// Indices start at 0, so 1 is Level 2, the lower of the two newly unlocked.
	EXPECT_EQ(select.m_pCanvas->m_iCurrentWorld, 1) << "the lowest newly unlocked world is shown first";
	EXPECT_FLOAT_EQ(select.Opening(), 0.0f) << "shown closed";
	for (int i : {2, 3})
	{
		// Both keys are converted when the canvas starts, although only Level 2 is on show:
		// "Unlocked" is set and "NewUnlocked" removed, so the opening will not play again in a
		// later session.
		EXPECT_TRUE(g_BoolPrefAccessor.Get("Unlocked" + Level(i), false));
		EXPECT_FALSE(PlayerPrefs::HasKey("NewUnlocked" + Level(i)));
	}
	const std::string sSaved = ReadFile("PlayerPrefs.tsprefs");
	// The file on disk is checked, not just the values in memory. The quote before "Unlocked"
	// keeps a "NewUnlocked" key from matching.
	EXPECT_NE(sSaved.find("\"Unlocked" + Level(2) + "\": 1"), std::string::npos) << sSaved;
	EXPECT_EQ(sSaved.find("NewUnlocked"), std::string::npos) << sSaved;

	// 0.3 s closed, then the halves slide apart, eased, over "Transition Duration" (3 s).
	game.RunFrames(17);
	// 17 frames are 0.28 s, still inside the 0.3 s pause.
	EXPECT_FLOAT_EQ(select.Opening(), 0.0f);
	game.RunFrames(3 + 90);
	// After 110 frames, 1.83 s, the slide is 1.53 s into its 3 s. An ease symmetric about its
	// middle is near half the offset there, hence 50 with some tolerance.
	EXPECT_NEAR(select.Opening(), 50.0f, 3.0f);
	game.RunFrames(95);
	// 205 frames are about 3.4 s, past the 3.3 s that pause and slide take together.
	EXPECT_FLOAT_EQ(select.Opening(), 100.0f);

	// Shown again later, an opened world is simply open; the other new one plays its opening when first shown.
	select.Tap(IC_RIGHT);
	EXPECT_FLOAT_EQ(select.Opening(), 0.0f);
	// 240 frames are 4 s, enough for the pause and the whole slide.
	EXPECT_TRUE(game.RunUntil([&] { return select.Opening() == 100.0f; }, 240));
	select.Tap(IC_LEFT);
	EXPECT_FLOAT_EQ(select.Opening(), 100.0f);
	game.RunFrames(30);
	EXPECT_FLOAT_EQ(select.Opening(), 100.0f);
}

TEST(LevelSelectCanvas, StepsOverLockedWorldsAndOpensAnUnlockedOneBehindTheLoadingScreen)
{
	GameHarness game;
	// Only Level 3 is marked unlocked, so the list reads open, locked, open at indices 0, 1 and 2.
	g_BoolPrefAccessor.Set("Unlocked" + Level(3), true);
	LevelSelect select(game, {WorldEntry(Level(1)), WorldEntry(Level(2)), WorldEntry(Level(3))});
	ASSERT_NE(select.m_pCanvas, nullptr);
	EXPECT_EQ(select.m_pCanvas->m_iCurrentWorld, 0);
	EXPECT_FLOAT_EQ(select.Opening(), 100.0f) << "the first world is always unlocked";

	select.Tap(IC_RIGHT);
	EXPECT_EQ(select.m_pCanvas->m_iCurrentWorld, 1);
	EXPECT_FLOAT_EQ(select.Opening(), 0.0f) << "locked: closed";
	select.Tap(IC_ENTER);
	// Extra frames, so a fade that began late would still be caught.
	game.RunFrames(10);
	EXPECT_FALSE(select.Fading()) << "a locked world is not opened";
	EXPECT_TRUE(select.m_pCanvas->m_sSelectedWorld.empty());

	select.Tap(IC_D);
	EXPECT_EQ(select.m_pCanvas->m_iCurrentWorld, 2);
	EXPECT_FLOAT_EQ(select.Opening(), 100.0f);
	select.Tap(IC_RIGHT);
	// Right from the last index wraps from 2 to 0, and left from 0 wraps back to 2. The second
	// step comes from the other player's pad.
	EXPECT_EQ(select.m_pCanvas->m_iCurrentWorld, 0) << "the list loops";
	select.Tap(IC_PAD_DPAD_LEFT, 1);
	EXPECT_EQ(select.m_pCanvas->m_iCurrentWorld, 2);

	// Fetched while the level select is open and read again after Level 3 has replaced it, so the
	// context has to outlive this world.
	AudioContext* pAudio = select.m_pWorld->GetAudioContext();
	ASSERT_NE(pAudio, nullptr);
	select.Tap(IC_ENTER);
	EXPECT_TRUE(select.Fading());
	EXPECT_EQ(select.m_pCanvas->m_sSelectedWorld, Level(3));
	game.RunFrames(10);
	EXPECT_LT(pAudio->m_fMusicVolume, 0.75f) << "the music fades with the picture";
	// Input during the fade must change nothing: if left still moved the selection, the next enter
	// would confirm a different entry.
	select.Tap(IC_LEFT);
	select.Tap(IC_ENTER);
	EXPECT_EQ(select.m_pCanvas->m_sSelectedWorld, Level(3)) << "further releases are ignored";

	// Behind the loading screen the level is read on a worker.
	ASSERT_TRUE(game.RunUntilWithWorkers([&] { return select.On(Level(3)); }));
	// Two switches in this order and no more; a confirm handled twice would add entries.
	EXPECT_EQ(select.m_Opened, (std::vector<std::string>{kLoadingScreen, Level(3)}));
	EXPECT_FLOAT_EQ(pAudio->m_fMusicVolume, 1.0f) << "the stopped music's volume is back for the next track";
}

TEST(LevelSelectCanvas, BackGoesToTheMainMenuAndWinsOverALevelBeingOpened)
{
	// The first pass goes back from an idle canvas, the second just after a level was confirmed,
	// while its fade is running.
	for (const bool bConfirmFirst : {false, true})
	{
		SCOPED_TRACE(bConfirmFirst);
		GameHarness game;
		LevelSelect select(game, {WorldEntry(Level(1))});
		ASSERT_NE(select.m_pCanvas, nullptr);
		game.RunFrames(70); // faded in: the fade out takes a while
		if (bConfirmFirst)
			select.Tap(IC_ENTER);
		select.Tap(IC_B);
		EXPECT_TRUE(select.Fading());
		ASSERT_TRUE(game.RunUntil([&] { return select.On(kMainMenu); }, 240));
		// A few frames more after arriving, so a leftover switch to the loading screen would still
		// be recorded.
		game.RunFrames(5);
		EXPECT_EQ(select.m_Opened, std::vector<std::string>{kMainMenu}) << "one switch, to the main menu only";
	}
}

TEST(LevelSelectCanvas, AnEmptyListOrAnEntryWithoutAWorldOpensNothing)
{
	GameHarness game;
	{
		// With no entries there is no count to wrap by, so the step and confirm keys must leave
		// the index at 0 and open nothing.
		LevelSelect select(game, {}, "\"Is Navigatable\": false");
		ASSERT_NE(select.m_pCanvas, nullptr);
		EXPECT_TRUE(select.m_pCanvas->IsNavigatable()) << "the level select is always navigatable";
		for (const int iKey : {IC_LEFT, IC_RIGHT, IC_ENTER})
			select.Tap(iKey);
		EXPECT_EQ(select.m_pCanvas->m_iCurrentWorld, 0);
		EXPECT_FALSE(select.Fading());
	}
	// The unlock check is off, so the second entry can be reached without a preference. It has a
	// picture but no "World", and the list does not loop.
	LevelSelect select(game, {WorldEntry(Level(1)), "{\"World Image\": \"Content/Sprites/Levels/Preview.png\"}"},
		"\"Check If World Is Unlocked\": false, \"Loop Worlds\": false");
	ASSERT_NE(select.m_pCanvas, nullptr);
	select.Tap(IC_LEFT);
	EXPECT_EQ(select.m_pCanvas->m_iCurrentWorld, 0) << "without looping the first world stays";
	select.Tap(IC_RIGHT);
	select.Tap(IC_RIGHT);
	// The first step right goes from 0 to 1 and the second stays there; with looping it would have
	// returned to 0.
	EXPECT_EQ(select.m_pCanvas->m_iCurrentWorld, 1);
	select.Tap(IC_ENTER);
	game.RunFrames(10);
	EXPECT_FALSE(select.Fading()) << "an entry without a world never fades to black";
	EXPECT_TRUE(select.On(kLevelSelect));
}
