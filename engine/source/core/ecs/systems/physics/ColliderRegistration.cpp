/*
 * Registers Collider and BoxCollider with RTTR during static initialisation, so generic code can
 * build them from an Entity pointer and reach their properties by name. Properties bound to a
 * member pointer are written straight into the field, while Size, Auto Fit and Voxel Precise
 * Collision run their setter on a write.
 */
#include "core/ecs/systems/physics/Collider.h"

#include "core/ecs/Entity.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Both constructors take the same argument and differ only in policy: one yields a raw pointer,
// the other a std::shared_ptr.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Collider>("Collider")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Ignore Voxels", &Collider::m_bIgnoreVoxels)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Trigger", &Collider::m_bTrigger)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Continuous Voxel Collision", &Collider::m_bContinuousVoxelCollision)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Continuous Collision", &Collider::m_bContinuousCollision)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Voxel Precise Collision", &Collider::GetVoxelPreciseCollision, &Collider::SetVoxelPreciseCollision)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
	registration::class_<BoxCollider>("BoxCollider")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Size", &BoxCollider::GetSize, &BoxCollider::SetSize)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Auto Fit", &BoxCollider::GetAutoFit, &BoxCollider::SetAutoFit)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
