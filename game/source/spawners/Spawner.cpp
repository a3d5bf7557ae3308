/*
 * Releases waves of monsters on a circle round its owner and works out when the run is over. Start
 * readies the settings and may call Restart, which resets the run; FixedTick then handles growth,
 * the respawn wait, the end check and the wave countdown, in that order. ReleaseWave fills
 * m_AliveMonsters and each monster's destroy notification empties it, and only an empty list lets
 * a run finish or a respawn countdown advance. A Gauntlet has no wave limit and falls through
 * TakeDamage; other types stop after their set number of waves.
 */
#include "spawners/Spawner.h"

#include "core/GameTimer.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "general/FlashBehavior.h"
#include "general/ParticleCorpse.h"
#include "humanoids/enemies/MonsterKinds.h"
#include "humanoids/enemies/UmbrellaMonster.h"

#include <glm/gtc/random.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

Spawner::Spawner(Entity* pOwner) : BehaviorScript(pOwner)
{
}

Spawner::~Spawner()
{
	// The subscribed lambdas capture this, so a monster that outlives the spawner would otherwise
	// call into a dead object when it goes.
	for (Entity* pMonster : m_AliveMonsters)
		pMonster->m_OnDestroyed.Unsubscribe(this);
	m_AliveMonsters.clear();
}

BoxCollider* Spawner::FindCollider() const
{
	return GetOwner()->GetComponentAll<BoxCollider>();
}

void Spawner::Start()
{
	Entity* pOwner = GetOwner();
	m_pFlashBehavior = pOwner->GetComponentAll<FlashBehavior>();
	if (BoxCollider* pCollider = FindCollider())
		pCollider->SetAutoFit(true);
	// The two respawn limits are made consistent once the file has been read, whatever order it gave them in.
	m_fRespawnTimeMin = std::max(m_fRespawnTimeMin, 0.0f);
	// The minimum is settled first, so limits of 5 and 3 become 5 and 5, and TakeDamage can draw
	// from an ordered range.
	m_fRespawnTimeMax = std::max(m_fRespawnTimeMax, m_fRespawnTimeMin);
	m_fHealth = m_fMaxHealth;
	if (!pOwner->IsEnabled(true) || !IsEnabled())
	{
		m_bStartedInactive = true;
		m_OnInactive.Broadcast(this);
	}
	m_pVoxRenderer = pOwner->GetComponentAll<VoxRenderer>();
	if (m_pVoxRenderer && m_bNotVisible && m_pVoxRenderer->IsEnabled())
		ShowRenderer(false);
	// Must be read before Restart, which sets the scale to zero; growth multiplies this stored
	// value.
	m_vStartScale = pOwner->GetTransform()->GetScale();
	if (m_bAutoStartWaves && !m_bNotVisible)
		Restart();
}

void Spawner::ShowRenderer(bool bShow)
{
	if (!m_pVoxRenderer || m_pVoxRenderer->IsEnabled() == bShow)
		return;
	m_pVoxRenderer->SetEnabled(bShow);
}

void Spawner::SetNotVisible(bool bNotVisible)
{
	if (bNotVisible == m_bNotVisible)
		return;
	m_bNotVisible = bNotVisible;
	// Before its start (a world file being read, perhaps on a loader thread) the setter only stores the value.
	if (!m_bStarted)
		return;
	if (VoxRenderer* pRenderer = GetOwner() ? GetOwner()->GetComponentAll<VoxRenderer>() : nullptr)
		pRenderer->SetEnabled(!bNotVisible);
}

void Spawner::Restart()
{
	m_fHealth = m_fMaxHealth;
	// The first wave also waits a full cooldown.
	m_fStartSpawnTimer = m_fCooldownTimer;
	m_uiWavesSpawned = 0;
	m_bAwaitingRespawn = false;
	m_bFinished = false;
	if (BoxCollider* pCollider = FindCollider())
	{
		pCollider->m_bTrigger = false;
		pCollider->SetEnabled(true);
	}
	m_bSpawning = false;
	// Marking the spawner idle and hidden, whatever it was, takes StartSpawning past its early
	// return and makes it show the renderer again.
	m_bNotVisible = true;
	StartSpawning();
}

void Spawner::StartSpawning()
{
	if (m_bSpawning)
		return;
	if (m_bNotVisible)
	{
		m_bNotVisible = false;
		ShowRenderer(true);
	}
	GetOwner()->GetTransform()->SetScale(glm::vec3(0.0f), false);
	m_fGrowTimer = 0.0f;
	m_bSpawning = true;
}

void Spawner::FixedTick(const GameTimer& timer)
{
	const float fSeconds = static_cast<float>(timer.GetElapsedSeconds());
	Transform* pTransform = GetOwner()->GetTransform();
	if (m_fGrowTimer < 1.0f && !m_bNotVisible)
	{
		m_fGrowTimer += fSeconds;
		// Full size is reached after half a second: at 0.25 s the factor is 0.5. The scale is
		// still rewritten until the timer reaches 1.
		pTransform->SetScale(m_vStartScale * std::min(2.0f * m_fGrowTimer, 1.0f), false);
	}

	if (m_bAwaitingRespawn)
	{
		// The respawn delay starts counting only when the last monster is gone. Both returns here
		// also keep the end check below from running on a fallen spawner.
		if (!m_AliveMonsters.empty())
			return;
		m_bActive = true;
		m_fRespawnTimer += fSeconds;
		if (m_fRespawnTimer >= m_fRespawnDelay)
			Restart();
		return;
	}

	if (!m_bActive && m_AliveMonsters.empty())
		Finish();

	if (m_bSpawning)
	{
		const bool bGauntlet = m_eSpawnerType == SpawnerType::Gauntlet;
		// When a condition fails the countdown pauses and keeps its value. The alive limit is
		// tested before a wave, not within it: with a limit of 4, three alive and waves of 3, six
		// end up alive. The visibility test stops a fallen Gauntlet.
		if (m_AliveMonsters.size() <= m_uiAmountEnemiesAlive && (bGauntlet || m_uiWavesSpawned <= m_uiAmountOfWaves) &&
			!m_bNotVisible)
		{
			m_fStartSpawnTimer -= fSeconds;
			if (m_fStartSpawnTimer <= 0.0f)
			{
				ReleaseWave();
				m_fStartSpawnTimer = m_fCooldownTimer;
			}
		}
		// Reached in the same step as the last release. Clearing m_bActive lets the end check call
		// Finish once no monster is left.
		if (m_uiWavesSpawned >= m_uiAmountOfWaves && !bGauntlet)
		{
			m_bSpawning = false;
			m_bActive = false;
		}
	}
}

void Spawner::Finish()
{
	if (m_bFinished || GetOwner()->IsDestroyed())
		return;
	// A Gauntlet already burst in TakeDamage when its health ran out.
	if (m_eSpawnerType != SpawnerType::Gauntlet)
		ExplodeIntoCorpse();
	if (m_bRespawnable)
	{
		// A spawner that stays bursts once and then waits hidden (only a fallen gauntlet ever respawns).
		m_bFinished = true;
		if (m_eSpawnerType != SpawnerType::Gauntlet)
			SetNotVisible(true);
		return;
	}
	GetOwner()->Destroy();
}

void Spawner::ReleaseWave()
{
	for (uint32_t i = 0; i < m_uiAmountOfEnemies; ++i)
	{
		Entity* pMonster = SpawnMonster();
		// A failed spawn is skipped, but the wave still counts.
		if (!pMonster)
			continue;
		if (pathfinding::ContinuumCrowdsGroup* pGroup = m_pAIGroup)
		{
			pathfinding::Pathfinder* pPathfinder = pMonster->GetComponentAll<pathfinding::Pathfinder>();
			if (!pPathfinder)
				pPathfinder = pMonster->AddComponent<pathfinding::Pathfinder>();
			// The pathfinder lists itself in its group when it starts.
			if (pPathfinder)
				pPathfinder->m_pPathfinderGroup = pGroup;
		}
		// Every listed monster has this subscription, so m_AliveMonsters holds no pointer to a
		// destroyed one; the destructor relies on that.
		pMonster->m_OnDestroyed.Subscribe(this, [this](Entity* pGone) {
			auto it = std::find(m_AliveMonsters.begin(), m_AliveMonsters.end(), pGone);
			if (it != m_AliveMonsters.end())
				m_AliveMonsters.erase(it);
		});
		m_AliveMonsters.push_back(pMonster);
	}
	++m_uiWavesSpawned;
}

Entity* Spawner::SpawnMonster()
{
	World* pWorld = GetOwner()->GetWorld();
	if (!pWorld)
		return nullptr;
	const glm::vec3 base = GetOwner()->GetTransform()->GetPosition();
	const float fAngle = glm::radians(static_cast<float>(std::rand() % 360));
	const glm::vec3 position(base.x + std::cos(fAngle) * m_fSpawnRadius, base.y,
		base.z + std::sin(fAngle) * m_fSpawnRadius);
	rttr::type type = m_MonsterType.GetInstantiateType();
	if (type == rttr::type::get<RandomMonster>())
	{
		// RandomMonster stands for a draw among three kinds, about a third each: 1.7 floors to 1
		// and gives LongNeckMonster. The final else takes 0, and also 3 should the draw hit its
		// upper end.
		const int k = static_cast<int>(std::floor(glm::linearRand(0.0, 3.0)));
		if (k == 1)
			type = rttr::type::get<LongNeckMonster>();
		else if (k == 2)
			type = rttr::type::get<SpiderMonster>();
		else
			type = rttr::type::get<UmbrellaMonster>();
	}
	return pWorld->SpawnEntity(type, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(1.0f));
}

void Spawner::ExplodeIntoCorpse()
{
	World* pWorld = GetOwner()->GetWorld();
	VoxRenderer* pRenderer = GetOwner()->GetComponentAll<VoxRenderer>();
	// Without a model there is nothing to burst.
	if (!pWorld || !pRenderer)
		return;
	const Transform* pTransform = GetOwner()->GetTransform();
	ParticleCorpse* pCorpse = new ParticleCorpse(pWorld);
	pCorpse->GetTransform()->SetPosition(pTransform->GetPosition(), false);
	pCorpse->GetTransform()->SetRotation(pTransform->m_Rotation, false);
	// The current scale is copied, so a spawner felled while still growing leaves a corpse of its
	// partial size.
	pCorpse->GetTransform()->SetScale(pTransform->GetScale(), false);
	pWorld->AddEntity(pCorpse);
	pCorpse->SetVoxModelFile(pRenderer->GetFile());
	pCorpse->m_vMaxParticleVelocity = m_vMaximalForce;
	pCorpse->m_vMinParticleVelocity = -m_vMaximalForce;
	pCorpse->m_fSpreadAngle = 180.0f;
}

void Spawner::TakeDamage(float fDamage)
{
	if (m_eSpawnerType != SpawnerType::Gauntlet || !m_bActive || m_bNotVisible)
		return;
	if (m_pFlashBehavior)
		m_pFlashBehavior->Flash();
	// An immortal spawner still flashes but loses no health.
	if (!m_bImmortal)
		m_fHealth = std::max(m_fHealth - fDamage, 0.0f);
	if (m_fHealth > 0.0f)
		return;
	m_bActive = false;
	m_uiWavesSpawned = m_uiAmountOfWaves;
	// Comes before the renderer is hidden below, while the spawner still has its visible state.
	ExplodeIntoCorpse();
	if (VoxRenderer* pRenderer = GetOwner()->GetComponentAll<VoxRenderer>(); pRenderer && pRenderer->IsEnabled())
		pRenderer->SetEnabled(false);
	if (BoxCollider* pCollider = FindCollider())
	{
		pCollider->m_bTrigger = true;
		if (pCollider->IsEnabled())
			pCollider->SetEnabled(false);
	}
	// Blocks further damage, growth and waves until Restart shows the spawner again. Without
	// respawn, FixedTick finishes and destroys the owner once its monsters are gone.
	m_bNotVisible = true;
	if (m_bRespawnable)
	{
		m_bAwaitingRespawn = true;
		m_fRespawnTimer = 0.0f;
		m_fRespawnDelay = glm::linearRand(m_fRespawnTimeMin, m_fRespawnTimeMax);
		m_bSpawning = false;
	}
}
