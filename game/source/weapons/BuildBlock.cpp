/*
 * Turns the disc into a lobbed block by letting the Bullet start run first and then overriding its
 * model, speeds and damage. With an owner and a body, one push launches it and the disc's own
 * speed drops to 0, which keeps the inherited flight step from writing positions over the physics.
 * Collisions then either go to the disc's hit code with a borrowed speed or freeze the block in
 * place.
 */
#include "weapons/BuildBlock.h"

#include "level/LevelComponents.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/render/VoxRenderer.h"

#include <glm/glm.hpp>

BuildBlock::BuildBlock(World* pWorld) : Bullet(pWorld)
{
	SetName("BuildBlock");
}

void BuildBlock::Initialize()
{
	Bullet::Initialize();
	TakeOrAdd<PhysicsBody>(*this);
	TakeOrAdd<BoxCollider>(*this);
	TakeOrAdd<VoxRenderer>(*this);
}

void BuildBlock::Start()
{
	// Must come first: it finds the renderer and collider used below and sets the speeds that are
	// overwritten here.
	Bullet::Start();
	if (!m_pBody)
		m_pBody = GetComponent<PhysicsBody>();
	if (m_pRenderer)
		m_pRenderer->SetFile(MODEL);
	if (m_pBody)
		m_pBody->m_bGravityEnabled = true;
	if (m_pCollider)
	{
		// The disc's start fitted the box to the disc model, so it is fitted again now that the
		// block model is set.
		FitBoxToShownFrame(m_pCollider, m_pRenderer);
		m_pCollider->m_bTrigger = true;
	}
	m_bBuildBlock = true;
	m_fCurrentSpeed = 100.0f;
	m_fMaxSpeed = 100.0f;
	m_fDamage = 3.0f;
	if (m_pOwner && m_pBody)
	{
		const Transform* pOwner = m_pOwner->GetTransform();
		// With forward (0,0,1) and up (0,1,0) the push is (0,50,100).
		m_pBody->AddForce((pOwner->m_Forward + 0.5f * pOwner->m_Up) * LAUNCH_FORCE);
		// Physics alone moves a launched block: the disc's own flight stands still.
		m_fCurrentSpeed = 0.0f;
		m_bLaunched = true;
	}
}

void BuildBlock::OnCollisionEnter(Collider* pOther, const Manifold& manifold)
{
	Entity* pEntity = pOther ? pOther->GetOwner() : nullptr;
	if (!pEntity)
		return;
	const std::string sName = pEntity->GetName();
	if (sName == "SpawnedEnemy")
	{
		if (!m_bLaunched)
		{
			Bullet::OnCollisionEnter(pOther, manifold);
			return;
		}
		// A launched block hits with the speed physics gives it, so the disc's speed threshold applies to that.
		const float fFlightSpeed = m_fCurrentSpeed;
		// A stuck block counts as speed 0, so any positive threshold makes the disc's hit code
		// return early.
		m_fCurrentSpeed = m_pBody && !m_bStuck ? glm::length(m_pBody->m_Velocity) : 0.0f;
		Bullet::OnCollisionEnter(pOther, manifold);
		m_fCurrentSpeed = fFlightSpeed;
	}
	else if (sName == "Entity3")
		StickFast();
}

void BuildBlock::StickFast()
{
	if (!m_pBody)
		return;
	SetStatic(true);
	m_pBody->m_Velocity = glm::vec3(0.0f);
	m_pBody->m_bGravityEnabled = false;
	m_bStuck = true;
}
