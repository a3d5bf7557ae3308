/*
 * Exposes Component's constructors, enabled state and tags to RTTR reflection.
 */
#include "core/ecs/Component.h"

#include "core/ecs/Entity.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Setting Enabled to true runs SetEnabled, which silently refuses while a required component is
// missing.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Component>("Component")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Enabled", &Component::IsEnabled, &Component::SetEnabled)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Component Tags", &Component::m_Tags)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
