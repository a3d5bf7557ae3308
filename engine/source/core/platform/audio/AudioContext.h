#pragma once
// Placeholder for the audio context (owned and deleted by the platform): what the sound references call.
#include <string>

namespace FMOD
{
class Sound;
}
class FMODSoundReference;

class AudioContext
{
public:
	virtual ~AudioContext() = default;
	virtual bool Initialize() { return true; }

	// Creates a looping, fully loaded sound (positional when b3D); on success stores it in *ppSound.
	virtual bool CreateSound(const std::string& sPath, FMOD::Sound** ppSound, bool b3D) { return false; }
	// The sound's length in seconds, 0 when it has none.
	virtual float GetLength(FMODSoundReference* pSound) { return 0.0f; }
	// Releases a sound made by CreateSound.
	virtual void ReleaseSound(FMOD::Sound* pSound) {}
};
