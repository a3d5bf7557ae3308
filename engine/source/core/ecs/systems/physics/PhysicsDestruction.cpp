// Explosions, the integrity job's islands and debris: the parts of the physics step that break and rebuild cells.
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/IntegrityJob.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/physics/RenderGridLink.h"
#include "core/platform/rendering/GpuRecords.h"
#include "optick/Profiler.h"

#include <glm/gtc/random.hpp>

#include <algorithm>
#include <cmath>

namespace
{
// Square of 100 cells, so the drift test needs no root.
constexpr float kRegridDistanceSquared = 10000.0f;
constexpr float kBounceSpeed = 1.0f;
}

// A linked render grid is the source of the colour; without one the voxel's own colour is used.
uint32_t PhysicsSystem::ReadRenderCell(uint32_t x, uint32_t y, uint32_t z, const Voxel& voxel) const
{
	return m_pRenderGrid ? m_pRenderGrid->GetCell(x, y, z) : voxel.m_uiColor;
}

void PhysicsSystem::WriteRenderCell(uint32_t x, uint32_t y, uint32_t z, uint32_t uiValue)
{
	if (m_pRenderGrid)
		m_pRenderGrid->SetCell(x, y, z, uiValue);
}

// Empties the destructible solid cells in a ball around the position, throws out debris for some
// of them and sends the cells above to the integrity job as one message.
void PhysicsSystem::CreateExplosion(const glm::vec3& position, float fRadius, float fMinForce, float fMaxForce)
{
	TES_PROFILE_EVENT("Physics");
	// The centre is the cell of the position even past the border, so a blast just outside still reaches
	// the cells within its radius and never acts around a stand-in centre.
	const glm::vec3 centre = glm::round(m_VoxelGrid.WorldToVoxel(position, true));
	// The negated radius test also rejects NaN.
	if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z) || !(fRadius > 0.0f))
		return;
	// No blast reaches further than the grid's diagonal; this keeps the box and the whole-number radius sane.
	const glm::vec3 gridSize(m_VoxelGrid.m_Size);
	const float fLimit = glm::length(gridSize) + 1.0f;
	// A radius of 0.4 rounds to 0 and does nothing.
	const float fRounded = std::round(std::min(fRadius, fLimit));
	const int r = static_cast<int>(fRounded);
	if (r <= 0)
		return;
	const glm::vec3 boxStart = centre - glm::vec3(static_cast<float>(r));
	const glm::vec3 boxEnd = centre + glm::vec3(static_cast<float>(r));
	// Returning here also keeps the int casts below in range, since a far-off centre might not fit
	// an int.
	if (boxStart.x > gridSize.x || boxStart.y > gridSize.y || boxStart.z > gridSize.z || boxEnd.x < 0.0f || boxEnd.y < 0.0f ||
	    boxEnd.z < 0.0f)
		return;

	// Only the part of the box c - r .. c + r - 1 inside the grid holds cells; walk it x fastest, then y, then z.
	const glm::ivec3 lo = glm::ivec3(glm::max(boxStart, glm::vec3(0.0f)));
	const glm::ivec3 hi = glm::ivec3(glm::min(boxEnd, gridSize));
	const float fRadiusSquared = static_cast<float>(r) * static_cast<float>(r);
	std::vector<IntegrityPosition> positions;
	uint32_t uiDestroyed = 0;
	uint64_t uiLastOwner = 0;
	Entity* pLastOwner = nullptr;
	for (int z = lo.z; z < hi.z; ++z)
	{
		// Starting at 1 spares the bottom layer from every blast.
		for (int y = std::max(lo.y, 1); y < hi.y; ++y)
		{
			for (int x = lo.x; x < hi.x; ++x)
			{
				const glm::vec3 q(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
				const glm::vec3 offset = q - centre;
				// With r 2, an offset of -2 on one axis gives 4, which is not above 4, so that
				// cell goes; +2 lies past the half-open box and stays.
				if (glm::dot(offset, offset) > fRadiusSquared)
					continue;
				Voxel* pVoxel = m_VoxelGrid.GetVoxel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z));
				if (!pVoxel || !pVoxel->m_bActive)
					continue;
				if (pVoxel->m_uiOwnerID != 0 && m_pWorld)
				{
					// Remembers the last owner, so a run of cells with the same owner costs one
					// lookup. A failed lookup is remembered too, and such cells are destroyed.
					if (pVoxel->m_uiOwnerID != uiLastOwner)
					{
						uiLastOwner = pVoxel->m_uiOwnerID;
						pLastOwner = m_pWorld->FindEntity(uiLastOwner);
					}
					if (pLastOwner && !pLastOwner->IsDestructible())
						continue;
				}

				const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y), uz = static_cast<uint32_t>(z);
				// Must be read before the cell is cleared below, or the debris would lose its
				// colour.
				const uint32_t uiColor = ReadRenderCell(ux, uy, uz, *pVoxel);
				// Every fourth destroyed cell throws debris: 10 cells ask for particles at counts
				// 0, 4 and 8. When the pool is exhausted the cell still goes, just without debris.
				DebrisParticle* pParticle = (uiDestroyed % 4 == 0) ? m_DebrisPool.Allocate() : nullptr;
				++uiDestroyed;
				pVoxel->m_pDebris = nullptr;
				if (pParticle)
				{
					pParticle->m_vGridPosition = q;
					pParticle->m_vPosition = m_VoxelGrid.VoxelToWorld(q);
					pParticle->m_bSettles = true;
					const float fLength = glm::length(offset);
					// The centre cell has no outward direction, so its particle starts at rest and
					// simply falls.
					const glm::vec3 direction = fLength > 0.0f ? offset / fLength : glm::vec3(0.0f);
					pParticle->m_vVelocity = direction * glm::linearRand(fMinForce, fMaxForce);
					pParticle->m_uiColor = uiColor;
					pVoxel->m_pDebris = pParticle;
				}
				pVoxel->SetActive(false);
				m_VoxelGrid.SetColor(ux, uy, uz, 0);
				WriteRenderCell(ux, uy, uz, 0);
				// The nine cells one layer up may have rested on this one, so each becomes a
				// start. At x 0 the cast wraps -1 to 65535, which the fill reads as missing.
				for (int a = -1; a <= 1; ++a)
				{
					for (int b = -1; b <= 1; ++b)
						positions.push_back(IntegrityPosition{static_cast<uint16_t>(z + b), static_cast<uint16_t>(y + 1),
						                                      static_cast<uint16_t>(x + a), 0});
				}
			}
		}
	}
	// Sent after the loop, so the job gets these starts only once the whole blast is in the grid.
	if (!positions.empty() && m_pIntegrityJob)
		m_pIntegrityJob->m_InputQueue.enqueue(std::move(positions));
}

// Drains the islands the job has found and turns their cells into falling debris. Unlike a blast,
// every cell asks for a particle, and Allocate leaves it at rest, so the piece drops straight
// down.
void PhysicsSystem::SyncIntegrityJob()
{
	TES_PROFILE_EVENT("Physics");
	if (!m_pIntegrityJob)
		return;
	std::vector<IntegrityPosition> island;
	while (m_pIntegrityJob->m_OutputQueue.try_dequeue(island))
	{
		for (const IntegrityPosition& position : island)
		{
			Voxel* pVoxel = m_VoxelGrid.GetVoxel(position.x, position.y, position.z);
			if (!pVoxel || !pVoxel->m_bActive)
				continue;
			const glm::vec3 cell(position.x, position.y, position.z);
			pVoxel->m_pDebris = nullptr;
			if (DebrisParticle* pParticle = m_DebrisPool.Allocate())
			{
				pParticle->m_bSettles = true;
				pParticle->m_vGridPosition = cell;
				pParticle->m_vPosition = m_VoxelGrid.VoxelToWorld(cell);
				pParticle->m_uiColor = pVoxel->m_uiColor;
				pVoxel->m_pDebris = pParticle;
			}
			pVoxel->m_uiColor = 0;
			WriteRenderCell(position.x, position.y, position.z, 0);
			pVoxel->SetActive(false);
		}
	}
}

// Steps the live particles oldest first: age, move, then compare cells. In the same cell nothing
// more happens, an empty cell takes over the link, a solid one makes the particle bounce or land,
// and a missing one frees it. Once the particle count reaches the capacity, the remaining
// particles are not stepped in this call.
void PhysicsSystem::SimulateParticles(float fDeltaTime)
{
	TES_PROFILE_EVENT("Physics");
	const VoxelGrid& grid = m_VoxelGrid;
	auto cellOf = [&grid](const glm::vec3& position) { return glm::floor((position - grid.m_vOrigin) * grid.m_fInvVoxelSize); };
	auto unlinkFrom = [&grid](const glm::vec3& cell, DebrisParticle* pParticle) {
		if (!grid.Contains(cell))
			return;
		Voxel* pVoxel = grid.GetVoxel(static_cast<uint32_t>(cell.x), static_cast<uint32_t>(cell.y), static_cast<uint32_t>(cell.z));
		if (pVoxel && !pVoxel->m_bActive && (pVoxel->m_pDebris == pParticle || pVoxel->m_pDebris == nullptr))
			pVoxel->m_pDebris = nullptr;
	};
	auto voxelAt = [&grid](const glm::vec3& cell) -> Voxel* {
		if (!grid.Contains(cell))
			return nullptr;
		return grid.GetVoxel(static_cast<uint32_t>(cell.x), static_cast<uint32_t>(cell.y), static_cast<uint32_t>(cell.z));
	};

	// Writes the particle's record at the index it took when the step of that particle ends, on every path
	// (a freed particle keeps its last position and colour).
	struct RecordOnExit
	{
		GPUParticle* m_pRecord;
		const DebrisParticle* m_pParticle;
		~RecordOnExit()
		{
			if (m_pRecord)
				*m_pRecord = GPUParticle{m_pParticle->m_vPosition, m_pParticle->m_uiColor};
		}
	};
	const uint32_t uiCapacity = GetParticleCapacity();
	GPUParticle* pRecords = GetParticleRecords();

	DebrisParticle* pNext = nullptr;
	for (DebrisParticle* pParticle = m_DebrisPool.m_pLiveHead; pParticle && m_uiParticleCount < uiCapacity; pParticle = pNext)
	{
		// Saved first because Free clears m_pNext.
		pNext = pParticle->m_pNext;
		const RecordOnExit record{pRecords ? pRecords + m_uiParticleCount : nullptr, pParticle};
		++m_uiParticleCount;

		// Only positive lifetimes count down, so -1 and also 0 mean no limit.
		if (pParticle->m_fLifeTime > 0.0f)
		{
			pParticle->m_fLifeTime -= fDeltaTime;
			if (pParticle->m_fLifeTime <= 0.0f)
			{
				m_DebrisPool.Free(pParticle, grid);
				continue;
			}
		}

		const glm::vec3 current = cellOf(pParticle->m_vPosition);
		const glm::vec3 drift = pParticle->m_vGridPosition - current;
		if (glm::dot(drift, drift) > kRegridDistanceSquared)
			pParticle->m_vGridPosition = current;

		// Velocity changes before position, so from rest a step of 0.1 s gives -3.981 on y and a
		// drop of 0.3981.
		pParticle->m_vVelocity += g_vParticleGravity * fDeltaTime;
		pParticle->m_vPosition += pParticle->m_vVelocity * fDeltaTime;

		glm::vec3 next = cellOf(pParticle->m_vPosition);
		// A particle that falls below the grid is tested against layer 0 instead of being lost.
		next.y = std::max(next.y, 0.0f);
		if (next == pParticle->m_vGridPosition)
			continue;

		Voxel* pNextVoxel = voxelAt(next);
		if (!pNextVoxel)
		{
			// Left the grid (or a cell no chunk holds).
			m_DebrisPool.Free(pParticle, grid);
			continue;
		}
		if (!pNextVoxel->m_bActive)
		{
			unlinkFrom(pParticle->m_vGridPosition, pParticle);
			pParticle->m_vGridPosition = next;
			// This may replace another particle's link, which is why unlinking first checks whose
			// link the cell holds.
			pNextVoxel->m_pDebris = pParticle;
			continue;
		}

		// Points from the hit cell back to the last one: falling from y 3 to y 2 in the same
		// column gives 0, 1, 0, which lands instead of bouncing.
		const glm::vec3 toOld = pParticle->m_vGridPosition - next;
		const float fToOld = glm::length(toOld);
		const glm::vec3 normal = fToOld > 0.0f ? toOld / fToOld : glm::vec3(0.0f);
		if (glm::length(pParticle->m_vVelocity) >= kBounceSpeed && normal != glm::vec3(0.0f, 1.0f, 0.0f) &&
		    pParticle->m_vGridPosition.y >= 0.0f)
		{
			const float fApproach = glm::dot(pParticle->m_vVelocity, normal);
			// The factor 1.5 cancels the approach and returns half of it: speed 10 into a wall
			// comes back at 5. m_vGridPosition stays at the last empty cell.
			if (fApproach < 0.0f)
				pParticle->m_vVelocity -= normal * fApproach * 1.5f;
			continue;
		}

		// Land: settle into the cell above the one hit, or the first free neighbour around it.
		Voxel* pOld = voxelAt(pParticle->m_vGridPosition);
		// If the last cell has become solid or links another particle, this one is freed without
		// settling.
		if (pOld && !pOld->m_bActive && (pOld->m_pDebris == pParticle || pOld->m_pDebris == nullptr))
		{
			// Cleared here because the particle may settle into this very cell, and Free leaves
			// active cells alone.
			pOld->m_pDebris = nullptr;
			if (pParticle->m_bSettles)
			{
				glm::vec3 target(next.x, next.y + 1.0f, next.z);
				Voxel* pTarget = voxelAt(target);
				if (pTarget && pTarget->m_bActive)
				{
					pTarget = nullptr;
					// Searches the layer of the hit cell and the one above, but not layer 0: a hit
					// at y 4 tries 4 and 5, a hit at y 0 tries 1 and 2.
					const float fLayer0 = next.y == 0.0f ? 1.0f : next.y;
					for (int iLayer = 0; iLayer < 2 && !pTarget; ++iLayer)
					{
						for (int dx = -1; dx <= 1 && !pTarget; ++dx)
						{
							for (int dz = -1; dz <= 1 && !pTarget; ++dz)
							{
								if (dx == 0 && dz == 0)
									continue;
								const glm::vec3 candidate(next.x + dx, fLayer0 + iLayer, next.z + dz);
								Voxel* pCandidate = voxelAt(candidate);
								if (pCandidate && !pCandidate->m_bActive)
								{
									pTarget = pCandidate;
									target = candidate;
								}
							}
						}
					}
				}
				if (pTarget)
				{
					// Settled debris belongs to nobody, so a later blast clears it without asking
					// an owner.
					pTarget->m_uiOwnerID = 0;
					pTarget->m_uiColor = pParticle->m_uiColor;
					pTarget->SetActive(true);
					WriteRenderCell(static_cast<uint32_t>(target.x), static_cast<uint32_t>(target.y), static_cast<uint32_t>(target.z),
					                pParticle->m_uiColor);
				}
			}
		}
		// Reached whether or not a cell was found, so landing ends the particle either way.
		m_DebrisPool.Free(pParticle, grid);
	}
}
