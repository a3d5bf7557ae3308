#pragma once
// DebrisParticle and DebrisParticlePool: broken terrain in flight, held in one fixed pool.
//
// Contract:
// - The pool's storage is created once at its full size and never resized, so particle addresses stay valid.
//   Every particle starts on the free list in array order; the live list is doubly linked, oldest first.
// - Allocate takes the free head (null when the pool is exhausted), resets it and appends it to the live tail.
// - Free unlinks the particle from the grid cell at its grid position (only when that cell links this particle
//   or nothing), pushes it on the free list and unlinks it from the live list. Freeing a particle that is not
//   live is a programming error (asserted).
// - Main thread only. Constant-time list operations, no heap traffic.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

class VoxelGrid;

// Acceleration of physics bodies and of debris and particle-corpse particles.
extern const glm::vec3 g_vGravity;
extern const glm::vec3 g_vParticleGravity;

struct DebrisParticle
{
	DebrisParticle* m_pPrev = nullptr;
	DebrisParticle* m_pNext = nullptr;
	DebrisParticle* m_pNextFree = nullptr;
	glm::vec3 m_vVelocity{0.0f};
	glm::vec3 m_vPosition{0.0f};
	glm::vec3 m_vGridPosition{0.0f};
	uint32_t m_uiColor = 0;
	bool m_bSettles = true;
	// Seconds left; -1 = no limit (it lives until it lands).
	float m_fLifeTime = -1.0f;
	// True while on the live list (guards double frees).
	bool m_bLive = false;
};

class DebrisParticlePool
{
public:
	explicit DebrisParticlePool(uint32_t uiCapacity);

	DebrisParticlePool(const DebrisParticlePool&) = delete;
	DebrisParticlePool& operator=(const DebrisParticlePool&) = delete;

	DebrisParticle* Allocate();
	void Free(DebrisParticle* pParticle, const VoxelGrid& grid);

	size_t GetCapacity() const { return m_Particles.size(); }
	size_t GetLiveCount() const { return m_uiLiveCount; }

	DebrisParticle* m_pFreeHead = nullptr;
	DebrisParticle* m_pLiveTail = nullptr;
	DebrisParticle* m_pLiveHead = nullptr;
	std::vector<DebrisParticle> m_Particles;
	size_t m_uiLiveCount = 0;
};
