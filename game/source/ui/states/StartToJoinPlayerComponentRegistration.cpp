/*
 * Registers StartToJoinPlayerComponent with RTTR under its class name, exposing the visuals, the
 * assigned player, the intervals and the animation indices; join, timer and flash state is not
 * registered.
 */
#include "ui/states/StartToJoinPlayerComponent.h"

#include "core/reflection/ReflectionKeys.h"
#include "humanoids/Player.h"

#include <rttr/registration>

// "Error Switch Times" is not the plain number of switches: a value n gives 2n + 1, so 4 means 9
// and 0 still means one. Both intervals are in the time unit passed to Tick. The animation indices
// are signed, and a negative one selects no animation.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<StartToJoinPlayerComponent>("StartToJoinPlayerComponent")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Press Start To Join Visuals", &StartToJoinPlayerComponent::m_PressStartToJoinVisuals)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Join Visual Interval", &StartToJoinPlayerComponent::m_fJoinVisualInterval)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Player Joined Visuals", &StartToJoinPlayerComponent::m_PlayerJoinedVisuals)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Assigned Player", &StartToJoinPlayerComponent::m_pAssignedPlayer)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Error Interval", &StartToJoinPlayerComponent::m_fErrorInterval)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Error Switch Times", &StartToJoinPlayerComponent::m_uiErrorSwitchTimes)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Default Anim Index", &StartToJoinPlayerComponent::m_iDefaultAnimIndex)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Disabled Anim Index", &StartToJoinPlayerComponent::m_iDisabledAnimIndex)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Error Anim Index", &StartToJoinPlayerComponent::m_iErrorAnimIndex)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
