/*
 * Registers Entity with RTTR during static initialisation, so code that holds only a type can
 * create entities and reach their properties by name.
 */
#include "core/ecs/Entity.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// ID, Tags and Persistent bind fields directly, so writing them runs no setter; the others go
// through accessors. The cast on IsEnabled picks its const, no-argument form.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Entity>("Entity")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("ID", &Entity::m_uiID)(metadata(MakeAccessModifierKey(), RAM_PRIVATE))
		.property("Name", &Entity::GetName, &Entity::SetName)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Enabled", static_cast<bool (Entity::*)() const>(&Entity::IsEnabled), &Entity::SetEnabled)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Static", &Entity::IsStatic, &Entity::SetStatic)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Destructible", &Entity::IsDestructible, &Entity::SetDestructible)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Tags", &Entity::m_Tags)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Persistent", &Entity::m_bPersistent)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
