/*
 * Registers both score displays with RTTR, so they can be created by name from a World*. Only
 * their switches are properties; the text pointers and copied statistics are left to Initialize
 * and Start.
 */
#include "ui/HighScore.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

// The pub lambda builds the same public-access metadata for each property.
RTTR_REGISTRATION
{
	using namespace rttr;
	const auto pub = [] { return metadata(MakeAccessModifierKey(), RAM_PUBLIC); };

	registration::class_<HighScoreUI>("HighScoreUI")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Reset on Start", &HighScoreUI::m_bResetOnStart)(pub());
	registration::class_<HighScoreShowUI>("HighScoreShowUI")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Increment DeathCount", &HighScoreShowUI::m_bIncrementDeathCount)(pub())
		.property("Reset on Start", &HighScoreShowUI::m_bResetOnStart)(pub());
}
