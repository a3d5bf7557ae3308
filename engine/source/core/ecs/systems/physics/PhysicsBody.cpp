/*
 * Keeps the cached BoxCollider in step with the body's enabled state, and the inverse mass in step
 * with the mass.
 */
#include "core/ecs/systems/physics/PhysicsBody.h"

#include "core/ecs/Entity.h"
#include "core/ecs/systems/physics/Collider.h"

#include <rttr/type>

PhysicsBody::PhysicsBody(Entity* pOwner) : Component(pOwner)
{
	m_RequiredComponents.push_back(rttr::type::get<BoxCollider>());
}

void PhysicsBody::Initialize()
{
	m_pCollider = m_pOwner ? m_pOwner->GetComponent<BoxCollider>() : nullptr;
}

void PhysicsBody::OnEnable()
{
	m_pCollider = m_pOwner ? m_pOwner->GetComponent<BoxCollider>() : nullptr;
}

void PhysicsBody::OnDisable()
{
	m_pCollider = nullptr;
}

void PhysicsBody::SetMass(float fMass)
{
	// Written as a negated test so that NaN is rejected too. Mass 4 gives inverse mass 0.25.
	if (!(fMass > 0.0f))
		return;
	m_fMass = fMass;
	m_fInverseMass = 1.0f / fMass;
}
