#pragma once
// Sound references: a sound file created through the audio context, shared through the resource manager.
//
// Contract:
// - Load creates the sound 3D unless its path contains "_BGM" (background music is 2D); the load result is the
//   audio context's. An optional path + ".cfg" file ("start;end;") gives the music loop points in PCM samples.
// - Unload and the destructor release the audio library's sound when there is one.
#include "core/resources/ReferenceObject.h"

#include <cstdint>

namespace fmodcore
{
class Sound;
}
class AudioContext;

class SoundReference : public ReferenceObject
{
public:
	using ReferenceObject::ReferenceObject;
};

class FMODSoundReference final : public SoundReference
{
public:
	explicit FMODSoundReference(std::string sPath) : SoundReference(std::move(sPath)) {}
	~FMODSoundReference() override;

	bool Load(const std::string& sPath) override;
	void Unload() override;

	fmodcore::Sound* m_pSound = nullptr;
	AudioContext* m_pAudioContext = nullptr;
	uint32_t m_uiLoopStart = 0;
	uint32_t m_uiLoopEnd = 0;
	float m_fLength = 0.0f;

private:
	void ReadLoopPoints(const std::string& sPath);
	void ReleaseSound();
};
