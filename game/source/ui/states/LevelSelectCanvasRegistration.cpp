/*
 * Registers the level-select entry and its canvas with RTTR, under names that contain spaces and
 * differ from the class names. Entries are created as plain objects or shared pointers, the canvas
 * from a World*. The list of worlds passes through getter and setter, and the other canvas
 * properties bind straight to members.
 */
#include "ui/states/LevelSelectCanvas.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"
#include "core/ui/SpriteRenderer.h"

#include <rttr/registration>

// GetWorlds returns a copy, so changing an entry through reflection takes effect only when the
// whole list is written back through SetWorlds. The unlock flags are not registered, as Start
// fills them from the preferences; the list should therefore be set before Start. The three sprite
// pointers also belong before it, since that is where they are watched.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<LevelSelectWorld>("Level Select World")
		.constructor<>()(policy::ctor::as_object)
		.constructor<>()(policy::ctor::as_std_shared_ptr)
		.property("World", &LevelSelectWorld::m_sWorld)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata(RPT_FILE_EXTENSION, std::string("wld")))
		.property("World Image", &LevelSelectWorld::m_sWorldImage)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata(RPT_FILE_EXTENSION, std::string("png")));

	registration::class_<LevelSelectCanvas>("LevelSelect Canvas")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Check If World Is Unlocked", &LevelSelectCanvas::m_bCheckIfWorldIsUnlocked)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Worlds", &LevelSelectCanvas::GetWorlds, &LevelSelectCanvas::SetWorlds)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("SpriteRenderer", &LevelSelectCanvas::m_pSpriteRenderer)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Left Unlock World", &LevelSelectCanvas::m_pLeftUnlockWorld)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Right Unlock World", &LevelSelectCanvas::m_pRightUnlockWorld)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Movement Direction", &LevelSelectCanvas::m_vMovementDirection)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Open Offset", &LevelSelectCanvas::m_fOpenOffset)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Transition Duration", &LevelSelectCanvas::m_fTransitionDuration)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Loop Worlds", &LevelSelectCanvas::m_bLoopWorlds)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
