#include "core/ecs/Transform.h"

#include "core/ecs/Entity.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// The properties go through the one-argument setter forms, so every change derives and propagates as a call
// from code would.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Transform>("Transform")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("World Position", &Transform::GetPosition, &Transform::SetWorldPosition)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(MTM_WORLD, true))
		.property("World Rotation", &Transform::GetEulerAngles, &Transform::SetWorldEulerAngles)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(MTM_WORLD, true))
		.property("World Scale", &Transform::GetScale, &Transform::SetWorldScale)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(MTM_WORLD, true))
		.property("Local Position", &Transform::GetLocalPosition, &Transform::SetLocalPosition)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(MTM_LOCAL, true))
		.property("Local Rotation", &Transform::GetLocalEulerAngles, &Transform::SetLocalEulerAngles)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(MTM_LOCAL, true))
		.property("Local Scale", &Transform::GetLocalScale, &Transform::SetLocalScale)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(MTM_LOCAL, true));
}
