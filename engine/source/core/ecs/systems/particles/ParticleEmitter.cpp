/*
 * Turns freshly written slots into live particles by growing the alive count.
 */
#include "core/ecs/systems/particles/ParticleEmitter.h"

#include "core/ecs/systems/particles/ParticleData.h"

void ParticleEmitter::MakeAlive(ParticleData& data, uint32_t uiFirst, uint32_t uiLast)
{
	for (uint32_t i = uiFirst; i < uiLast && data.m_uiAliveCount < data.m_uiMaxCount; ++i)
	{
		data.m_pAlive[i] = 1;
		// When uiFirst equals the alive count, both indices match and nothing moves.
		data.Swap(i, data.m_uiAliveCount);
		++data.m_uiAliveCount;
	}
}
