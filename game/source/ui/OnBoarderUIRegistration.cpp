/*
 * Registers OnBoarderUI with RTTR as "OnBoarder UI", with a space, so lookups by string must use
 * that form and not the class name. The properties bind straight to members, so a reflected write
 * runs no code of the script.
 */
#include "ui/OnBoarderUI.h"

#include "core/reflection/ReflectionKeys.h"
#include "core/ui/SpriteRenderer.h"

#include <rttr/registration>

// Sprites, "Start Color" and "Start On Trigger" must be set before Start, which watches, paints
// and branches on them. "Transition Duration" is read in each active Tick, so a later change
// affects a running fade.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<OnBoarderUI>("OnBoarder UI")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Sprites", &OnBoarderUI::m_Sprites)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Start Color", &OnBoarderUI::m_StartColor)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("End Color", &OnBoarderUI::m_EndColor)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Start Time", &OnBoarderUI::m_fStartTime)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Start On Trigger", &OnBoarderUI::m_bStartOnTrigger)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Showing Duration", &OnBoarderUI::m_fShowingDuration)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Transition Duration", &OnBoarderUI::m_fTransitionDuration)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Remove Entity When Completed", &OnBoarderUI::m_bRemoveEntityWhenCompleted)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
