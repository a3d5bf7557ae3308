#pragma once
// ParticleCorpse: the short-lived entity that replaces a destroyed body. It shows the body's voxel model, then hides
// it and bursts it into particles, one per voxel of the model in its colour, which fly off, fall and bounce on the
// world's voxels; it removes itself after "Particle Life Time" seconds.
//
// Contract:
// - The creator sets the world placement, "Vox Model File", the particle velocity range, the burst direction and the
//   spread angle (degrees) before adding the corpse to the world. Humanoid::Die and the spawners make one.
// - Initialize and Start install the set-up once: the entity's VoxRenderer showing the model (added when missing),
//   its ParticleSystem (added when missing) without the default set-up, a CollisionModule, an AttractorModule
//   (0, -39.81, 0) and a VoxFrameEmitter over the renderer. Components the corpse added itself are found while
//   they still wait in the entity's queue.
// - The burst happens once, in the first Tick in which the particle system has started (so a corpse made in code
//   bursts in its second frame, once its components are active): the renderer is disabled and the system emits
//   the volume of the model's world bounds, capped at "MaxParticles" - 1.
// - Removal: once the system has stopped running or the age exceeds "Particle Life Time", but never before a
//   pending burst (a corpse without a model never bursts and is still removed). Main thread only.
#include "core/ecs/Entity.h"

#include <glm/glm.hpp>

#include <string>

class ParticleSystem;
class VoxRenderer;

class ParticleCorpse : public Entity
{
	RTTR_ENABLE(Entity)
public:
	static constexpr const char* ENTITY_NAME = "Particle Corpse";

	explicit ParticleCorpse(World* pWorld);
	~ParticleCorpse() override = default;

	void Initialize() override;
	void Start() override;
	void Tick(float fDeltaTime) override;

	std::string GetVoxModelFile() const { return m_sVoxModelFile; }
	void SetVoxModelFile(std::string sPath) { m_sVoxModelFile = std::move(sPath); }

	std::string m_sVoxModelFile;
	float m_fParticleLifeTime = 5.0f;

	glm::vec3 m_vMaxParticleVelocity{0.0f};
	glm::vec3 m_vMinParticleVelocity{0.0f};
	glm::vec3 m_vBurstDirection{0.0f};
	float m_fSpreadAngle = 45.0f;
	float m_fAge = 0.0f;
	bool m_bHasBurst = false;
	bool m_bModulesAdded = false;

private:
	// The particle set-up shared by Initialize and Start, once.
	void SetUpParticles(VoxRenderer* pRenderer);
	void Burst(VoxRenderer& renderer, ParticleSystem& system);
};
