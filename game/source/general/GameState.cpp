#include "general/GameState.h"

#include "general/managers/GameStateManager.h"

int g_iJoinedPlayers = 0;
bool g_bPlayer1Joined = false;
bool g_bPlayer2Joined = false;

int g_iKillCount = 0;
float g_fPlayTime = 0.0f;
int g_iDeathCount = 0;

void ResetGameState()
{
	g_iJoinedPlayers = 0;
	g_bPlayer1Joined = false;
	g_bPlayer2Joined = false;

	g_iKillCount = 0;
	g_fPlayTime = 0.0f;
	g_iDeathCount = 0;

	// The next level's first playing tick makes a fresh one.
	delete g_pGameStateManager;
	g_pGameStateManager = nullptr;
}
