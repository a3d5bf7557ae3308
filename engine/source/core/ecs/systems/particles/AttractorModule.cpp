/*
 * Adds the same velocity change, acceleration times step time, to live particles whose last
 * recorded cell is above the bottom layer.
 */
#include "core/ecs/systems/particles/AttractorModule.h"

#include "core/ecs/systems/particles/ParticleData.h"

void AttractorModule::Update(float fDeltaTime, ParticleData& data)
{
	const glm::vec3 delta = m_vAcceleration * fDeltaTime;
	for (uint32_t i = 0; i < data.m_uiAliveCount; ++i)
	{
		if (data.m_pLastCells[i].y > 0.0f)
			data.m_pVelocities[i] += delta;
	}
}
