/*
 * Registers Spinner with RTTR as "UI Spinner", the name lookups must use. The sprite should be
 * assigned before Start, which is where it gets watched; speed and axes are read in every Tick.
 */
#include "ui/Spinner.h"

#include "core/reflection/ReflectionKeys.h"
#include "core/ui/SpriteRenderer.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<Spinner>("UI Spinner")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Spinner Sprite", &Spinner::m_pSpinnerSprite)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Degree Per Sec", &Spinner::m_fDegreePerSec)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Rotation Axises", &Spinner::m_vRotationAxises)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
