// Reflection of the particle system, kept apart from its code like the other component registrations.
#include "core/ecs/Entity.h"
#include "core/ecs/systems/particles/ParticleSystem.h"

#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// BoxEmitterSize is bound to its getter and setter because the setter must also resize an
// installed BoxEmitter; the other properties write straight to their fields. MaxParticles is read
// by Start, so a later change does not resize the arrays until Start runs again. Life time, start
// speed and colour are read by the emitters as they emit, so a change reaches new particles and
// leaves living ones as they are.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<ParticleSystem>("ParticleSystem")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("MaxParticles", &ParticleSystem::m_uiMaxParticles)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Looping", &ParticleSystem::m_bLooping)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("SimulationTime", &ParticleSystem::m_fSimulationTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("ParticleLifeTime", &ParticleSystem::m_fParticleLifeTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("ParticleStartSpeed", &ParticleSystem::m_fParticleStartSpeed)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("ParticleStartColor", &ParticleSystem::m_ParticleStartColor)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("EmissionRate", &ParticleSystem::m_uiEmissionRate)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("BoxEmitterSize", &ParticleSystem::GetBoxEmitterSize, &ParticleSystem::SetBoxEmitterSize)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
