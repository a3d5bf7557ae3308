/*
 * Registers the test block with RTTR as "TestDummy", with its constructors and no properties.
 */
#include "level/TestDummy.h"

#include "core/ecs/World.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<TestDummy>("TestDummy")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
}
