#include "core/ecs/systems/particles/CollisionModule.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/particles/ParticleData.h"
#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
// Particles whose cell lookups are gathered and prefetched before any is resolved: the grid is far larger than
// the caches, so each lookup of a random cell is a miss, and misses in flight together cost little more than one.
constexpr uint32_t kBatch = 64;

struct CellChange
{
	uint32_t m_uiIndex;
	glm::vec3 m_vCell;
	const Voxel* m_pVoxel;
};

void Bounce(ParticleData& data, const CellChange& change)
{
	glm::vec3& lastCell = data.m_pLastCells[change.m_uiIndex];
	const glm::vec3 cell = change.m_vCell;
	if (change.m_pVoxel && change.m_pVoxel->m_bActive)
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
		glm::vec3& velocity = data.m_pVelocities[change.m_uiIndex];
		const float fApproach = glm::dot(velocity, normal);
		if (fApproach < 0.0f)
		{
			// The tangential part t halves: t * 0.5 is the unit tangent times |t| times 0.5, and stays 0 for a
			// head-on hit instead of dividing by a zero length.
			const glm::vec3 tangent = velocity - normal * fApproach;
			velocity -= normal * fApproach * 1.5f;
			velocity -= tangent * 0.5f;
		}
	}
	lastCell = cell;
}
}

void CollisionModule::Update(float, ParticleData& data)
{
	const World* pWorld = m_pSystem->GetOwner()->GetWorld();
	const PhysicsSystem* pPhysics = pWorld ? pWorld->m_pPhysicsSystem : nullptr;
	if (!pPhysics)
		return;
	const VoxelGrid& grid = pPhysics->m_VoxelGrid;
	const glm::vec3 origin = grid.m_vOrigin;
	const float fInvVoxelSize = grid.m_fInvVoxelSize;

	CellChange changes[kBatch];
	for (uint32_t uiBase = 0; uiBase < data.m_uiAliveCount; uiBase += kBatch)
	{
		const uint32_t uiEnd = std::min(data.m_uiAliveCount, uiBase + kBatch);
		uint32_t uiChanges = 0;
		// Whether a particle changed cells is a coin toss for the branch predictor: record every particle and
		// keep only those that did.
		for (uint32_t i = uiBase; i < uiEnd; ++i)
		{
			glm::vec3& position = data.m_pPositions[i];
			glm::vec3 cell = glm::floor((position - origin) * fInvVoxelSize);
			if (position.y < 1.0f)
				position.y = 1.0f;
			cell.y = std::max(cell.y, 0.0f);
			changes[uiChanges] = CellChange{i, cell, nullptr};
			uiChanges += cell != data.m_pLastCells[i] ? 1u : 0u;
		}
		for (uint32_t j = 0; j < uiChanges; ++j)
		{
			const glm::vec3 cell = changes[j].m_vCell;
			if (!grid.Contains(cell))
				continue;
			const Voxel* pVoxel = grid.GetVoxel(static_cast<uint32_t>(cell.x), static_cast<uint32_t>(cell.y), static_cast<uint32_t>(cell.z));
			if (pVoxel)
				__builtin_prefetch(pVoxel);
			changes[j].m_pVoxel = pVoxel;
		}
		for (uint32_t j = 0; j < uiChanges; ++j)
			Bounce(data, changes[j]);
	}
}
