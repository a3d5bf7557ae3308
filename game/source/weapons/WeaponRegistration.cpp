/*
 * Registers Weapon with RTTR, so that reflection can attach one to an Entity and set its
 * properties.
 */
#include "weapons/Weapon.h"

#include "core/ecs/Entity.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// "Ammo" writes the member directly, so the cap in SetAmmo does not apply here.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Weapon>("Weapon")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Ammo", &Weapon::m_uiAmmo)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Unlimited Ammo", &Weapon::m_bUnlimitedAmmo)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Spawn Offset", &Weapon::m_vSpawnOffset)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
