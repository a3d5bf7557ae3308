/*
 * Registers AudioPlaylist with RTTR; writing "Current Audio" goes through SetCurrentAudio, so it
 * loads the entry into the source without playing it.
 */
#include "core/ecs/systems/AudioPlaylist.h"

#include "core/ecs/Entity.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<AudioPlaylist>("AudioPlaylist")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Current Audio", &AudioPlaylist::GetCurrentAudio, &AudioPlaylist::SetCurrentAudio)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
