#pragma once
// BoxEmitter: the default emitter. Each particle starts at a uniform random point of the box around the entity's
// world position (± m_vHalfSize), flies along the entity's forward vector at "ParticleStartSpeed", lives
// "ParticleLifeTime" seconds and takes "ParticleStartColor".
#include "core/ecs/systems/particles/ParticleEmitter.h"

#include <glm/glm.hpp>

class BoxEmitter : public ParticleEmitter
{
public:
	explicit BoxEmitter(ParticleSystem* pSystem) : ParticleEmitter(pSystem) {}

	void Emit(float fDeltaTime, ParticleData& data, uint32_t uiFirst, uint32_t uiLast) override;

	glm::vec3 m_vHalfSize{10.0f};
};
