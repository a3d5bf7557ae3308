#pragma once
// The game's process-wide state: who joined in the main menu and the statistics of the current run. Zero at program
// start, never saved, main thread only.
//
// Contract:
// - The main menu writes the join state and the players read it; the monsters count kills, the players deaths, the
//   game manager the play time; the end screens read the statistics.
// - ResetGameState() is the one routine that puts all of it back to its start values. The main menu calls it when
//   it initializes, and every game test calls it before it runs. State added here gets its reset added there.

extern int g_iJoinedPlayers;
extern bool g_bPlayer1Joined;
extern bool g_bPlayer2Joined;

extern int g_iKillCount;
extern float g_fPlayTime;
extern int g_iDeathCount;

// The game state manager (general/managers/GameStateManager.h), g_pGameStateManager, is reset here too.

void ResetGameState();
