/*
 * Stands in for a sound back end with empty bodies and fixed answers: no sound is created, no
 * music plays and lengths are zero. A fake derived from it overrides just the operations its test
 * watches. The music volume is the one value that is kept.
 */
#pragma once
// An audio context that does nothing: the base for test fakes that only care about a few operations.
#include "core/platform/audio/AudioContext.h"

namespace tes::test
{
class NullAudioContext : public AudioContext
{
public:
	void Initialize() override {}
	void Update() override {}
	// Reports failure and leaves the caller's sound pointer as it was, so that pointer must not be
	// read after the call.
	bool CreateSound(const std::string&, fmodcore::Sound**, bool) override { return false; }
	// The channel reference isn't written either: a caller that starts with null still has null.
	void Play(FMODSoundReference*, AudioChannel*&, const glm::vec3&, float, bool) override {}
	void Pause(AudioChannel*) override {}
	void Stop(AudioChannel*) override {}
	void PlayMusic(FMODSoundReference*, float, unsigned int, unsigned int) override {}
	void ResumeMusic() override {}
	void PauseMusic() override {}
	void StopMusic() override {}
	void SetMusicVolume(float fVolume) override { m_fMusicVolume = fVolume; }
	bool IsMusicPlaying() override { return false; }
	AudioChannel* GetMusicChannel() override { return nullptr; }
	float GetLength(FMODSoundReference*) override { return 0.0f; }
	float GetPosition(AudioChannel*) override { return 0.0f; }
	float GetVolume(AudioChannel*) override { return 1.0f; }
	void SetVolume(AudioChannel*, float) override {}
	void SetPosition(AudioChannel*, float) override {}
	void SetListener(const glm::vec3&, const glm::vec3&, const glm::vec3&, const glm::vec3&) override {}
	void Set3DAttributes(AudioChannel*, const glm::vec3&, const glm::vec3&) override {}
	void GetLoopPoints(AudioChannel*, unsigned int&, unsigned int&) override {}
	void SetLoopPoints(AudioChannel*, unsigned int, unsigned int) override {}
	void SetLoopCount(AudioChannel*, int) override {}
	void ReleaseSound(fmodcore::Sound*) override {}
};
} // namespace tes::test
