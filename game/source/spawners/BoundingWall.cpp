/*
 * Sets up an arena wall and ties its particle curtain to the entity's enabled state. Initialize
 * must run first, since OnEnable and OnDisable use the particle system it stores.
 */
#include "spawners/BoundingWall.h"

#include "level/LevelComponents.h"

#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/physics/Collider.h"

void BoundingWall::Initialize()
{
	SetName("BoundingWall " + std::to_string(GetID()));
	m_pCollider = TakeOrAdd<BoxCollider>(*this);
	if (m_pCollider)
		m_pCollider->m_uiLayerMask = 32;
	m_pParticleSystem = TakeOrAdd<ParticleSystem>(*this);
	SetStatic(true);
	m_bPersistent = true;
}

void BoundingWall::OnEnable()
{
	// Acts only on a real change, so a repeated enable does not restart anything; OnDisable
	// mirrors this.
	if (m_bClosed)
		return;
	m_bClosed = true;
	if (m_pParticleSystem)
	{
		m_pParticleSystem->SetEnabled(true);
		m_pParticleSystem->m_bEmitting = true;
	}
}

void BoundingWall::OnDisable()
{
	if (!m_bClosed)
		return;
	m_bClosed = false;
	if (m_pParticleSystem)
	{
		m_pParticleSystem->SetEnabled(false);
		m_pParticleSystem->m_bEmitting = false;
		m_pParticleSystem->m_fElapsedTime = 0.0f;
	}
}
