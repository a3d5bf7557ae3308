/*
 * Keeps debris particles on two lists threaded through one vector: a free list used as a stack and
 * a doubly linked live list. Allocate moves a particle from the first to the second, and Free
 * clears its grid link and moves it back.
 */
#include "core/ecs/systems/physics/DebrisParticle.h"

#include "core/ecs/systems/physics/VoxelGrid.h"

#include <algorithm>
#include <cassert>

const glm::vec3 g_vGravity(0.0f, -294.3f, 0.0f);
const glm::vec3 g_vParticleGravity(0.0f, -39.81f, 0.0f);

// A capacity of 0 becomes 1, so element 0 exists for the free head.
DebrisParticlePool::DebrisParticlePool(uint32_t uiCapacity) : m_Particles(std::max(uiCapacity, 1u))
{
	// With 3 particles this links 0 to 1 and 1 to 2; the last keeps its null link, which ends the
	// list.
	for (size_t i = 0; i + 1 < m_Particles.size(); ++i)
		m_Particles[i].m_pNextFree = &m_Particles[i + 1];
	m_pFreeHead = &m_Particles[0];
}

DebrisParticle* DebrisParticlePool::Allocate()
{
	DebrisParticle* pParticle = m_pFreeHead;
	if (!pParticle)
		return nullptr;
	m_pFreeHead = pParticle->m_pNextFree;
	pParticle->m_pNextFree = nullptr;
	pParticle->m_vVelocity = glm::vec3(0.0f);
	pParticle->m_vPosition = glm::vec3(0.0f);
	pParticle->m_vGridPosition = glm::vec3(0.0f);
	pParticle->m_uiColor = 0;
	pParticle->m_bSettles = true;
	pParticle->m_fLifeTime = -1.0f;
	pParticle->m_bLive = true;
	pParticle->m_pNext = nullptr;
	pParticle->m_pPrev = m_pLiveTail;
	if (m_pLiveTail)
		m_pLiveTail->m_pNext = pParticle;
	else
		m_pLiveHead = pParticle;
	m_pLiveTail = pParticle;
	++m_uiLiveCount;
	return pParticle;
}

void DebrisParticlePool::Free(DebrisParticle* pParticle, const VoxelGrid& grid)
{
	assert(pParticle && pParticle->m_bLive && "freeing a debris particle that is not live");
	const glm::vec3& cell = pParticle->m_vGridPosition;
	// The range check comes first because casting a negative float to uint32_t is undefined.
	if (grid.Contains(cell))
	{
		Voxel* pVoxel = grid.GetVoxel(static_cast<uint32_t>(cell.x), static_cast<uint32_t>(cell.y), static_cast<uint32_t>(cell.z));
		if (pVoxel && !pVoxel->m_bActive && (pVoxel->m_pDebris == pParticle || pVoxel->m_pDebris == nullptr))
			pVoxel->m_pDebris = nullptr;
	}
	// m_pNextFree is separate from m_pNext, so the live neighbours are still intact for the
	// unlinking below.
	pParticle->m_pNextFree = m_pFreeHead;
	m_pFreeHead = pParticle;
	if (pParticle->m_pPrev)
		pParticle->m_pPrev->m_pNext = pParticle->m_pNext;
	else
		m_pLiveHead = pParticle->m_pNext;
	if (pParticle->m_pNext)
		pParticle->m_pNext->m_pPrev = pParticle->m_pPrev;
	else
		m_pLiveTail = pParticle->m_pPrev;
	pParticle->m_pPrev = nullptr;
	pParticle->m_pNext = nullptr;
	pParticle->m_bLive = false;
	--m_uiLiveCount;
}
