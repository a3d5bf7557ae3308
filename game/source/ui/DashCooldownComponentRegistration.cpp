/*
 * Registers DashCooldownComponent with RTTR under the name "Dash Cooldown UI".
 */
#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"
#include "core/ui/UISlider.h"
#include "humanoids/Player.h"
#include "ui/DashCooldownComponent.h"

#include <rttr/registration>

// Both properties go through accessors because the members are private links, while the property
// type seen from outside is a plain pointer.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<DashCooldownComponent>("Dash Cooldown UI")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Player", &DashCooldownComponent::GetPlayer, &DashCooldownComponent::SetPlayer)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Cooldown Slider", &DashCooldownComponent::GetCooldownSlider,
			&DashCooldownComponent::SetCooldownSlider)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
