#pragma once
// TestDummy: a 15 x 15 x 15 voxel block for trying out the particle burst of voxel models. Every time more than
// five seconds have passed since its last burst it emits one particle per voxel of its bounds, at the block's
// voxels and in their colours; they fall and bounce on the world's voxels while the block stays.
//
// Contract:
// - The constructor only sets members (loader thread). Initialize adds the VoxRenderer (showing
//   "Content/Models/Props/15x15x15.vox" when it was added) and a ParticleSystem; Start installs the set-up on the
//   particle system, which may still wait in the entity's queue then: the system skips its default box emitter,
//   and gets a timer module, a CollisionModule, an AttractorModule (0, -39.81, 0) and a VoxFrameEmitter over the
//   renderer (no velocity, direction or spread), installed once.
// - Tick: the burst asks for the volume of the renderer's world bounds (capped by the system at "MaxParticles" - 1);
//   the time beyond five seconds is dropped.
// - Main thread only.
#include "core/ecs/Entity.h"

class ParticleSystem;
class VoxRenderer;

class TestDummy : public Entity
{
	RTTR_ENABLE(Entity)
public:
	static constexpr const char* MODEL = "Content/Models/Props/15x15x15.vox";
	static constexpr float BURST_INTERVAL = 5.0f;

	explicit TestDummy(World* pWorld) : Entity(pWorld) {}

	void Initialize() override;
	void Start() override;
	void Tick(float fDeltaTime) override;

	float m_fEmitTimer = 0.0f;

private:
	void SetUpParticles(ParticleSystem& system, VoxRenderer* pRenderer);

	bool m_bParticlesSetUp = false;
};
