/*
 * Makes OgreMonster creatable through RTTR as "Ogre Monster", from a World* as a raw or shared
 * pointer.
 */
#include "humanoids/enemies/OgreMonster.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<OgreMonster>("Ogre Monster")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
}
