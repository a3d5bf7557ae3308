// The disc's hits: what its trigger collider does to what it touches. Enemies take its damage and feed the combo,
// gauntlet portals take the gauntlet damage, solid props that do not break turn it away, destructible ones let it
// through with an explosion sound, and voxels it flies into are blasted.
#include "weapons/Bullet.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/Manifold.h"
#include "core/ecs/systems/physics/Voxel.h"
#include "general/CameraMultiplayer.h"
#include "general/managers/GameManager.h"
#include "humanoids/Humanoid.h"
#include "spawners/Spawner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
// The unit vector from a to b; zero when the two coincide (no direction rather than a NaN one).
glm::vec3 Direction(const glm::vec3& a, const glm::vec3& b)
{
	const glm::vec3 d = b - a;
	const float fLength = glm::length(d);
	return fLength > 0.0f && std::isfinite(fLength) ? d / fLength : glm::vec3(0.0f);
}
} // namespace

void Bullet::OnCollisionEnter(Collider* pOther, const Manifold& manifold)
{
	if (m_bDecaying || m_fCurrentSpeed < m_fSpeedThreshold || !pOther)
		return;
	Entity* pEntity = pOther->GetOwner();
	if (!pEntity)
		return;

	if (pEntity->HasTag("Enemy"))
	{
		if (Humanoid* pEnemy = dynamic_cast<Humanoid*>(pEntity))
		{
			const glm::vec3 u = Direction(GetTransform()->GetPosition(), pEnemy->GetTransform()->GetPosition());
			pEnemy->m_vHitDirection = -u;
			pEnemy->TakeDamage(m_fDamage, u, 1.0f);
		}
		if (GameManager* pGameManager = m_pGameManager)
		{
			pGameManager->AddCombo(pGameManager->m_iHittingEnemyBonus);
			pGameManager->AddComboPoints(pGameManager->m_iHittingEnemyBonus);
		}
		AddCameraShake();
		PlayHitSound("Content/SFX/DiscHitEnemy.ogg");
		return;
	}
	if (pEntity->HasTag("Portal"))
	{
		Spawner* pSpawner = pEntity->GetComponentAll<Spawner>();
		if (!pSpawner)
			return;
		AddCameraShake();
		pSpawner->TakeDamage(m_fDamage);
		return;
	}
	if (pEntity->HasTag("Player") || pOther->m_bTrigger)
		return;
	// A solid prop that does not break turns the disc away from its face; a destructible one lets it through.
	if (!pEntity->IsDestructible())
	{
		m_vForward = m_vForward - 2.0f * glm::dot(m_vForward, manifold.m_vNormal) * manifold.m_vNormal;
		PlayHitSound("Content/SFX/DiscHitProp.ogg");
	}
	else
		PlayHitSound("Content/SFX/Explosion" + std::to_string(1 + std::rand() % 3) + ".ogg");
}

void Bullet::OnVoxelCollision(Voxel** ppVoxels, unsigned uiCount, bool& bHandled)
{
	if (m_bDecaying)
		return;
	const Voxel* pHit = nullptr;
	for (unsigned i = 0; ppVoxels && i < uiCount && !pHit; ++i)
	{
		if (ppVoxels[i] && ppVoxels[i]->m_bActive)
			pHit = ppVoxels[i];
	}
	if (pHit)
	{
		GameManager* pGameManager = m_pGameManager;
		if (pHit->m_uiOwnerID != m_uiLastVoxelOwnerID && pGameManager)
		{
			pGameManager->AddCombo(pGameManager->m_iHittingGeometryBonus);
			pGameManager->AddComboPoints(pGameManager->m_iHittingGeometryBonus);
		}
		m_uiLastVoxelOwnerID = pHit->m_uiOwnerID;
		// The game manager's two values bound the debris' force.
		const float fMinForce = pGameManager ? pGameManager->m_fMinVoxelExplosionRange : 0.0f;
		const float fMaxForce = pGameManager ? pGameManager->m_fMaxVoxelExplosionRange : 0.0f;
		if (World* pWorld = GetWorld())
			pWorld->CreateExplosion(GetTransform()->GetPosition(), m_fExplosionRange, fMinForce, fMaxForce);
		if (m_fCurrentSpeed > m_fSpeedThreshold)
			AddCameraShake();
	}
	bHandled = true;
}

void Bullet::PlayHitSound(const std::string& sFile)
{
	if (!m_pAudioSource)
		return;
	m_pAudioSource->SetFile(sFile);
	m_pAudioSource->Play();
}

void Bullet::AddCameraShake()
{
	for (CameraMultiplayer* pCamera : m_pWorld->FindEntitiesOfType<CameraMultiplayer>())
		pCamera->m_fCameraShake = std::min(pCamera->m_fCameraShake + m_fCameraShake, m_fMaxCameraShake);
}
