// The disc's hits: what its trigger collider does to what it touches.
#include "weapons/Bullet.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/Manifold.h"
#include "general/CameraMultiplayer.h"

#include <algorithm>

void Bullet::OnCollisionEnter(Collider* pOther, const Manifold& manifold)
{
	if (m_bDecaying || m_fCurrentSpeed < m_fSpeedThreshold || !pOther)
		return;
	Entity* pEntity = pOther->GetOwner();
	if (!pEntity || pEntity->HasTag("Player") || pOther->m_bTrigger)
		return;
	// A solid prop that does not break turns the disc away from its face.
	if (!pEntity->IsDestructible())
		m_vForward = m_vForward - 2.0f * glm::dot(m_vForward, manifold.m_vNormal) * manifold.m_vNormal;
}

void Bullet::OnVoxelCollision(Voxel** ppVoxels, unsigned uiCount, bool& bHandled)
{
	if (m_bDecaying)
		return;
	bHandled = true;
}

void Bullet::AddCameraShake()
{
	for (CameraMultiplayer* pCamera : m_pWorld->FindEntitiesOfType<CameraMultiplayer>())
		pCamera->m_fCameraShake = std::min(pCamera->m_fCameraShake + m_fCameraShake, m_fMaxCameraShake);
}
