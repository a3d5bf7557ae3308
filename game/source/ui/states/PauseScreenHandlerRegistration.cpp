/*
 * Makes PauseScreenHandler known to RTTR as "Pause Screen" with its canvas and resume buttons as
 * properties; the resume flag and binding ids are public too, but stay unregistered run-time
 * state.
 */
#include "ui/states/PauseScreenHandler.h"

#include "core/reflection/ReflectionKeys.h"
#include "core/ui/Canvas.h"
#include "core/ui/UIButton.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<PauseScreenHandler>("Pause Screen")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Paused Screen Canvas", &PauseScreenHandler::m_pPausedScreenCanvas)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Resume Buttons", &PauseScreenHandler::m_ResumeButtons)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
