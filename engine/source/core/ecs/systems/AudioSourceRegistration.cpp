/*
 * Publishes AudioSource and its state enumeration to RTTR, so that the settings can be read and
 * written by name. Most writable properties go through setters, so a write also has their side
 * effects: "File" fetches the sound and makes it current, "Play" starts or stops it, and "3D
 * Audio" and "Is BGM" can switch each other off.
 */
#include "core/ecs/systems/AudioSource.h"

#include "core/ecs/Entity.h"
#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

#include <string>

// "Looping" and "Auto Play" bind straight to their fields, so a write changes nothing that is
// already sounding. The loop points are read-only here; writing "File" fills them in from the
// sound.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::enumeration<E_AudioState>("E_AudioState")(
		value("AS_PLAYING", AS_PLAYING), value("AS_PAUSED", AS_PAUSED), value("AS_STOPPED", AS_STOPPED));
	registration::class_<AudioSource>("AudioSource")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("File", &AudioSource::GetFile, &AudioSource::SetFile)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(RPT_FILE_EXTENSION, std::string("ogg")))
		.property("Looping", &AudioSource::m_bLooping)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Loop Count", &AudioSource::GetLoopCount, &AudioSource::SetLoopCount)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property_readonly("Loop Start", &AudioSource::GetLoopStart)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property_readonly("Loop End", &AudioSource::GetLoopEnd)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Volume", &AudioSource::GetVolume, &AudioSource::SetVolume)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Play", &AudioSource::GetPlay, &AudioSource::SetPlay)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Playback Position", &AudioSource::GetPlaybackPosition, &AudioSource::SetPlaybackPosition)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("3D Audio", &AudioSource::Get3DAudio, &AudioSource::Set3DAudio)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Auto Play", &AudioSource::m_bAutoPlay)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Is BGM", &AudioSource::GetIsBGM, &AudioSource::SetIsBGM)(metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
