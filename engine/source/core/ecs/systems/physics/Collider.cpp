#include "core/ecs/systems/physics/Collider.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/resources/VoxModel.h"

void Collider::Initialize()
{
	World* pWorld = m_pOwner ? m_pOwner->GetWorld() : nullptr;
	if (!pWorld || !pWorld->m_pPhysicsSystem)
		return;
	m_vVoxelPosition = pWorld->m_pPhysicsSystem->m_VoxelGrid.WorldToVoxel(m_pOwner->GetTransform()->GetPosition());
}

void Collider::SetVoxelPreciseCollision(bool bVoxelPrecise)
{
	m_bVoxelPreciseCollision = bVoxelPrecise;
	if (!bVoxelPrecise && m_pOwner)
		m_pOwner->SetDestructible(false);
}

void BoxCollider::SetSize(glm::vec3 size)
{
	m_vSize = glm::abs(size);
	m_vHalfSize = m_vSize * 0.5f;
}

void BoxCollider::SetAutoFit(bool bAutoFit)
{
	// Fitting to the entity's voxel renderer's world bounds joins here with the renderer; without one
	// nothing changes.
	(void)bAutoFit;
}

void BoxCollider::FitToFrame(const VoxFrame* pFrame)
{
	if (!pFrame)
		return;
	m_vSize = pFrame->m_Size;
	m_vHalfSize = m_vSize * 0.5f;
}

glm::vec3 BoxCollider::GetMin() const
{
	return m_pOwner->GetTransform()->GetPosition() - m_vHalfSize;
}

glm::vec3 BoxCollider::GetMax() const
{
	return m_pOwner->GetTransform()->GetPosition() + m_vHalfSize;
}
