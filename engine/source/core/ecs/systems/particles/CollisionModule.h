#pragma once
// CollisionModule: bounces live particles off the solid cells of the world's voxel grid.
//
// Contract:
// - A particle never goes below y = 1. When it enters a new cell that is solid, its velocity's part along the
//   normal (from the new cell back to its last cell; straight up for the bottom layer and for diagonal moves
//   across height, nothing for flat diagonal moves) reverses at half speed if it was approaching, and its
//   tangential part halves. The particle is not moved out of the solid cell. Every value stays finite,
//   whatever the hit.
// - Cells outside the grid count as empty. Without a world or physics system nothing happens.
#include "core/ecs/systems/particles/ParticleModule.h"

class CollisionModule : public ParticleModule
{
public:
	explicit CollisionModule(ParticleSystem* pSystem) : ParticleModule(pSystem) {}

	void Update(float fDeltaTime, ParticleData& data) override;
};
