/*
 * Drives one set of particles: Start sizes the storage, Simulate emits by rate and runs the
 * modules, and Emit adds a burst on demand. Both emission paths begin at the alive count and take
 * their end from EmissionEnd. Until Start has run the capacity is 0, so neither path emits.
 */
#include "core/ecs/systems/particles/ParticleSystem.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/particles/BasicTimerModule.h"
#include "core/ecs/systems/particles/BoxEmitter.h"
#include "core/ecs/systems/particles/ParticleEmitter.h"
#include "core/ecs/systems/particles/ParticleModule.h"

#include <algorithm>
#include <cmath>

ParticleSystem::ParticleSystem(Entity* pOwner) : Component(pOwner) {}

ParticleSystem::~ParticleSystem()
{
	delete m_pEmitter;
	for (ParticleModule* pModule : m_Modules)
		delete pModule;
}

void ParticleSystem::Start()
{
	m_Data.Allocate(m_uiMaxParticles);
	if (m_bSkipDefaultSetup)
		return;
	BoxEmitter* pBox = new BoxEmitter(this);
	pBox->m_vHalfSize = m_vBoxEmitterSize * 0.5f;
	SetEmitter(pBox);
	AddModule(new BasicTimerModule(this));
}

void ParticleSystem::SetEmitter(ParticleEmitter* pEmitter)
{
	// Setting the current emitter again must not delete it, or m_pEmitter would dangle.
	if (pEmitter == m_pEmitter)
		return;
	delete m_pEmitter;
	m_pEmitter = pEmitter;
}

void ParticleSystem::AddModule(ParticleModule* pModule)
{
	if (pModule)
		m_Modules.push_back(pModule);
}

void ParticleSystem::SetBoxEmitterSize(glm::vec3 size)
{
	m_vBoxEmitterSize = size;
	if (BoxEmitter* pBox = dynamic_cast<BoxEmitter*>(m_pEmitter))
		pBox->m_vHalfSize = size * 0.5f;
}

// With a capacity of 5000 and 4990 alive, a request for 20 ends at 4999, so 9 are emitted. The sum
// is taken in 64 bits so that a large count cannot wrap.
uint32_t ParticleSystem::EmissionEnd(uint64_t uiCount) const
{
	// Callers check for room first, so m_uiMaxCount - 1 does not wrap.
	return static_cast<uint32_t>(std::min<uint64_t>(m_Data.m_uiMaxCount - 1u, uint64_t(m_Data.m_uiAliveCount) + uiCount));
}

void ParticleSystem::Emit(uint32_t uiCount)
{
	if (!m_pEmitter || m_Data.m_uiMaxCount == 0)
		return;
	const World* pWorld = m_pOwner ? m_pOwner->GetWorld() : nullptr;
	const float fDeltaTime = pWorld ? pWorld->GetDeltaTime() : 0.0f;
	m_pEmitter->Emit(fDeltaTime, m_Data, m_Data.m_uiAliveCount, EmissionEnd(uiCount));
}

void ParticleSystem::Simulate(float fDeltaTime)
{
	m_fElapsedTime += fDeltaTime;
	// Only emission stops here; the modules below still run, so particles already alive keep
	// changing.
	if (!m_bLooping && m_fElapsedTime >= m_fSimulationTime)
	{
		m_bEmitting = false;
		m_bRunning = false;
		m_fElapsedTime = 0.0f;
	}

	if (m_bEmitting && m_bRunning && m_pEmitter && m_uiEmissionRate > 0 && m_Data.m_uiMaxCount > 0)
	{
		const float fRate = static_cast<float>(m_uiEmissionRate);
		const float fInterval = 1.0f / fRate;
		m_pEmitter->m_fAccumulator += fDeltaTime;
		if (m_pEmitter->m_fAccumulator >= fInterval)
		{
			// At rate 10 the interval is 0.1 s: an accumulator of 0.25 s gives 2 particles and
			// leaves about 0.05 s for later steps.
			const float fCount = std::floor(m_pEmitter->m_fAccumulator * fRate);
			m_pEmitter->m_fAccumulator = std::fmod(m_pEmitter->m_fAccumulator, fInterval);
			// A count past any buffer (a huge step) is cut to the room there is.
			const uint64_t uiCount = fCount < 4294967296.0f ? static_cast<uint64_t>(fCount) : 0xFFFFFFFFull;
			m_pEmitter->Emit(fDeltaTime, m_Data, m_Data.m_uiAliveCount, EmissionEnd(uiCount));
		}
	}

	// Runs after the emission, so new particles already get this step's module updates.
	for (ParticleModule* pModule : m_Modules)
		pModule->Update(fDeltaTime, m_Data);
}
