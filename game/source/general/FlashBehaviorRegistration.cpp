/*
 * Registers the flash component with RTTR, exposing its colours, delay and count by name.
 */
#include "general/FlashBehavior.h"

#include "core/ecs/Entity.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// Only settings are listed; the running step and flags stay out. Keys match exactly, including the
// small f in "Times to flash".
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<FlashBehavior>("FlashBehavior")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Flashing Color", &FlashBehavior::m_FlashingColor)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Flash Delay", &FlashBehavior::m_dFlashDelay)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Times to flash", &FlashBehavior::m_iTimesToFlash)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Current Color", &FlashBehavior::m_CurrentColor)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
