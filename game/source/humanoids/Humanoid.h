#pragma once
// Humanoid: the living body the players and the monsters share: health, a short immunity after each hit, a
// knockback impulse, a flash on every hit, and death into a ParticleCorpse made from its own voxel model.
//
// Contract:
// - Initialize takes the entity's PhysicsBody, BoxCollider, VoxRenderer, VoxAnimator, AudioSource, AudioPlaylist and
//   FlashBehavior (queued ones too), adding each that is missing, and keeps pointers to them (the entity's own
//   components: they live as long as it does).
// - TakeDamage(damage, direction, force): refused (false) while "CoolDown" is set; otherwise the body flashes, and
//   while "Damage Timer" runs the hit is refused after the flash. An accepted hit lowers "Health" (floored at 0)
//   unless "Immortal", pushes the body by force x (d.x, 1, d.z) with d the unit direction (a zero or non-finite
//   direction pushes straight up), starts both timers and calls Die when IsAlive says no more.
// - Tick counts "Damage Timer" down by the frame time and, while "CoolDown" is set, "CoolDown Timer" by the world's
//   frame time, clearing "CoolDown" and reloading the timer from "CoolDown ResetTimer" when it runs out.
// - Die runs once: a ParticleCorpse at the body's world placement bursts its model away from m_vHitDirection, and
//   the body is removed from its world.
// - Constructor and setters only set members (they may run on a loader thread). Main thread otherwise.
#include "core/ecs/Entity.h"
#include "general/EntityLink.h"

#include <glm/glm.hpp>

class AudioPlaylist;
class AudioSource;
class BoxCollider;
class FlashBehavior;
class PhysicsBody;
class VoxAnimator;
class VoxRenderer;

class Humanoid : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit Humanoid(World* pWorld);
	~Humanoid() override;

	void Initialize() override;
	void Start() override;
	void Tick(float fDeltaTime) override;

	virtual bool TakeDamage(float fDamage, const glm::vec3& vDirection, float fForce);
	virtual void Die();
	virtual bool IsAlive() const;

	float GetHealth() const { return m_fHealth; }
	void SetHealth(float fHealth) { m_fHealth = fHealth; }
	float GetMaxHealth() const { return m_fMaxHealth; }
	void SetMaxHealth(float fMaxHealth) { m_fMaxHealth = fMaxHealth; }

	// Registered properties.
	glm::vec3 m_vDamageOffset{0.0f};
	float m_fDamageTimer = 0.0f;
	float m_fDamageKnockBack = 150.0f;
	bool m_bCoolDown = false;
	float m_fCoolDownResetTimer = 0.3f;
	float m_fCoolDownTimer = 0.3f;
	glm::vec3 m_vAttackOffset{0.0f};
	bool m_bIsAttacking = false;
	float m_fAttackTimer = 0.0f;
	float m_fMaxAttackTimer = 0.2f;
	glm::vec3 m_vMinimalParticleForce{5.0f, 1.0f, 5.0f};
	glm::vec3 m_vMaximalParticleForce{15.0f, 1.0f, 15.0f};
	bool m_bImmortal = false;
	float m_fHealth = 1.0f;
	float m_fMaxHealth = 1.0f;

	float m_fInvincibilityTime = 0.8f;
	// Unit vector from this body towards whatever hit it last; the attacker sets it before TakeDamage.
	glm::vec3 m_vHitDirection{0.0f};
	bool m_bIsDead = false;
	// The level's GameManager entity; nothing here assigns it. Empties itself when that entity goes.
	EntityLink<Entity> m_pLinkedGameManager;
	glm::vec3 m_vFacing{0.0f};
	glm::vec3 m_vVelocity{0.0f};

	PhysicsBody* m_pPhysicsBody = nullptr;
	BoxCollider* m_pCollider = nullptr;
	VoxRenderer* m_pRenderer = nullptr;
	VoxAnimator* m_pAnimator = nullptr;
	AudioSource* m_pAudioSource = nullptr;
	AudioPlaylist* m_pAudioPlaylist = nullptr;
	FlashBehavior* m_pFlash = nullptr;

private:
	// The path of the model the body shows: the renderer's "File", or the shown model's path (an animator's frame).
	std::string ShownModelPath() const;
};
