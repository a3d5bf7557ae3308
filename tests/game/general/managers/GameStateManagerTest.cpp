// Winning and losing levels: the process-wide game state manager through the game harness, across levels.
#include "general/managers/GameStateManager.h"

#include "general/GameState.h"
#include "general/managers/GameManager.h"
#include "ui/states/MenuState.h"

#include "game/GameHarness.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ui/SpriteRenderer.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;

namespace
{
std::string PlayingLevel(int iWaves, const std::string& sManagerProperties = "")
{
	// sManagerProperties follows a closing quote and so needs its own leading comma. The manager
	// carries the SpriteRenderer that the tests read as the restart prompt.
	std::string sEntities = R"({"EntityType": "GameManager", "State": "Play")" + sManagerProperties +
							R"(, "Components": [{"ComponentType": "SpriteRenderer"}], "Children": []})";
	// All waves share one name, so they are found and counted together. With iWaves at 0 the level
	// holds only its manager.
	for (int i = 0; i < iWaves; ++i)
		sEntities += R"(, {"EntityType": "Entity", "Name": "WaveNumberOne", "Components": [], "Children": []})";
	return GameHarness::FlatWorld(sEntities);
}

GameManager* FindManager(World* pWorld)
{
	// A null world gives a null manager, so a level that failed to open ends at the caller's
	// assertion instead of a crash here.
	const auto found = pWorld ? pWorld->FindEntitiesOfType<GameManager>() : std::vector<GameManager*>{};
	return found.empty() ? nullptr : found.front();
}

void DestroyWaves(World* pWorld)
{
	// The win shows only after frames have run, so callers run some before they check it.
	for (Entity* pWave : pWorld->FindEntities("WaveNumberOne"))
		pWave->Destroy();
}
} // namespace

TEST(GameStateManager, ALevelIsWonWhenAllItsWavesAreDestroyed)
{
	GameHarness game;
	World* pLevel = game.OpenWorld(PlayingLevel(2));
	GameManager* pManager = FindManager(pLevel);
	ASSERT_NE(pManager, nullptr);
	game.RunFrames(2);
	ASSERT_NE(g_pGameStateManager, nullptr);
	ASSERT_EQ(pManager->GetCurrentGameState(), g_pGameStateManager);
	SpriteRenderer* pRestart = pManager->GetComponent<SpriteRenderer>();
	ASSERT_NE(pRestart, nullptr);
	EXPECT_EQ(pRestart->GetFile(), "Content/Sprites/space_to_restart.png");
	EXPECT_FALSE(pRestart->IsEnabled());
	EXPECT_FALSE(g_pGameStateManager->m_bWon);
	EXPECT_EQ(g_pGameStateManager->m_pAudioSource, pManager->m_pAudioSource) << "the music plays through the manager";

	pLevel->FindEntities("WaveNumberOne").front()->Destroy();
	game.RunFrames(2);
	EXPECT_FALSE(g_pGameStateManager->m_bWon) << "one of two waves";
	// The two frames since the first Destroy have removed that wave, so the front of a new lookup
	// is the one still alive.
	pLevel->FindEntities("WaveNumberOne").front()->Destroy();
	game.RunFrames(2);
	EXPECT_TRUE(g_pGameStateManager->m_bWon);
	EXPECT_TRUE(pRestart->IsEnabled());
	EXPECT_EQ(pManager->m_pAudioSource->GetFile(), "Content/Audio/BGM/win.ogg");
	EXPECT_TRUE(pManager->m_bIsPlaying);
}

TEST(GameStateManager, SharedHealthAtZeroLosesTheLevelOnce)
{
	GameHarness game;
	World* pLevel = game.OpenWorld(PlayingLevel(1));
	GameManager* pManager = FindManager(pLevel);
	ASSERT_NE(pManager, nullptr);
	game.RunFrames(2);
	ASSERT_TRUE(pManager->m_bIsPlaying);

	pManager->SetHealth(0.0f);
	game.RunFrame();
	EXPECT_FALSE(pManager->m_bIsPlaying);
	EXPECT_TRUE(pManager->GetComponent<SpriteRenderer>()->IsEnabled());
	EXPECT_EQ(pManager->m_pAudioSource->GetFile(), "Content/Audio/BGM/lose.ogg");
	EXPECT_FALSE(g_pGameStateManager->m_bWon);

	// The restart countdown runs while the loss lasts and starts again from its delay.
	game.RunFrames(60 * 8 + 10);
	// 490 frames are a little over 8 s. A countdown that ran out and stayed there would be at or
	// below 0, so a value above 0 shows that it was set again.
	EXPECT_GT(g_pGameStateManager->m_fRestartTimer, 0.0f);
	EXPECT_LE(g_pGameStateManager->m_fRestartTimer, GameStateManager::RESTART_DELAY);
}

TEST(GameStateManager, ALevelAfterALostOneStartsAfreshAndIsWonOnlyByItsOwnWaves)
{
	GameHarness game;
	World* pFirst = game.OpenWorld(PlayingLevel(2), "Level_01.wld");
	GameManager* pFirstManager = FindManager(pFirst);
	ASSERT_NE(pFirstManager, nullptr);
	game.RunFrames(2);
	// Health below 0 loses just as exactly 0 does.
	pFirstManager->SetHealth(-1.0f);
	game.RunFrames(2);
	ASSERT_FALSE(pFirstManager->m_bIsPlaying);
	// Kept to show after the switch that the same object serves the second level.
	GameStateManager* pStates = g_pGameStateManager;

	// The lost level unloads with both its waves alive; the next one has three.
	World* pSecond = game.OpenWorld(PlayingLevel(3), "Level_02.wld");
	ASSERT_NE(pSecond, pFirst);
	game.RunFrames(2);
	EXPECT_EQ(g_pGameStateManager, pStates) << "one manager for the whole process";
	EXPECT_FALSE(pStates->m_bWon);
	EXPECT_EQ(pStates->m_iFinishedWaves, 0) << "the unload of the first level finished no wave";
	// Three, not five: the two waves of the first level must be gone from the list, or destroying
	// the three here could never finish it.
	EXPECT_EQ(pStates->m_WaveEntities.size(), 3u);
	EXPECT_TRUE(FindManager(pSecond)->m_bIsPlaying);

	// The pointers are taken before any wave is destroyed. After the frames below the first two
	// dangle, and only waves[2] may still be used.
	const std::vector<Entity*> waves = pSecond->FindEntities("WaveNumberOne");
	waves[0]->Destroy();
	waves[1]->Destroy();
	game.RunFrames(2);
	// Two of three. Had the two waves unloaded with the first level been counted as finished, the
	// total would be 4 and the level would already be won here.
	EXPECT_FALSE(pStates->m_bWon);
	waves[2]->Destroy();
	game.RunFrames(2);
	EXPECT_TRUE(pStates->m_bWon);
}

TEST(GameStateManager, AWonLevelDoesNotCarryItsWinIntoTheNext)
{
	GameHarness game;
	game.OpenWorld(PlayingLevel(0), "Level_01.wld");
	game.RunFrames(2);
	ASSERT_NE(g_pGameStateManager, nullptr);
	EXPECT_TRUE(g_pGameStateManager->m_bWon) << "no waves: won at once";

	World* pSecond = game.OpenWorld(PlayingLevel(1), "Level_02.wld");
	// The single wave is still alive during these frames, so a win seen after them could only come
	// from the level before.
	game.RunFrames(3);
	EXPECT_FALSE(g_pGameStateManager->m_bWon);
	DestroyWaves(pSecond);
	game.RunFrames(2);
	EXPECT_TRUE(g_pGameStateManager->m_bWon);
}

TEST(GameStateManager, TheResetRoutineDropsIt)
{
	GameHarness game;
	game.OpenWorld(PlayingLevel(1));
	game.RunFrames(2);
	ASSERT_NE(g_pGameStateManager, nullptr);
	// The level's manager uses the object as its current state, so another world is opened before
	// the reset drops it.
	game.OpenWorld(GameHarness::FlatWorld(""), "Menu.wld");
	ResetGameState();
	EXPECT_EQ(g_pGameStateManager, nullptr);
}

TEST(GameStateManagerDeathTest, TheStatesOfPlayAssertTheirManager)
{
	// EXPECT_DEATH runs the statement in a child process, so the abort does not end the test run,
	// and it matches the text against the child's error output. The assertion must therefore be
	// compiled in and name pGameManager. GoogleTest runs suites whose names end in DeathTest
	// before the others.
	EXPECT_DEATH(MenuState().Tick(nullptr, 0.0f), "pGameManager");
	EXPECT_DEATH(GameStateManager().Tick(nullptr, 0.0f), "pGameManager");
}
