/*
 * Registers MainMenuManagerComponent with RTTR as "Main Menu Manager" and exposes its object
 * references and target world as named properties.
 */
#include "ui/states/MainMenuManagerComponent.h"

#include "core/reflection/ReflectionKeys.h"
#include "core/ui/UIButton.h"
#include "ui/states/StartToJoinPlayerComponent.h"

#include <rttr/registration>

// The strings are the lookup keys, so a member can be renamed freely but a changed string is no
// longer found under the old name. The policy decides whether a new object arrives as a raw
// pointer, which the receiver must free, or in a shared_ptr.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<MainMenuManagerComponent>("Main Menu Manager")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Start To Join Objects", &MainMenuManagerComponent::m_StartToJoinObjects)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Entities To DeActivate On Players Joined",
			&MainMenuManagerComponent::m_EntitiesToDeActivateOnPlayersJoined)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Level Selection Button", &MainMenuManagerComponent::m_pLevelSelectionButton)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Level Selection World", &MainMenuManagerComponent::m_sLevelSelectionWorld)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(RPT_FILE_EXTENSION, std::string("wld")));
}
