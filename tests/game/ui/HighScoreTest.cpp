// Kills, play time and deaths across a run, on the level HUD and on an end screen, through the game harness.
#include "ui/HighScore.h"

#include "general/GameState.h"

#include "game/GameHarness.h"

#include "core/ecs/World.h"
#include "core/ui/TextRenderer.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;

namespace
{
std::string Hud(const std::string& sType, const std::string& sName, const std::string& sProperties = "")
{
	return R"({"EntityType": ")" + sType + R"(", "Name": ")" + sName + "\"" + sProperties +
		   R"(, "Components": [], "Children": []})";
}

std::string TextOf(World* pWorld, const std::string& sName)
{
	Entity* pEntity = pWorld->FindEntity(sName);
	TextRenderer* pText = pEntity ? pEntity->GetComponent<TextRenderer>() : nullptr;
	return pText ? pText->m_sText : std::string("<no text>");
}
} // namespace

TEST(HighScore, PlayTimeIsShownAsHoursMinutesSeconds)
{
	EXPECT_EQ(FormatPlayTime(3725.9f), "01:02:05");
	EXPECT_EQ(FormatPlayTime(0.0f), "00:00:00");
	EXPECT_EQ(FormatPlayTime(59.99f), "00:00:59");
	EXPECT_EQ(FormatPlayTime(360000.0f), "100:00:00");
}

TEST(HighScore, KillsAndTimeCountAcrossARunAndShowOnTheEndScreen)
{
	GameHarness game;
	g_iKillCount = 4;
	g_iDeathCount = 1;
	// Two level HUDs: the time advances once per frame, and the first level clears what came before.
	World* pLevel = game.OpenWorld(
		GameHarness::FlatWorld(Hud("HighScoreUI", "Score") + ", " + Hud("HighScoreUI", "Second")), "Level_01.wld");
	EXPECT_EQ(g_iKillCount, 0);
	EXPECT_EQ(g_iDeathCount, 1) << "deaths stay";
	const float fStart = g_fPlayTime;
	EXPECT_LE(fStart, 1.5f / 60.0f);
	game.RunFrames(59);
	g_iKillCount = 3;
	game.RunFrame();
	EXPECT_NEAR(g_fPlayTime - fStart, 1.0f, 1e-4f) << "one fixed step per frame, counted once";
	game.RunFrames(30);
	EXPECT_EQ(TextOf(pLevel, "Score"), "Kill Count : 3 | Time: 00:00:01");
	EXPECT_EQ(TextOf(pLevel, "Second"), "Kill Count : 3 | Time: 00:00:01");

	// A later level without reset keeps counting.
	game.OpenWorld(GameHarness::FlatWorld(Hud("HighScoreUI", "Score", R"(, "Reset on Start": false)")), "Level_02.wld");
	g_iKillCount += 2;
	game.RunFrames(60);
	EXPECT_GT(g_fPlayTime, 2.0f);

	// The end screen counts a death, shows the run, then clears it for the next run.
	World* pEnd = game.OpenWorld(GameHarness::FlatWorld(Hud("HighScoreShowUI", "Summary",
									 R"(, "Increment DeathCount": true, "Reset on Start": true)")),
		"End.wld");
	EXPECT_EQ(TextOf(pEnd, "Summary"), "Kill Count : 5 | Time: 00:00:02 | Deaths: 2");
	EXPECT_EQ(g_iKillCount, 0);
	EXPECT_EQ(g_iDeathCount, 0);
	EXPECT_EQ(g_fPlayTime, 0.0f);
}

TEST(HighScore, WithoutPlayTimeTheEndScreenShowsTheZeroLine)
{
	GameHarness game;
	g_iKillCount = 7;
	World* pEnd = game.OpenWorld(
		GameHarness::FlatWorld(Hud("HighScoreShowUI", "Summary", R"(, "Increment DeathCount": true)")), "End.wld");
	EXPECT_EQ(g_iDeathCount, 1);
	EXPECT_EQ(TextOf(pEnd, "Summary"), "Kill Count : 0 | Time: 00:00:00 | Deaths: 0");
}
