#pragma once
// Spawner: releases waves of one monster kind on a circle around its entity and keeps the monsters it released
// that still live. A Normal spawner releases "Amount of Waves" waves, each only while few enough of its
// monsters live, then bursts into a corpse and removes its entity once they are all gone (a "Respawnable" one
// bursts once and stays). A Gauntlet spawns without end until the disc shoots it down (TakeDamage), then
// bursts, hides, and waits for its respawn ("Respawnable") or removes its entity once its monsters are gone.
//
// Contract:
// - Holds one subscription on each listed monster's destroyed event (keyed by the spawner), dropped in the
//   destructor; a spawn that yields no monster is not listed, grouped or subscribed (the wave still counts).
// - A spawned monster's Pathfinder gets the "AI Group"; it lists itself in the group when it starts (once).
// - "AI Group" is an entity link: a group that leaves the world is not followed.
// - "Respawn Time Min" and "Max" are stored as given and made consistent once at Start (0 <= min <= max).
// - A spawner whose entity or component is disabled at Start raises m_OnInactive and remembers it
//   (StartedInactive), so a manager that subscribes later sees it too.
// - Main thread only (construction and property setters excepted).
#include "core/Delegate.h"
#include "core/ecs/BehaviorScript.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/reflection/VClass.h"
#include "general/EntityLink.h"
#include "humanoids/enemies/Monster.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

class FlashBehavior;
class VoxRenderer;

enum class SpawnerType : int32_t
{
	Normal = 0,
	Gauntlet = 1,
};

class Spawner : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	explicit Spawner(Entity* pOwner);
	~Spawner() override;

	void Start() override;
	void FixedTick(const GameTimer& timer) override;

	void StartSpawning();
	void Restart();
	// The disc's hit on a gauntlet.
	void TakeDamage(float fDamage);
	void ExplodeIntoCorpse();
	Entity* SpawnMonster();

	void SetNotVisible(bool bNotVisible);
	bool IsNotVisible() const { return m_bNotVisible; }
	void SetRespawnTimeMin(float fSeconds) { m_fRespawnTimeMin = fSeconds; }
	float GetRespawnTimeMin() const { return m_fRespawnTimeMin; }
	void SetRespawnTimeMax(float fSeconds) { m_fRespawnTimeMax = fSeconds; }
	float GetRespawnTimeMax() const { return m_fRespawnTimeMax; }
	pathfinding::ContinuumCrowdsGroup* GetAIGroup() const { return m_pAIGroup; }
	void SetAIGroup(pathfinding::ContinuumCrowdsGroup* pGroup) { m_pAIGroup = pGroup; }
	bool StartedInactive() const { return m_bStartedInactive; }

	Delegate<void(Spawner*)> m_OnInactive;
	glm::vec3 m_vMaximalForce{10.0f, 10.0f, 10.0f};
	float m_fSpawnRadius = 25.0f;
	glm::vec3 m_vStartScale{1.0f};
	float m_fGrowTimer = 0.0f;
	bool m_bAutoStartWaves = false;
	bool m_bAwaitingRespawn = false;
	bool m_bRespawnable = false;
	float m_fRespawnTimeMin = 5.0f;
	float m_fRespawnTimeMax = 5.0f;
	float m_fRespawnTimer = 0.0f;
	float m_fRespawnDelay = 0.0f;
	TSubclass<Monster> m_MonsterType;
	VoxRenderer* m_pVoxRenderer = nullptr;
	EntityLink<pathfinding::ContinuumCrowdsGroup> m_pAIGroup;
	uint32_t m_uiAmountOfEnemies = 1;
	uint32_t m_uiAmountEnemiesAlive = 1;
	uint32_t m_uiAmountOfWaves = 1;
	uint32_t m_uiWavesSpawned = 0;
	bool m_bActive = true;
	bool m_bImmortal = false;
	bool m_bSpawning = false;
	bool m_bNotVisible = true;
	bool m_bInstantSpawn = true;
	float m_fStartSpawnTimer = 0.0f;
	float m_fCooldownTimer = 1.0f;
	float m_fMaxHealth = 1.0f;
	float m_fHealth = 1.0f;
	FlashBehavior* m_pFlashBehavior = nullptr;
	SpawnerType m_eSpawnerType = SpawnerType::Normal;
	std::vector<Entity*> m_AliveMonsters;

private:
	void ReleaseWave();
	void Finish();
	void ShowRenderer(bool bShow);
	BoxCollider* FindCollider() const;

	bool m_bStartedInactive = false;
	// A finished Normal spawner that stays ("Respawnable") has burst and does nothing more.
	bool m_bFinished = false;
};
