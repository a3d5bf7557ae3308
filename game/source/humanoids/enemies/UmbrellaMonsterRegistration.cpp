/*
 * Makes UmbrellaMonster creatable through RTTR from a World* and exposes the scale and the cap of
 * its leap as public properties, so both can be set by name.
 */
#include "humanoids/enemies/UmbrellaMonster.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<UmbrellaMonster>("Umbrella Monster")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Jump Force", &UmbrellaMonster::m_vJumpForce)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Max Jump Force", &UmbrellaMonster::m_vMaxJumpForce)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
