/*
 * Fills a range of particle slots from the owner's transform and the system's start settings, then
 * passes the range to MakeAlive, which adds it to the live particles.
 */
#include "core/ecs/systems/particles/BoxEmitter.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/particles/ParticleData.h"
#include "core/ecs/systems/particles/ParticleRandom.h"
#include "core/ecs/systems/particles/ParticleSystem.h"

void BoxEmitter::Emit(float, ParticleData& data, uint32_t uiFirst, uint32_t uiLast)
{
	const Transform* pTransform = m_pSystem->GetOwner()->GetTransform();
	const glm::vec3 centre = pTransform->GetPosition();
	// Velocity and colour are worked out once per call, so the particles of one emission differ
	// only in where they start.
	const glm::vec3 velocity = pTransform->m_Forward * m_pSystem->m_fParticleStartSpeed;
	const uint32_t uiColor = m_pSystem->m_ParticleStartColor.Pack();
	for (uint32_t i = uiFirst; i < uiLast; ++i)
	{
		data.m_pPositions[i] = particles::RandomBetween(centre - m_vHalfSize, centre + m_vHalfSize);
		data.m_pLastCells[i] = data.m_pPositions[i];
		data.m_pLifeTimes[i] = m_pSystem->m_fParticleLifeTime;
		data.m_pVelocities[i] = velocity;
		data.m_pColors[i] = uiColor;
	}
	MakeAlive(data, uiFirst, uiLast);
}
