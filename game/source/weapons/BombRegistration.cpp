/*
 * Describes Bomb to the RTTR reflection library, so code that knows only type and property names
 * can build one and read or write its values.
 */
#include "weapons/Bomb.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Runs during static initialisation. The two constructors take the same argument and differ in
// what they hand back: a raw pointer or a shared_ptr.
RTTR_REGISTRATION
{
	using namespace rttr;
	const auto pub = [] { return metadata(MakeAccessModifierKey(), RAM_PUBLIC); };

	registration::class_<Bomb>("Bomb")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Owner", &Bomb::GetOwner, &Bomb::SetOwner)(pub())
		.property("Body", &Bomb::GetBody, &Bomb::SetBody)(pub())
		.property("Explosion Radius", &Bomb::m_fExplosionRadius)(pub())
		.property("Explosion Force", &Bomb::m_fExplosionForce)(pub())
		.property("Fuse Timer", &Bomb::m_fFuseTimer)(pub())
		.property("Fuse", &Bomb::m_fFuse)(pub())
		.property("Launch Force", &Bomb::m_fLaunchForce)(pub());
}
