/*
 * Makes BuildBlock known to RTTR by name, for creation and property access.
 */
#include "weapons/BuildBlock.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Owner and Body go through accessors because the members are link objects, while the properties
// exchange plain pointers.
RTTR_REGISTRATION
{
	using namespace rttr;
	const auto pub = [] { return metadata(MakeAccessModifierKey(), RAM_PUBLIC); };

	registration::class_<BuildBlock>("BuildBlock")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Owner", &BuildBlock::GetOwner, &BuildBlock::SetOwner)(pub())
		.property("Body", &BuildBlock::GetBody, &BuildBlock::SetBody)(pub());
}
