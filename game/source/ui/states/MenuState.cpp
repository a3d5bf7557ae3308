#include "ui/states/MenuState.h"

#include "general/managers/GameManager.h"
#include "general/managers/GameStateManager.h"

#include <cassert>

void MenuState::Enter(GameManager* pGameManager)
{
	assert(pGameManager);
}

void MenuState::Tick(GameManager* pGameManager, float)
{
	assert(pGameManager);
	if (!g_pGameStateManager)
		g_pGameStateManager = new GameStateManager();
	// Not registered by name: "Playing" stays this state, so a later change to it hands over once more.
	pGameManager->m_pStateMachine->SetState(g_pGameStateManager, true);
}

void MenuState::Exit(GameManager* pGameManager)
{
	assert(pGameManager);
}
