/*
 * Registers CanvasSwitch with RTTR under the name "Canvas Switcher", which differs from the class
 * name, so lookups by name must use the registered one.
 */
#include "ui/CanvasSwitch.h"

#include "core/reflection/ReflectionKeys.h"
#include "core/ui/Canvas.h"
#include "core/ui/UIButton.h"

#include <rttr/registration>

// The properties bind directly to members, so writing "Button" after Start does not move the click
// subscription.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<CanvasSwitch>("Canvas Switcher")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Button", &CanvasSwitch::m_pButton)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Enable Back Button", &CanvasSwitch::m_bEnableBackButton)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("From Canvas", &CanvasSwitch::m_pFromCanvas)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("To Canvas", &CanvasSwitch::m_pToCanvas)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
