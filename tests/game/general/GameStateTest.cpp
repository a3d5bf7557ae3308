// The process-wide game state and its one reset.
#include "general/GameState.h"

#include <gtest/gtest.h>

TEST(GameState, ResetPutsEveryValueBackToItsStart)
{
	// Each global first gets a value unlike its start value, so one that ResetGameState left alone
	// would fail its own check below.
	g_iJoinedPlayers = 2;
	g_bPlayer1Joined = true;
	g_bPlayer2Joined = true;
	g_iKillCount = 17;
	g_fPlayTime = 93.5f;
	g_iDeathCount = 3;

	ResetGameState();

	EXPECT_EQ(g_iJoinedPlayers, 0);
	EXPECT_FALSE(g_bPlayer1Joined);
	EXPECT_FALSE(g_bPlayer2Joined);
	EXPECT_EQ(g_iKillCount, 0);
	EXPECT_EQ(g_fPlayTime, 0.0f);
	EXPECT_EQ(g_iDeathCount, 0);
}
