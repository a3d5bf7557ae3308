#pragma once
// ParticleSystem: a component of visual particles. An emitter creates them, modules change them every physics
// step, and the physics system integrates them and writes them into the GPU particle buffer.
//
// Contract:
// - Start allocates room for "MaxParticles" particles. Unless m_bSkipDefaultSetup is set it installs a
//   BoxEmitter of half "BoxEmitterSize" and appends a BasicTimerModule (code that installs its own emitter and
//   modules sets the flag before Start).
// - At most "MaxParticles" - 1 particles are ever alive: an emission fills [alive count, min(max - 1, alive +
//   n)). A system with "MaxParticles" 0, no emitter, or not yet started emits nothing and stays empty.
// - Simulate(dt), called by the physics step while the component takes part: counts elapsed time (a system
//   that does not loop stops emitting for good after "SimulationTime"), emits by "EmissionRate" particles per
//   second (the remainder carries over; rate 0 never emits), then runs every module in order. Moving the
//   particles and writing their records is the physics step's part.
// - Owns its emitter and modules: replacing the emitter deletes the previous one; the destructor deletes all.
// - Main thread only.
#include "core/ecs/Component.h"
#include "core/ecs/systems/particles/ParticleData.h"
#include "core/serialization/VColor.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

class ParticleEmitter;
class ParticleModule;

class ParticleSystem : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit ParticleSystem(Entity* pOwner);
	~ParticleSystem() override;

	void Start() override;

	// A burst: emits up to uiCount particles now, with the world's frame time.
	void Emit(uint32_t uiCount);
	// Steps 1 to 3 of the physics step's particle part: elapsed time, rate emission, modules.
	void Simulate(float fDeltaTime);

	// Takes ownership; deletes the emitter it replaces.
	void SetEmitter(ParticleEmitter* pEmitter);
	// Takes ownership; the module runs after those already there.
	void AddModule(ParticleModule* pModule);

	void SetBoxEmitterSize(glm::vec3 size);
	glm::vec3 GetBoxEmitterSize() const { return m_vBoxEmitterSize; }

	ParticleData m_Data;
	ParticleEmitter* m_pEmitter = nullptr;
	std::vector<ParticleModule*> m_Modules;
	uint32_t m_uiMaxParticles = 5000;
	bool m_bLooping = true;
	bool m_bSkipDefaultSetup = false;
	float m_fSimulationTime = 5.0f;
	float m_fParticleLifeTime = 5.0f;
	float m_fParticleStartSpeed = 5.0f;
	uint32_t m_uiEmissionRate = 10;
	VColor m_ParticleStartColor{255, 255, 255, 255};
	glm::vec3 m_vBoxEmitterSize{10.0f};
	bool m_bEmitting = true;
	// Cleared when a system that does not loop has run its "SimulationTime".
	bool m_bRunning = true;
	// Seconds simulated since the start or the last wrap.
	float m_fElapsedTime = 0.0f;

private:
	// The end of an emission of uiCount particles from the alive count: min(max - 1, alive + count).
	uint32_t EmissionEnd(uint64_t uiCount) const;
};
