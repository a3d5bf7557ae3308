#pragma once
// BoundingWall ("Bounding Wall"): a barrier of an arena fight, a static box collider with a particle curtain. Its
// SpawnerManager closes it by enabling the wall's entity and opens it by disabling it; a disabled entity neither
// collides nor shows its particles. A wall marked "Is End Wall" closes as soon as the first player enters the
// manager's box.
//
// Contract:
// - The constructor only sets members (loader thread). Initialize renames the entity "BoundingWall <id>", takes or
//   adds its BoxCollider (collision layer 32) and ParticleSystem, and makes the entity static (walls that stop
//   bodies are static colliders) and persistent.
// - m_bClosed follows the entity's own enable and disable notifications: closing starts the curtain emitting,
//   opening stops it and rewinds its simulation time.
// - Main thread only.
#include "core/ecs/Entity.h"

class BoxCollider;
class ParticleSystem;

class BoundingWall : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit BoundingWall(World* pWorld) : Entity(pWorld) {}

	void Initialize() override;
	void OnEnable() override;
	void OnDisable() override;
	void Tick(float fDeltaTime) override { Entity::Tick(fDeltaTime); }

	bool IsClosed() const { return m_bClosed; }

	bool m_bIsEndWall = false;
	BoxCollider* m_pCollider = nullptr;
	ParticleSystem* m_pParticleSystem = nullptr;
	bool m_bClosed = false;
};
