#pragma once
// The monster kinds that differ from Monster only in their values and ticks, and the AutoMoveMonster.
//
// Contract:
// - Constructor values are defaults a world file may overwrite; ApplyDefaultValues values replace the file's
//   while "Apply Default Values" is set; SpiderMonster::Initialize's values always replace them.
// - RandomMonster is a placeholder: placed in a world it removes itself at its first tick (spawners pick a
//   concrete kind instead).
// - AutoMoveMonster homes in on the first entity tagged "Player" at 20 units per second, straight through
//   anything; the target is an entity link, so a removed player is not followed.
// - Main thread only.
#include "core/ecs/Entity.h"
#include "general/EntityLink.h"
#include "humanoids/enemies/Monster.h"

class RandomMonster : public Monster
{
	RTTR_ENABLE(Monster)
public:
	explicit RandomMonster(World* pWorld) : Monster(pWorld) {}
	void Start() override;
};

class SpiderMonster : public Monster
{
	RTTR_ENABLE(Monster)
public:
	explicit SpiderMonster(World* pWorld);
	void Initialize() override;
	void Tick(float fDeltaTime) override;
};

class LongNeckMonster : public Monster
{
	RTTR_ENABLE(Monster)
public:
	explicit LongNeckMonster(World* pWorld);
	void ApplyDefaultValues() override;
};

class HordeMonster : public Monster
{
	RTTR_ENABLE(Monster)
public:
	explicit HordeMonster(World* pWorld) : Monster(pWorld) {}
	void Initialize() override;
};

class AutoMoveMonster : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit AutoMoveMonster(World* pWorld);
	void Initialize() override;
	void Start() override;
	void FixedTick(const GameTimer& timer) override;

	EntityLink<Entity> m_pTarget;
};
