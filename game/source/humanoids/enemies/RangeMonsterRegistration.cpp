/*
 * Makes RangeMonster creatable through RTTR from a World* and exposes its sight distance as the
 * public property "Range".
 */
#include "humanoids/enemies/RangeMonster.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<RangeMonster>("RangeMonster")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Range", &RangeMonster::m_fRange)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
