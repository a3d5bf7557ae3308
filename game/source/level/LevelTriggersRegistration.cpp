/*
 * Registers the three trigger classes with RTTR so they can be created by name from a World*, as a
 * raw or a shared pointer. The explosion trigger alone exposes properties, its range and two force
 * bounds, each marked public through metadata that the pub helper builds anew for each use.
 */
#include "level/LevelTriggers.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	const auto pub = [] { return metadata(MakeAccessModifierKey(), RAM_PUBLIC); };

	registration::class_<ExplosionTrigger>("ExplosionTrigger")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Explosion Range", &ExplosionTrigger::m_fExplosionRange)(pub())
		.property("Explosion Force Min", &ExplosionTrigger::m_fExplosionForceMin)(pub())
		.property("Explosion Force Max", &ExplosionTrigger::m_fExplosionForceMax)(pub());
	registration::class_<KillTrigger>("KillTrigger")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
	registration::class_<BGMTrigger>("BGMTrigger")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr);
}
