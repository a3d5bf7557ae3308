/*
 * Registers the four level prefabs with RTTR, each with a World* constructor in a raw-pointer and
 * a shared-pointer form. StaticRendererPrefab goes by "Static Renderer", with a space, so a lookup
 * by name must use that string and not the class name.
 */
#include "level/LevelPrefabs.h"

#include "core/ecs/World.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<PortalPrefab>("PortalPrefab")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<BoxPrefab>("BoxPrefab")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<KeyPrefab>("KeyPrefab")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<StaticRendererPrefab>("Static Renderer")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
}
