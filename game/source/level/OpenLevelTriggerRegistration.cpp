/*
 * Registers the level exit with RTTR as "Level Completed Trigger". Fade time goes through its
 * getter and setter, so a negative value set by reflection is clamped to 0, while the other
 * properties write the fields directly. Both world path properties carry the "wld" file extension
 * as metadata.
 */
#include "level/OpenLevelTrigger.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	const auto pub = [] { return metadata(MakeAccessModifierKey(), RAM_PUBLIC); };
	const auto wld = [] { return metadata(RPT_FILE_EXTENSION, std::string("wld")); };

	registration::class_<OpenLevelTrigger>("Level Completed Trigger")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("World Name", &OpenLevelTrigger::m_sWorldName)(pub(), wld())
		.property("Worlds To Unlock", &OpenLevelTrigger::m_WorldsToUnlock)(pub(), wld())
		.property("Fade Time", &OpenLevelTrigger::GetFadeTime, &OpenLevelTrigger::SetFadeTime)(pub())
		.property("Stop Music", &OpenLevelTrigger::m_bStopMusic)(pub());
}
