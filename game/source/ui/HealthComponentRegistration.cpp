/*
 * Registers HealthComponent with RTTR, so code that works through reflection can create it from an
 * Entity* and reach its properties by string. The game manager and the health bars go through
 * getter and setter, so a reflected write runs the setter's code, while the three heart images
 * bind straight to their members.
 */
#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"
#include "core/ui/SpriteRenderer.h"
#include "general/managers/GameManager.h"
#include "ui/HealthComponent.h"

#include <rttr/registration>

// The property strings are lookup keys, "Hearth" included: respelling one breaks every lookup that
// uses the present spelling.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<HealthComponent>("HealthComponent")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("GameManager", &HealthComponent::GetGameManager, &HealthComponent::SetGameManager)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Health Bars", &HealthComponent::GetHealthBars, &HealthComponent::SetHealthBars)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Full Hearth Ref", &HealthComponent::m_sFullHeart)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata(RPT_FILE_EXTENSION, std::string("png")))
		.property("Half Hearth Ref", &HealthComponent::m_sHalfHeart)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata(RPT_FILE_EXTENSION, std::string("png")))
		.property("Empty Health Ref", &HealthComponent::m_sEmptyHeart)(metadata(MakeAccessModifierKey(), RAM_PUBLIC),
			metadata(RPT_FILE_EXTENSION, std::string("png")));
}
