/*
 * Ages the live particles and drops expired ones by shrinking the alive count, which keeps the
 * survivors packed but not in order.
 */
#include "core/ecs/systems/particles/BasicTimerModule.h"

#include "core/ecs/systems/particles/ParticleData.h"

void BasicTimerModule::Update(float fDeltaTime, ParticleData& data)
{
	uint32_t i = 0;
	while (i < data.m_uiAliveCount)
	{
		data.m_pLifeTimes[i] -= fDeltaTime;
		if (data.m_pLifeTimes[i] > 0.0f)
		{
			++i;
			continue;
		}
		data.m_pAlive[i] = 0;
		data.Swap(i, data.m_uiAliveCount - 1);
		--data.m_uiAliveCount;
	}
}
