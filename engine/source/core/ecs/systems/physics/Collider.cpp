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
	// Only turning the flag off clears the owner's destructible flag: a collider read from a file with the flag
	// off (its default) must not undo the entity's own "Destructible" read just before it.
	const bool bTurnedOff = m_bVoxelPreciseCollision && !bVoxelPrecise;
	m_bVoxelPreciseCollision = bVoxelPrecise;
	if (bTurnedOff && m_pOwner)
		m_pOwner->SetDestructible(false);
}

void BoxCollider::SetSize(glm::vec3 size)
{
	m_vSize = glm::abs(size);
	m_vHalfSize = m_vSize * 0.5f;
}

void BoxCollider::SetAutoFit(bool bAutoFit)
{
	if (!bAutoFit)
	{
		m_bAutoFitPending = false;
		return;
	}
	m_bAutoFitPending = !TryAutoFit();
}

bool BoxCollider::TryAutoFit()
{
	AABB bounds;
	if (!m_pOwner || !s_ModelBoundsSource || !s_ModelBoundsSource(*m_pOwner, bounds))
		return false;
	FitToBounds(bounds);
	return true;
}

void BoxCollider::Start()
{
	// Every component activated with this one has been initialized by now, a model renderer included.
	if (m_bAutoFitPending)
		m_bAutoFitPending = !TryAutoFit();
}

void BoxCollider::FitToBounds(const AABB& bounds)
{
	m_vSize = bounds.GetSize();
	m_vHalfSize = m_vSize * 0.5f;
	m_bAutoFitPending = false;
}

void BoxCollider::FitToFrame(const VoxFrame* pFrame)
{
	if (!pFrame)
		return;
	m_vSize = pFrame->m_Size;
	m_vHalfSize = m_vSize * 0.5f;
	m_bAutoFitPending = false;
}

glm::vec3 BoxCollider::GetMin() const
{
	return m_pOwner->GetTransform()->GetPosition() - m_vHalfSize;
}

glm::vec3 BoxCollider::GetMax() const
{
	return m_pOwner->GetTransform()->GetPosition() + m_vHalfSize;
}
