#pragma once
// GameStateManager: the state that runs while a level is played and decides its win and loss. One process-wide
// object (g_pGameStateManager), made by the first MenuState tick and handed every later level.
//
// Contract:
// - Enter (each time a level hands over) starts the level afresh: the win flag, the finished-wave count and the
//   wave subscriptions of the previous level are dropped; the world's "WaveNumberOne" entities are collected, and
//   each one destroyed while its world is still running counts as a finished wave (the unload of its world does
//   not). The restart sprite is the manager's first SpriteRenderer, hidden.
// - Tick: all waves finished -> won (once): the win music plays through the game manager's AudioSource and the
//   restart sprite shows. Shared health at 0 or below -> lost: "Is Playing" false, the lose music once, the sprite
//   shows; the restart countdown runs while lost.
// - Main thread only. Holds no pointer into a world it is no longer entered for.
#include "ai/FSMState.h"

#include <cstdint>
#include <vector>

class AudioSource;
class Entity;
class GameManager;
class SpriteRenderer;
class World;

class GameStateManager : public FSMState<GameManager>
{
public:
	static constexpr float RESTART_DELAY = 8.0f;

	GameStateManager() = default;
	~GameStateManager() override;

	void Enter(GameManager* pManager) override;
	void Tick(GameManager* pManager, float fSeconds) override;
	void Exit(GameManager* pManager) override;

	// Drops every subscription and link into the current level (the level is being left).
	void Release();

	int m_iFinishedWaves = 0;
	std::vector<Entity*> m_WaveEntities;
	SpriteRenderer* m_pRestartSprite = nullptr;
	AudioSource* m_pAudioSource = nullptr;
	bool m_bWon = false;
	float m_fRestartDelay = RESTART_DELAY;
	float m_fRestartTimer = RESTART_DELAY;

private:
	void OnWaveDestroyed(Entity* pWave);
	void OnWorldRemoved(World* pWorld);

	// The level this state was entered for and its manager, while it runs.
	World* m_pWorld = nullptr;
	GameManager* m_pManager = nullptr;
};

extern GameStateManager* g_pGameStateManager;
