#pragma once
// VoxFrameEmitter: turns a baked voxel model into particles, one per render grid cell the model's last bake
// wrote, in that cell's render grid value, bursting in a cone around m_vDirection's heading.
//
// Contract:
// - Does nothing without a renderer or without a baked cell list. Particles of the range beyond the cells (or
//   whose cell is "no cell", 0xFFFFFFFF, or outside the grid) stay parked at (-1000000, -1000000, -1000000)
//   with colour 0.
// - Velocity: d is a random direction within m_fSpread (radians, half angle) of the heading atan2(x, z) of
//   m_vDirection, never pointing down before the heading turn; the velocity is uniform per axis between
//   (unit(m_vForceA) + d) * |m_vForceA| and (unit(m_vForceB) + d) * |m_vForceB|, times "ParticleStartSpeed".
//   A zero force stands for no push of its own (its unit vector is taken as zero), so all values stay finite.
#include "core/ecs/systems/particles/ParticleEmitter.h"

#include <glm/glm.hpp>

class VoxRenderer;

class VoxFrameEmitter : public ParticleEmitter
{
public:
	explicit VoxFrameEmitter(ParticleSystem* pSystem) : ParticleEmitter(pSystem) {}

	void Emit(float fDeltaTime, ParticleData& data, uint32_t uiFirst, uint32_t uiLast) override;

	VoxRenderer* m_pRenderer = nullptr;
	glm::vec3 m_vForceA{0.0f};
	glm::vec3 m_vForceB{0.0f};
	glm::vec3 m_vDirection{0.0f};
	float m_fSpread = 0.0f;

	static constexpr float kParked = -1000000.0f;
};
