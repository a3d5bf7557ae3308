/*
 * Registers the corpse with RTTR, exposing its model path and life time.
 */
#include "general/ParticleCorpse.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// The type's key contains a space, unlike the class name. Velocities, direction and spread are
// unregistered, so creators set them in code.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<ParticleCorpse>("Particle Corpse")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Vox Model File", &ParticleCorpse::GetVoxModelFile, &ParticleCorpse::SetVoxModelFile)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(RPT_FILE_EXTENSION, std::string("vox")))
		.property("Particle Life Time", &ParticleCorpse::m_fParticleLifeTime)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
