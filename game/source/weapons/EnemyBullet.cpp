/*
 * Moves a shot in a straight line until a player, an active voxel or its lifetime ends it. Start
 * fills in what was left unset and fits a trigger box to the model. FixedTick then moves it and
 * counts the lifetime down, while the two collision callbacks deal the damage or the blast and
 * destroy it.
 */
#include "weapons/EnemyBullet.h"

#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/Voxel.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/resources/ResourceManager.h"
#include "humanoids/Humanoid.h"
#include "humanoids/enemies/PlayerLookup.h"

#include <cmath>

EnemyBullet::EnemyBullet(World* pWorld) : Entity(pWorld)
{
	SetName("Enemy Bullet");
}

void EnemyBullet::Start()
{
	Entity::Start();
	// A zero vector means that no direction was given.
	if (m_vDirection == glm::vec3(0.0f))
		m_vDirection = GetTransform()->m_Forward;
	BoxCollider* pCollider = GetComponent<BoxCollider>();
	if (!pCollider)
		pCollider = AddComponent<BoxCollider>();
	if (pCollider)
		pCollider->m_bTrigger = true;
	VoxRenderer* pRenderer = GetComponent<VoxRenderer>();
	if (!pRenderer)
		pRenderer = AddComponent<VoxRenderer>();
	Application* pApplication = GetWorld() ? GetWorld()->GetApplication() : nullptr;
	if (pRenderer && !m_sBulletModel.empty() && pApplication)
		if (VoxModel* pModel = pApplication->GetResourceManager().GetVoxModel(m_sBulletModel))
			pRenderer->SetModel(pModel);
	// Comes after the model is set, since the box takes its size from the shown frame.
	if (pCollider)
		pCollider->FitToFrame(pRenderer ? pRenderer->GetFrame() : nullptr);
	SetDestructible(true);
}

void EnemyBullet::FixedTick(const GameTimer& timer)
{
	if (!IsEnabled(true))
		return;
	const float fSeconds = static_cast<float>(timer.GetElapsedSeconds());
	// At the default speed of 200 and lifetime of 4 seconds a shot covers about 800 units.
	GetTransform()->Translate(m_vDirection * m_fSpeed * fSeconds);
	m_fLifeTime -= fSeconds;
	if (m_fLifeTime <= 0.0f)
		Destroy();
}

void EnemyBullet::OnCollisionEnter(Collider* pOther, const Manifold& manifold)
{
	Entity* pEntity = pOther ? pOther->GetOwner() : nullptr;
	// A shot already destroyed ignores further contacts, so it cannot hurt twice.
	if (!pEntity || !pEntity->HasTag("Player") || IsDestroyed())
		return;
	if (IsPlayer(*pEntity))
		if (Humanoid* pPlayer = dynamic_cast<Humanoid*>(pEntity))
		{
			const glm::vec3 d = pPlayer->GetTransform()->GetPosition() - GetTransform()->GetPosition();
			const float fLength = glm::length(d);
			glm::vec3 direction = fLength > 0.0f && std::isfinite(fLength) ? d / fLength : glm::vec3(0.0f);
			pPlayer->TakeDamage(m_fDamage, direction, 1.0f);
		}
	// Reached for whatever carries the Player tag, even when no damage was dealt.
	Destroy();
}

void EnemyBullet::OnVoxelCollision(Voxel** ppVoxels, unsigned uiCount, bool& bHandled)
{
	// Set before the early return, so contacts count as handled even for a destroyed shot.
	bHandled = true;
	if (IsDestroyed() || !ppVoxels)
		return;
	for (unsigned i = 0; i < uiCount; ++i)
	{
		// The first active voxel sets off one blast and ends the search, however many were
		// touched.
		if (ppVoxels[i] && ppVoxels[i]->m_bActive)
		{
			if (GetWorld())
				GetWorld()->CreateExplosion(GetTransform()->GetPosition(), m_fExplosionRange, 50.0f, 50.0f);
			Destroy();
			return;
		}
	}
}
