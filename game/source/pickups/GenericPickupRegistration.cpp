/*
 * Registers the pickup base and its five kinds with RTTR, each constructible from a World as a raw
 * or a shared pointer. These are the names by which reflection finds the types, so renaming one
 * breaks lookups that use the old name.
 */
#include "pickups/GenericPickup.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Only two kinds expose a "Radius", and it means different things: for Duplicator the distance of
// a copy from its original, for HealthPack the amount of health given.
RTTR_REGISTRATION
{
	using namespace rttr;
	const auto pub = [] { return metadata(MakeAccessModifierKey(), RAM_PUBLIC); };

	registration::class_<GenericPickup>("GenericPickup")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<BombPickup>("BombPickup")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<BuildPickup>("BuildPickup")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<Duplicator>("Duplicator")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Radius", &Duplicator::m_fRadius)(pub());
	registration::class_<FreezePickup>("FreezePickup")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<HealthPack>("HealthPack")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Radius", &HealthPack::m_fRadius)(pub());
}
