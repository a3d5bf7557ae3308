#pragma once
// Projectile: a bomb-shaped body that slows down (75 units per second per second), falls under its body's
// gravity and removes itself once its "Life" passes its "Destroy Timer". Only world files place it.
//
// Contract:
// - Initialize (main thread) takes or adds its body, trigger collider and renderer showing
//   "Content/Models/Projectiles/Bomb.vox"; the constructor (which may run on a world loader thread) sets members.
// - Its body is a component link (a removed body is let go of).
// - "Owner", "Detonation Radius", "Detonation Force" and the player found at start are stored only; the owner
//   and the player are entity links.
// - Main thread only (construction excepted).
#include "core/ecs/Entity.h"
#include "general/EntityLink.h"

#include <glm/glm.hpp>

class PhysicsBody;

class Projectile : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit Projectile(World* pWorld);
	~Projectile() override = default;

	void Initialize() override;
	void Start() override;
	void Tick(float fDeltaTime) override;

	Entity* GetOwnerEntity() const { return m_pOwner; }
	void SetOwnerEntity(Entity* pOwner) { m_pOwner = pOwner; }
	PhysicsBody* GetBody() const { return m_pBody; }
	void SetBody(PhysicsBody* pBody) { m_pBody = pBody; }

	EntityLink<Entity> m_pOwner;
	ComponentLink<PhysicsBody> m_pBody;
	EntityLink<Entity> m_pPlayer;
	float m_fSpeed = 200.0f;
	float m_fDetonationRadius = 50.0f;
	float m_fDetonationForce = 50.0f;
	float m_fLife = 0.0f;
	float m_fDestroyTimer = 1.0f;
	glm::vec3 m_vDirection{0.0f, 0.0f, 1.0f};
};
