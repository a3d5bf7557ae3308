#include "general/ParticleCorpse.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/particles/AttractorModule.h"
#include "core/ecs/systems/particles/CollisionModule.h"
#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/particles/VoxFrameEmitter.h"
#include "core/ecs/systems/render/VoxRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const glm::vec3 kParticleAcceleration(0.0f, -39.81f, 0.0f);
} // namespace

ParticleCorpse::ParticleCorpse(World* pWorld) : Entity(pWorld)
{
	SetName(ENTITY_NAME);
}

void ParticleCorpse::Initialize()
{
	VoxRenderer* pRenderer = GetComponent<VoxRenderer>();
	if (!pRenderer)
	{
		pRenderer = AddComponent<VoxRenderer>();
		if (pRenderer)
			pRenderer->SetFile(m_sVoxModelFile);
	}
	SetUpParticles(pRenderer);
}

void ParticleCorpse::Start()
{
	Entity::Start();
	VoxRenderer* pRenderer = GetComponent<VoxRenderer>();
	if (!pRenderer)
		pRenderer = AddComponent<VoxRenderer>();
	if (pRenderer)
		pRenderer->SetFile(m_sVoxModelFile);
	SetUpParticles(pRenderer);
}

void ParticleCorpse::SetUpParticles(VoxRenderer* pRenderer)
{
	ParticleSystem* pSystem = GetComponent<ParticleSystem>();
	if (!pSystem)
		pSystem = AddComponent<ParticleSystem>();
	if (m_bModulesAdded || !pSystem)
		return;
	m_bModulesAdded = true;

	pSystem->m_bSkipDefaultSetup = true;
	pSystem->AddModule(new CollisionModule(pSystem));
	pSystem->AddModule(new AttractorModule(pSystem, kParticleAcceleration));

	VoxFrameEmitter* pEmitter = new VoxFrameEmitter(pSystem);
	if (pRenderer)
	{
		pEmitter->m_pRenderer = pRenderer;
		pEmitter->m_vForceA = m_vMinParticleVelocity;
		pEmitter->m_vForceB = m_vMaxParticleVelocity;
		pEmitter->m_vDirection = m_vBurstDirection;
		// Spread angles are radians inside the engine.
		pEmitter->m_fSpread = glm::radians(m_fSpreadAngle);
	}
	pSystem->SetEmitter(pEmitter);
}

void ParticleCorpse::Tick(float fDeltaTime)
{
	Entity::Tick(fDeltaTime);
	m_fAge += fDeltaTime;

	VoxRenderer* pRenderer = GetComponent<VoxRenderer>();
	ParticleSystem* pSystem = GetComponent<ParticleSystem>();
	// A system that has not started has no room for particles yet: the burst waits for it.
	if (!m_bHasBurst && !m_sVoxModelFile.empty() && pRenderer && pSystem && pSystem->m_bStarted)
		Burst(*pRenderer, *pSystem);

	// A corpse made in code has its components only from its second frame on: it stays for its burst even when
	// its life time is already over.
	const bool bBurstPending = !m_bHasBurst && !m_sVoxModelFile.empty() && pSystem && !pSystem->m_bStarted;
	if (pSystem && !bBurstPending && (!pSystem->m_bRunning || m_fAge > m_fParticleLifeTime) && !m_bDestroyed &&
		m_pWorld)
		m_pWorld->RemoveEntity(this);
}

void ParticleCorpse::Burst(VoxRenderer& renderer, ParticleSystem& system)
{
	m_bHasBurst = true;
	const glm::vec3 size = renderer.GetWorldBounds().GetSize();
	if (renderer.IsEnabled())
		renderer.SetEnabled(false);
	// Emit caps the count at "MaxParticles" - 1; the volume is only kept from overflowing the conversion.
	const double dVolume = std::max(0.0, double(size.x) * double(size.y) * double(size.z));
	const double dLimit = double(std::numeric_limits<uint32_t>::max());
	system.Emit(static_cast<uint32_t>(std::min(std::isfinite(dVolume) ? dVolume : 0.0, dLimit)));
}
