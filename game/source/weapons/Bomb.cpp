/*
 * Carries the bomb from set-up to blast: Initialize gathers its components, Start launches it, and
 * afterwards a voxel contact or the fuse in Tick leads to Explode. Both routes share m_bExploded,
 * so whichever comes first wins.
 */
#include "weapons/Bomb.h"

#include "level/LevelComponents.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/physics/Voxel.h"
#include "core/ecs/systems/render/VoxRenderer.h"

Bomb::Bomb(World* pWorld) : Entity(pWorld)
{
	SetName("Bomb");
}

void Bomb::Initialize()
{
	PhysicsBody* pBody = TakeOrAdd<PhysicsBody>(*this);
	// A body linked beforehand stays the one that is launched.
	if (!m_pBody)
		m_pBody = pBody;
	if (pBody)
		pBody->m_bGravityEnabled = true;
	BoxCollider* pBox = TakeTriggerBox(*this);
	VoxRenderer* pRenderer = TakeOrAdd<VoxRenderer>(*this);
	if (pRenderer)
		pRenderer->SetFile(MODEL);
	FitBoxToShownFrame(pBox, pRenderer);
	// Voxel contacts reach a collider only without "Continuous Voxel Collision": the bomb needs them to go off.
	if (pBox)
		pBox->m_bContinuousVoxelCollision = false;
}

void Bomb::Start()
{
	Entity::Start();
	if (m_pOwner && m_pBody)
	{
		const Transform* pOwner = m_pOwner->GetTransform();
		// The sum is not normalised: for perpendicular unit axes its length is about 1.41, so a
		// launch force of 100 pushes with about 141.
		m_pBody->AddForce((pOwner->m_Forward + pOwner->m_Up) * m_fLaunchForce);
	}
}

void Bomb::OnVoxelCollision(Voxel** ppVoxels, unsigned uiCount, bool& bHandled)
{
	// Marked as handled even if no active voxel is found and the bomb does not go off.
	bHandled = true;
	for (unsigned i = 0; ppVoxels && i < uiCount; ++i)
	{
		if (ppVoxels[i] && ppVoxels[i]->m_bActive)
		{
			Explode();
			return;
		}
	}
}

void Bomb::Tick(float fDeltaTime)
{
	Entity::Tick(fDeltaTime);
	if (m_bExploded || !IsEnabled(true))
		return;
	m_fFuseTimer += m_pWorld ? m_pWorld->GetDeltaTime() : fDeltaTime;
	if (m_fFuseTimer > m_fFuse)
		Explode();
}

void Bomb::Explode()
{
	if (m_bExploded || IsDestroyed())
		return;
	// Set before the blast, so a contact reported during CreateExplosion would return at the check
	// above.
	m_bExploded = true;
	if (m_pWorld)
		m_pWorld->CreateExplosion(GetTransform()->GetPosition(), m_fExplosionRadius, m_fExplosionForce,
			m_fExplosionForce);
	Destroy();
}
