/*
 * Registers the arena wall with RTTR as "Bounding Wall". Only the end-wall flag is a property; the
 * component pointers and m_bClosed are filled in by the wall itself at run time.
 */
#include "spawners/BoundingWall.h"

#include "core/ecs/World.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	const auto pub = [] { return metadata(MakeAccessModifierKey(), RAM_PUBLIC); };
	const auto tip = [](const char* pText) { return metadata(MakeTooltipKey(), std::string(pText)); };

	registration::class_<BoundingWall>("Bounding Wall")
		.constructor<World*>()(policy::ctor::as_raw_ptr)
		.constructor<World*>()(policy::ctor::as_std_shared_ptr)
		.property("Is End Wall", &BoundingWall::m_bIsEndWall)(tip("Should be triggered/closed sooner"), pub());
}
