// The shipped game played through with scripted input, one scenario per process: from the splash screen into the
// first level, its waves cleared, out through its exit into the next level, which the level select then offers;
// two players; pausing and resuming; a lost level, the game-over screen and a retry. No error is logged on the way.
#include "PlayThrough.h"

#include "core/ecs/Transform.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "general/managers/GameManager.h"
#include "humanoids/Player.h"
#include "level/OpenLevelTrigger.h"
#include "ui/states/LevelSelectCanvas.h"

#include <gtest/gtest.h>

using namespace endtoend;
using tes::test::GameHarness;

namespace
{
// The waves of the current level, played by the bots until the level is won.
bool ClearWaves(PlayThrough& play, std::vector<LevelBot*> bots, int iBudget)
{
	return play.Stage(
		"waves cleared", iBudget, [&] { return play.Won(); },
		[&] {
			for (LevelBot* pBot : bots)
				pBot->Step();
		});
}

glm::vec3 ExitOf(const GameHarness& game)
{
	const std::vector<OpenLevelTrigger*> exits = game.GetWorld()->FindEntitiesOfType<OpenLevelTrigger>();
	EXPECT_EQ(exits.size(), 1u);
	return exits.empty() ? glm::vec3(0.0f) : exits.front()->GetTransform()->GetPosition();
}
} // namespace

TEST(PlayThrough, OnePlayerWinsTheFirstLevelAndTheLevelSelectOffersTheSecond)
{
	GameHarness game;
	PlayThrough play(game);
	ASSERT_TRUE(play.ToFirstLevel({0}));
	EXPECT_EQ(g_iJoinedPlayers, 1);

	LevelBot bot(game, "Player", 0);
	ASSERT_TRUE(ClearWaves(play, {&bot}, 5400));
	EXPECT_GT(g_iKillCount, 0);
	EXPECT_GT(bot.m_iThrows, 0);
	EXPECT_GT(bot.m_iRecalls, 0) << "the disc came back to hand";
	EXPECT_GT(bot.m_iDashes, 0);

	const glm::vec3 exit = ExitOf(game);
	ASSERT_TRUE(play.Stage(
		"exit trigger", 1200, [&] { return play.On(kLoadingScreen); }, [&] { bot.WalkTo(exit); }));
	bot.Release();
	ASSERT_TRUE(play.Stage("Level_02 opens", 1500, [&] { return play.On(Level(2)); }));
	EXPECT_TRUE(PlayerPrefs::HasKey("NewUnlocked" + Level(2))) << "the exit unlocked the next level";

	// From the second level's pause menu back to the main menu, and on to the level select.
	game.RunFrames(30);
	play.Tap(0, IC_ESCAPE);
	ASSERT_TRUE(play.Stage("pause menu", 240, [&] { return play.On(kPause); }));
	game.RunFrames(30);
	play.Tap(0, IC_DOWN);
	play.Tap(0, IC_ENTER);
	ASSERT_TRUE(play.Stage("main menu again", 600, [&] { return play.On(kMainMenu); }));
	game.RunFrames(70);
	play.Tap(0, IC_PAD_START);
	game.m_Input.Press(game.GetFrame(), 0, IC_ENTER);
	ASSERT_TRUE(play.Stage("level select again", 180, [&] { return play.On(kLevelSelect); }));
	const auto* pSelect = dynamic_cast<LevelSelectCanvas*>(game.GetWorld()->FindEntity("Level Select"));
	ASSERT_NE(pSelect, nullptr);
	EXPECT_EQ(pSelect->m_iCurrentWorld, 1) << "the level select starts on the newly unlocked level";
	ASSERT_GE(pSelect->m_Worlds.size(), 2u);
	EXPECT_TRUE(pSelect->m_Worlds[1].m_bUnlocked || pSelect->m_Worlds[1].m_bNewUnlocked);
	game.RunFrames(120);
	EXPECT_EQ(game.ErrorLines(), std::vector<std::string>());
}

TEST(PlayThrough, TwoPlayersJoinAndWinTheFirstLevelPassingTheDisc)
{
	GameHarness game;
	PlayThrough play(game);
	ASSERT_TRUE(play.ToFirstLevel({0, 1}));
	EXPECT_EQ(g_iJoinedPlayers, 2);

	LevelBot heroine(game, "Player", 0);
	LevelBot hero(game, "Player1", 1);
	hero.m_bFlank = true;
	ASSERT_TRUE(ClearWaves(play, {&heroine, &hero}, 5400));
	EXPECT_GT(heroine.m_iThrows + hero.m_iThrows, 0);
	EXPECT_GT(heroine.m_iRecalls + hero.m_iRecalls, 0) << "the partner called the disc back";
	EXPECT_GT(g_iKillCount, 0);
	EXPECT_EQ(game.ErrorLines(), std::vector<std::string>());
}

TEST(PlayThrough, PauseOpensThePauseMenuAndResumeGivesTheLevelBackWithItsControls)
{
	GameHarness game;
	PlayThrough play(game);
	ASSERT_TRUE(play.ToFirstLevel({0}));
	World* pLevel = game.GetWorld();
	game.RunFrames(30);

	play.Tap(0, IC_ESCAPE);
	ASSERT_TRUE(play.Stage("pause menu", 240, [&] { return play.On(kPause); }));
	EXPECT_EQ(game.App().GetWorldManager().m_Worlds.front(), pLevel) << "the level waits below the pause menu";
	game.RunFrames(30);
	play.Tap(0, IC_ENTER); // the resume button has the focus
	ASSERT_TRUE(play.Stage("resumed", 240, [&] { return play.On(Level(1)); }));
	EXPECT_EQ(game.GetWorld(), pLevel);

	// The character answers its controls again.
	game.RunFrames(30);
	const Entity* pPlayer = pLevel->FindEntity("Player");
	const float fStart = pPlayer->GetTransform()->GetPosition().x;
	game.m_Input.Down(game.GetFrame(), 0, IC_D).Up(game.GetFrame() + 20, 0, IC_D);
	game.RunFrames(25);
	EXPECT_GT(pPlayer->GetTransform()->GetPosition().x, fStart + 5.0f);
	EXPECT_EQ(game.ErrorLines(), std::vector<std::string>());
}

TEST(PlayThrough, ALostLevelShowsTheGameOverScreenAndRetryPlaysItAgain)
{
	GameHarness game;
	PlayThrough play(game);
	ASSERT_TRUE(play.ToFirstLevel({0}));
	auto* pManager = dynamic_cast<GameManager*>(game.GetWorld()->FindEntity("GameManager"));
	ASSERT_NE(pManager, nullptr);

	// The player stands still: the monsters come, and their blows and projectiles take every heart.
	const float fFull = pManager->GetHealth();
	int iHits = 0;
	float fLast = fFull;
	ASSERT_TRUE(play.Stage("level lost", 2400, [&] {
		if (play.On(Level(1)) && pManager->GetHealth() < fLast)
		{
			fLast = pManager->GetHealth();
			++iHits;
		}
		return play.On(kGameOver);
	}));
	EXPECT_GE(iHits, 2) << "down from " << fFull << " hit by hit";
	game.RunFrames(60);
	play.Tap(0, IC_ENTER); // retry has the focus
	ASSERT_TRUE(play.Stage("retry", 1500, [&] { return play.On(Level(1)); }));
	EXPECT_EQ(game.ErrorLines(), std::vector<std::string>());
}
