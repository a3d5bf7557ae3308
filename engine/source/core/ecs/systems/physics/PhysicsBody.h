#pragma once
// PhysicsBody: velocity, mass and gravity of a moving entity; requires a BoxCollider on the entity.
//
// Contract:
// - The entity's BoxCollider is cached on Initialize and OnEnable and forgotten on OnDisable; the bounds clamp
//   and the step-up pass use it, and a body without one skips both.
// - SetMass ignores values not above 0. AddForce is an impulse: velocity += force * inverse mass at once.
// - Inverse mass 0 is immovable. Main thread only.
#include "core/ecs/ComponentPool.h"
#include "core/ecs/Component.h"

#include <glm/glm.hpp>

#include <cstdint>

class BoxCollider;

class PhysicsBody : public Component
{
	RTTR_ENABLE(Component)
public:
	TES_POOLED_COMPONENT(PhysicsBody)

	explicit PhysicsBody(Entity* pOwner);

	void Initialize() override;
	void OnEnable() override;
	void OnDisable() override;

	void SetMass(float fMass);
	float GetMass() const { return m_fMass; }
	void AddForce(const glm::vec3& force) { m_Velocity += force * m_fInverseMass; }

	BoxCollider* m_pCollider = nullptr;
	glm::vec3 m_Velocity{0.0f};
	glm::vec3 m_vForce{0.0f};
	float m_fMass = 1.0f;
	float m_fInverseMass = 1.0f;
	uint32_t m_uiStepHeight = 0;
	bool m_bGrounded = false;
	bool m_bGravityEnabled = true;
};
