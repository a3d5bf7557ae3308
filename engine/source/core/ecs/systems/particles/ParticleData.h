#pragma once
// ParticleData: the particles of one particle system as parallel arrays.
//
// Contract:
// - Allocate(n) gives room for n particles (colours and alive bytes zeroed) and no live ones; it frees what was
//   there. Live particles occupy indices 0 .. m_uiAliveCount - 1; removal swaps with the last live one, so no
//   memory moves or allocations happen per step.
// - Swap(a, b) exchanges two particles in all six arrays; both indices below m_uiMaxCount (asserted).
// - Not copyable; frees its arrays when destroyed. Main thread only.
#include <glm/glm.hpp>

#include <cstdint>

struct ParticleData
{
	ParticleData() = default;
	~ParticleData() { Free(); }
	ParticleData(const ParticleData&) = delete;
	ParticleData& operator=(const ParticleData&) = delete;

	void Allocate(uint32_t uiMaxCount);
	void Free();
	void Swap(uint32_t a, uint32_t b);

	glm::vec3* m_pPositions = nullptr;
	// The last grid cell each particle was seen in (for collision); emitters set it to the start position.
	glm::vec3* m_pLastCells = nullptr;
	glm::vec3* m_pVelocities = nullptr;
	uint32_t* m_pColors = nullptr;
	// Seconds of life left.
	float* m_pLifeTimes = nullptr;
	uint8_t* m_pAlive = nullptr;
	uint32_t m_uiMaxCount = 0;
	uint32_t m_uiAliveCount = 0;
};
