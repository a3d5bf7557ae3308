/*
 * Makes five monster classes creatable by name through RTTR, each from a World* as either a raw or
 * a shared pointer. The registered string is the lookup key and need not match the class:
 * LongNeckMonster is found as "Long Neck Lady Monster", so renaming a string breaks lookups that
 * use it.
 */
#include "humanoids/enemies/MonsterKinds.h"

#include "core/ecs/World.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<RandomMonster>("RandomMonster")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<SpiderMonster>("Spider Monster")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<LongNeckMonster>("Long Neck Lady Monster")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<HordeMonster>("HordeMonster")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<AutoMoveMonster>("AutoMoveMonster")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
}
