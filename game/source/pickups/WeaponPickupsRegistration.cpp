/*
 * Registers both weapon pickups with RTTR. "Weapon Manager" goes through its getter and setter, so
 * reflection handles a plain WeaponManager pointer while the field itself is an EntityLink; the
 * type ID is stored unclamped until pickup.
 */
#include "pickups/WeaponPickups.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	const auto pub = [] { return metadata(MakeAccessModifierKey(), RAM_PUBLIC); };

	registration::class_<WeaponPickup>("WeaponPickup")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Weapon Manager", &WeaponPickup::GetWeaponManager, &WeaponPickup::SetWeaponManager)(pub())
		.property("Weapon Type ID", &WeaponPickup::GetWeaponTypeID, &WeaponPickup::SetWeaponTypeID)(pub());
	registration::class_<TriWeaponPickup>("TriWeaponPickup")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
}
