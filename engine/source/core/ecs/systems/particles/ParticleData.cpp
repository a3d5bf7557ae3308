/*
 * Manages six parallel arrays in which one index stands for one particle, so allocating, freeing
 * and swapping must treat all six alike.
 */
#include "core/ecs/systems/particles/ParticleData.h"

#include <cassert>
#include <utility>

void ParticleData::Allocate(uint32_t uiMaxCount)
{
	// Free also nulls the pointers, so the early return for a count of 0 leaves an empty store
	// instead of stale arrays.
	Free();
	m_uiMaxCount = uiMaxCount;
	m_uiAliveCount = 0;
	if (uiMaxCount == 0)
		return;
	m_pPositions = new glm::vec3[uiMaxCount]();
	m_pLastCells = new glm::vec3[uiMaxCount]();
	m_pVelocities = new glm::vec3[uiMaxCount]();
	m_pColors = new uint32_t[uiMaxCount]();
	m_pLifeTimes = new float[uiMaxCount]();
	m_pAlive = new uint8_t[uiMaxCount]();
}

void ParticleData::Free()
{
	delete[] m_pPositions;
	delete[] m_pLastCells;
	delete[] m_pVelocities;
	delete[] m_pColors;
	delete[] m_pLifeTimes;
	delete[] m_pAlive;
	// With the pointers null, a second Free, such as the destructor's after an explicit call,
	// deletes nothing.
	m_pPositions = m_pLastCells = m_pVelocities = nullptr;
	m_pColors = nullptr;
	m_pLifeTimes = nullptr;
	m_pAlive = nullptr;
	m_uiMaxCount = 0;
	m_uiAliveCount = 0;
}

void ParticleData::Swap(uint32_t a, uint32_t b)
{
	assert(a < m_uiMaxCount && b < m_uiMaxCount && "particle index out of range");
	if (a == b)
		return;
	std::swap(m_pPositions[a], m_pPositions[b]);
	std::swap(m_pLastCells[a], m_pLastCells[b]);
	std::swap(m_pVelocities[a], m_pVelocities[b]);
	std::swap(m_pColors[a], m_pColors[b]);
	std::swap(m_pLifeTimes[a], m_pLifeTimes[b]);
	std::swap(m_pAlive[a], m_pAlive[b]);
}
