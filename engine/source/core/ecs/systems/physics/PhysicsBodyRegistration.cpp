/*
 * Registers PhysicsBody with RTTR during static initialisation, so it can be built and edited by
 * property name. Mass goes through SetMass, so a write also updates the inverse mass.
 */
#include "core/ecs/systems/physics/PhysicsBody.h"

#include "core/ecs/Entity.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Velocity is the one property marked RAM_PROTECTED; the others are RAM_PUBLIC.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<PhysicsBody>("PhysicsBody")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Gravity Enabled", &PhysicsBody::m_bGravityEnabled)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Mass", &PhysicsBody::GetMass, &PhysicsBody::SetMass)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Velocity", &PhysicsBody::m_Velocity)(metadata(MakeAccessModifierKey(), RAM_PROTECTED))
		.property("Step Height", &PhysicsBody::m_uiStepHeight)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
