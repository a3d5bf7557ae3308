/*
 * Registers Projectile with RTTR, so that reflection can build one from a World pointer and reach
 * its properties by name.
 */
#include "weapons/Projectile.h"

#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// RTTR runs this block during static initialisation. Owner and Body go through their accessors,
// while the four numbers are written straight to the members.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Projectile>("Projectile")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Owner", &Projectile::GetOwnerEntity, &Projectile::SetOwnerEntity)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Body", &Projectile::GetBody, &Projectile::SetBody)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Detonation Radius", &Projectile::m_fDetonationRadius)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Detonation Force", &Projectile::m_fDetonationForce)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Life", &Projectile::m_fLife)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Destroy Timer", &Projectile::m_fDestroyTimer)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
