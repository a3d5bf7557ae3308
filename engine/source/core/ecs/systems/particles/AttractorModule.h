#pragma once
// AttractorModule: a constant acceleration (gravity for particle corpses: g_vParticleGravity) for every live
// particle whose last cell lies above y = 0; particles resting on the bottom layer are left alone.
#include "core/ecs/systems/particles/ParticleModule.h"

#include <glm/glm.hpp>

class AttractorModule : public ParticleModule
{
public:
	AttractorModule(ParticleSystem* pSystem, const glm::vec3& acceleration) : ParticleModule(pSystem), m_vAcceleration(acceleration) {}

	void Update(float fDeltaTime, ParticleData& data) override;

	glm::vec3 m_vAcceleration{0.0f};
};
