#include "core/ecs/systems/particles/CollisionModule.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/particles/ParticleData.h"
#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include <cmath>

void CollisionModule::Update(float, ParticleData& data)
{
	const World* pWorld = m_pSystem->GetOwner()->GetWorld();
	const PhysicsSystem* pPhysics = pWorld ? pWorld->m_pPhysicsSystem : nullptr;
	if (!pPhysics)
		return;
	const VoxelGrid& grid = pPhysics->m_VoxelGrid;
	const glm::vec3 origin = grid.m_vOrigin;
	const float fInvVoxelSize = grid.m_fInvVoxelSize;

	for (uint32_t i = 0; i < data.m_uiAliveCount; ++i)
	{
		glm::vec3& position = data.m_pPositions[i];
		glm::vec3 cell = glm::floor((position - origin) * fInvVoxelSize);
		if (position.y < 1.0f)
			position.y = 1.0f;
		if (cell.y < 0.0f)
			cell.y = 0.0f;
		glm::vec3& lastCell = data.m_pLastCells[i];
		if (cell == lastCell)
			continue;

		const Voxel* pVoxel = grid.Contains(cell)
			? grid.GetVoxel(static_cast<uint32_t>(cell.x), static_cast<uint32_t>(cell.y), static_cast<uint32_t>(cell.z))
			: nullptr;
		if (pVoxel && pVoxel->m_bActive)
		{
			glm::vec3 normal(0.0f, 1.0f, 0.0f);
			if (cell.y > 0.0f)
			{
				const glm::vec3 back = lastCell - cell;
				const float fDistanceSquared = glm::dot(back, back);
				normal = back / std::sqrt(fDistanceSquared);
				if (fDistanceSquared > 1.0f)
					normal = glm::vec3(0.0f, std::round(normal.y), 0.0f);
			}
			glm::vec3& velocity = data.m_pVelocities[i];
			const float fApproach = glm::dot(velocity, normal);
			if (fApproach < 0.0f)
			{
				// The tangential part t halves: t * 0.5 is the unit tangent times |t| times 0.5, and stays 0
				// for a head-on hit instead of dividing by a zero length.
				const glm::vec3 tangent = velocity - normal * fApproach;
				velocity -= normal * fApproach * 1.5f;
				velocity -= tangent * 0.5f;
			}
		}
		lastCell = cell;
	}
}
