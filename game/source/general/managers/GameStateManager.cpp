#include "general/managers/GameStateManager.h"

#include "general/managers/GameManager.h"

#include "core/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldManager.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ui/SpriteRenderer.h"

#include <cassert>

GameStateManager* g_pGameStateManager = nullptr;

namespace
{
constexpr const char* kWaveName = "WaveNumberOne";
constexpr const char* kRestartSprite = "Content/Sprites/space_to_restart.png";
constexpr const char* kWinMusic = "Content/Audio/BGM/win.ogg";
constexpr const char* kLoseMusic = "Content/Audio/BGM/lose.ogg";

WorldManager* WorldManagerOf(World* pWorld)
{
	return pWorld && pWorld->m_pApplication ? &pWorld->m_pApplication->GetWorldManager() : nullptr;
}
} // namespace

GameStateManager::~GameStateManager()
{
	Release();
}

void GameStateManager::Enter(GameManager* pGameManager)
{
	assert(pGameManager);
	// A new level starts afresh: nothing of the previous one carries over.
	Release();
	m_bWon = false;
	m_iFinishedWaves = 0;
	m_fRestartTimer = m_fRestartDelay;

	pGameManager->MarkPlayersPersistent();
	pGameManager->m_bIsPlaying = true;

	m_pWorld = pGameManager->GetWorld();
	m_pManager = pGameManager;
	// The sprite and the source are the manager's own: they go with it.
	pGameManager->m_OnDestroyed.Subscribe(this, [this](Entity*) { Release(); });
	if (WorldManager* pWorlds = WorldManagerOf(m_pWorld))
		pWorlds->m_OnWorldRemoved.Subscribe(this, [this](World* pRemoved) { OnWorldRemoved(pRemoved); });
	if (m_pWorld)
		m_WaveEntities = m_pWorld->FindEntities(kWaveName);
	for (Entity* pWave : m_WaveEntities)
		pWave->m_OnDestroyed.Subscribe(this, [this](Entity* pGone) { OnWaveDestroyed(pGone); });

	// The win and lose music play through the game manager's own source.
	m_pAudioSource = pGameManager->m_pAudioSource;
	m_pRestartSprite = pGameManager->GetComponent<SpriteRenderer>();
	if (m_pRestartSprite)
	{
		m_pRestartSprite->SetFile(kRestartSprite);
		m_pRestartSprite->m_eAlignment = Centered;
		m_pRestartSprite->m_bUseScreenSpace = true;
		m_pRestartSprite->SetEnabled(false);
	}
}

void GameStateManager::OnWaveDestroyed(Entity* pWave)
{
	++m_iFinishedWaves;
	// The entity is gone: keep its place in the count but never follow it again.
	for (Entity*& pEntry : m_WaveEntities)
	{
		if (pEntry == pWave)
			pEntry = nullptr;
	}
}

void GameStateManager::OnWorldRemoved(World* pRemoved)
{
	// The level unloads: what its unload destroys is no finished wave.
	if (pRemoved == m_pWorld)
		Release();
}

void GameStateManager::Release()
{
	for (Entity* pWave : m_WaveEntities)
	{
		if (pWave)
			pWave->m_OnDestroyed.Unsubscribe(this);
	}
	m_WaveEntities.clear();
	if (WorldManager* pWorlds = WorldManagerOf(m_pWorld))
		pWorlds->m_OnWorldRemoved.Unsubscribe(this);
	if (m_pManager)
		m_pManager->m_OnDestroyed.Unsubscribe(this);
	m_pManager = nullptr;
	m_pWorld = nullptr;
	m_pRestartSprite = nullptr;
	m_pAudioSource = nullptr;
}

void GameStateManager::Tick(GameManager* pGameManager, float)
{
	assert(pGameManager);
	// Waves count only for the level this state was entered for.
	if (m_pWorld && m_iFinishedWaves == static_cast<int>(m_WaveEntities.size()) && !m_bWon)
	{
		if (m_pAudioSource)
		{
			m_pAudioSource->SetFile(kWinMusic);
			m_pAudioSource->SetLoopPoints(342089, 1753286);
			m_pAudioSource->PlayAsBGM(1.0f);
		}
		if (m_pRestartSprite)
			m_pRestartSprite->SetEnabled(true);
		m_bWon = true;
		m_iFinishedWaves = 0;
	}

	if (pGameManager->GetHealth() > 0.0f)
		return;

	if (pGameManager->m_bIsPlaying && m_pAudioSource)
	{
		m_pAudioSource->SetFile(kLoseMusic);
		m_pAudioSource->PlayAsBGM(1.0f);
	}
	pGameManager->m_bIsPlaying = false;
	if (m_pRestartSprite)
		m_pRestartSprite->SetEnabled(true);

	// The restart countdown runs while the level is lost.
	const float fDeltaTime = pGameManager->GetWorld() ? pGameManager->GetWorld()->GetDeltaTime() : 0.0f;
	m_fRestartTimer -= fDeltaTime;
	if (m_fRestartTimer <= 0.0f)
		m_fRestartTimer = m_fRestartDelay;
}

void GameStateManager::Exit(GameManager* pGameManager)
{
	assert(pGameManager);
}
