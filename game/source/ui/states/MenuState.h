#pragma once
// MenuState: the GameManager's state "Playing". Its first tick hands the machine over to the process-wide
// GameStateManager (made on first use), which then stays current for the rest of the level.
//
// Contract: every operation asserts the manager ("pGameManager"). Main thread only.
#include "ai/FSMState.h"

class GameManager;

class MenuState : public FSMState<GameManager>
{
public:
	void Enter(GameManager* pManager) override;
	void Tick(GameManager* pManager, float fSeconds) override;
	void Exit(GameManager* pManager) override;
};
