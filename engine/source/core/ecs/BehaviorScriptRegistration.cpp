/*
 * Registers BehaviorScript with RTTR, constructible from its owner entity as a raw or shared
 * pointer.
 */
#include "core/ecs/BehaviorScript.h"

#include "core/ecs/Entity.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<BehaviorScript>("BehaviorScript")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr);
}
