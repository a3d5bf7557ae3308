#pragma once
// EnemyBullet: the shot of ranged monsters. Flies straight at "Speed" along its direction (its forward at start
// when none was set), hurts the first player it touches, blasts the voxels it runs into and goes; or goes when
// its "Life Time" runs out.
//
// Contract:
// - Monster::Shoot places and turns it, adds it to the world and fills its values before its start.
// - Its collider is a voxel-precise trigger (the entity is destructible); voxel contacts are always handled,
//   so the physics step never pushes it out.
// - A player exactly at the bullet's position is pushed with no direction (never a NaN one).
// - Main thread only (construction excepted).
#include "core/ecs/Entity.h"

#include <glm/glm.hpp>

#include <string>

class EnemyBullet : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit EnemyBullet(World* pWorld);
	~EnemyBullet() override = default;

	void Start() override;
	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;
	void OnVoxelCollision(Voxel** ppVoxels, unsigned uiCount, bool& bHandled) override;
	void FixedTick(const GameTimer& timer) override;

	float m_fDamage = 1.0f;
	float m_fSpeed = 200.0f;
	float m_fLifeTime = 4.0f;
	float m_fExplosionRange = 10.0f;
	std::string m_sBulletModel;
	glm::vec3 m_vDirection{0.0f};
};
