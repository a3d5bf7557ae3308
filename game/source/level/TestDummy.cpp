/*
 * Emits a burst of voxel particles from a model at a fixed interval. Initialize adds the renderer
 * and the particle system and tries to set up the modules and emitter, and Start tries again in
 * case no system was found the first time. Tick then gathers time and asks the system for as many
 * particles as the model's bounds have volume.
 */
#include "level/TestDummy.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/particles/AttractorModule.h"
#include "core/ecs/systems/particles/BasicTimerModule.h"
#include "core/ecs/systems/particles/CollisionModule.h"
#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/particles/VoxFrameEmitter.h"
#include "core/ecs/systems/render/VoxRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
const glm::vec3 kParticleAcceleration(0.0f, -39.81f, 0.0f);
}

void TestDummy::Initialize()
{
	// The model is set only on a renderer added here; one that was already there keeps its own.
	if (VoxRenderer* pAdded = AddComponent<VoxRenderer>())
		pAdded->SetFile(MODEL);
	// When the add yields nothing, a system the entity already has is used instead.
	ParticleSystem* pSystem = AddComponent<ParticleSystem>();
	if (!pSystem)
		pSystem = GetComponent<ParticleSystem>();
	if (pSystem)
		SetUpParticles(*pSystem, GetComponent<VoxRenderer>());
}

void TestDummy::Start()
{
	Entity::Start();
	// The system added at Initialize still waits in the queue: it is found there, and its own start, which comes
	// later, keeps this set-up (no default box emitter).
	if (ParticleSystem* pSystem = GetComponent<ParticleSystem>())
		SetUpParticles(*pSystem, GetComponent<VoxRenderer>());
}

void TestDummy::SetUpParticles(ParticleSystem& system, VoxRenderer* pRenderer)
{
	// Both Initialize and Start come through here, and a second pass would add each module twice.
	if (m_bParticlesSetUp)
		return;
	m_bParticlesSetUp = true;
	system.m_bSkipDefaultSetup = true;
	system.AddModule(new BasicTimerModule(&system));
	system.AddModule(new CollisionModule(&system));
	system.AddModule(new AttractorModule(&system, kParticleAcceleration));
	VoxFrameEmitter* pEmitter = new VoxFrameEmitter(&system);
	pEmitter->m_pRenderer = pRenderer;
	system.SetEmitter(pEmitter);
}

void TestDummy::Tick(float fDeltaTime)
{
	Entity::Tick(fDeltaTime);
	m_fEmitTimer += fDeltaTime;
	// Exactly 5 seconds still waits; the burst needs more.
	if (m_fEmitTimer <= BURST_INTERVAL)
		return;
	// Reset before the components are looked up, so a missing one costs a full interval instead of
	// a retry on each tick.
	m_fEmitTimer = 0.0f;
	VoxRenderer* pRenderer = GetComponent<VoxRenderer>();
	ParticleSystem* pSystem = GetComponent<ParticleSystem>();
	if (!pRenderer || !pSystem)
		return;
	const glm::vec3 vSize = pRenderer->GetWorldBounds().GetSize();
	// Computed in double to keep large products precise: a 15 x 15 x 15 bound gives 3375
	// particles.
	const double dVolume = std::max(0.0, double(vSize.x) * double(vSize.y) * double(vSize.z));
	const double dLimit = double(std::numeric_limits<uint32_t>::max());
	// Converting a double outside the uint32_t range is undefined, so an infinite volume becomes 0
	// and a huge one is capped first.
	pSystem->Emit(static_cast<uint32_t>(std::min(std::isfinite(dVolume) ? dVolume : 0.0, dLimit)));
}
