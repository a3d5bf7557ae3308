/*
 * Makes the world-switching button script known to RTTR as "World Switch", so it can be built from
 * an Entity by type name and its settings reached by property name. The block runs during static
 * initialization.
 */
#include "level/WorldSwitch.h"

#include "core/ecs/Entity.h"
#include "core/reflection/ReflectionKeys.h"
#include "core/ui/UIButton.h"

#include <rttr/registration>

// The running state, m_bSwitching and m_fStartMusicVolume, is not registered, so it cannot be set
// by property name. "World To Load" also carries the extension "wld" as metadata.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<WorldSwitch>("World Switch")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Button", &WorldSwitch::m_pButton)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("World To Load", &WorldSwitch::m_sWorldToLoad)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata(RPT_FILE_EXTENSION, std::string("wld")))
		.property("Load Previous World", &WorldSwitch::m_bLoadPreviousWorld)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Load World Async", &WorldSwitch::m_bLoadWorldAsync)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Use Loading Screen", &WorldSwitch::m_bUseLoadingScreen)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Fade out BGM", &WorldSwitch::m_bFadeOutBGM)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("World to pop", &WorldSwitch::m_uiWorldsToPop)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
