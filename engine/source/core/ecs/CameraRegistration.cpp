#include "core/ecs/Camera.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// "AspectRatio" and "IsMainCamera" carry no metadata.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Camera>("Camera")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("AspectRatio", &Camera::GetAspectRatio, &Camera::SetAspectRatio)
		.property("FarPlane", &Camera::m_fFarPlane)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("NearPlane", &Camera::m_fNearPlane)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("FieldOfView", &Camera::m_fFieldOfView)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Orthographic", &Camera::GetOrthographic, &Camera::SetOrthographic)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("IsMainCamera", &Camera::GetIsMainCamera, &Camera::SetIsMainCamera);
}
