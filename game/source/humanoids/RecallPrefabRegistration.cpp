/*
 * Registers RecallPrefab with RTTR so it can be created from a World*, as a raw or shared pointer.
 */
#include "humanoids/RecallPrefab.h"

#include "core/ecs/World.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<RecallPrefab>("RecallPrefab")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
}
