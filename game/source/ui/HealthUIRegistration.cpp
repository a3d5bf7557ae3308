/*
 * Makes HealthUI constructible by name through RTTR from a World*, with no properties of its own.
 */
#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"
#include "ui/HealthUI.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<HealthUI>("HealthUI")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
}
