#pragma once
// ParticleEmitter: creates the particles of one particle system.
//
// Contract:
// - Emit(dt, data, first, last) initialises particles first .. last - 1 and then makes each of them alive while
//   the alive count is below data.m_uiMaxCount (MakeAlive). Callers pass first = the alive count and
//   last <= m_uiMaxCount - 1; first >= last emits nothing.
// - m_fAccumulator collects step time for the system's emission rate (ParticleSystem::Simulate).
// - Owned by its ParticleSystem. Main thread only.
#include <cstdint>

class ParticleSystem;
struct ParticleData;

class ParticleEmitter
{
public:
	explicit ParticleEmitter(ParticleSystem* pSystem) : m_pSystem(pSystem) {}
	virtual ~ParticleEmitter() = default;
	ParticleEmitter(const ParticleEmitter&) = delete;
	ParticleEmitter& operator=(const ParticleEmitter&) = delete;

	virtual void Emit(float fDeltaTime, ParticleData& data, uint32_t uiFirst, uint32_t uiLast) = 0;

	ParticleSystem* m_pSystem = nullptr;
	float m_fAccumulator = 0.0f;

protected:
	// Sets the alive byte of each particle in [first, last), swaps it to the alive count and counts it, while
	// there is room.
	static void MakeAlive(ParticleData& data, uint32_t uiFirst, uint32_t uiLast);
};
