#pragma once
// AudioContext: the engine's audio device. Loads sound files, plays sounds on channels and steers them
// (pause, stop, volume, position, loop points, loop count, 3D placement), keeps one music channel and the
// 3D listener. FMODContext is its implementation; the platform creates, initializes and deletes it.
//
// Contract:
// - Channels are the sound library's handles, owned by it; callers keep them and pass them back. Every channel
//   operation ignores a null channel, and a channel whose sound has ended stays harmless: the operation does
//   nothing and a query gives its neutral value (GetPosition of an ended channel reports past any sound's
//   length, so a finished check sees it as played out).
// - Operations with a null or unloaded sound reference do nothing.
// - The context holds one reference on m_pCurrentMusic; it gives it back (the release event) when the music
//   is stopped or replaced.
// - Positions and lengths are in seconds, loop points in PCM samples, vectors in world units (100 per metre).
// - Main thread only, except CreateSound, which may run on a worker thread (worlds load asynchronously).
#include <glm/vec3.hpp>

#include <string>

namespace fmodcore
{
class Channel;
class Sound;
} // namespace fmodcore
class FMODSoundReference;

using AudioChannel = fmodcore::Channel;

class AudioContext
{
public:
	virtual ~AudioContext() = default;

	virtual void Initialize() = 0;
	// Once per frame: advances and refills the mix.
	virtual void Update() = 0;
	// Loads working directory + path whole into memory, looping, positional when b3D. On success stores the
	// sound into *ppSound and returns true; on failure leaves *ppSound as it was and returns false.
	virtual bool CreateSound(const std::string& sPath, fmodcore::Sound** ppSound, bool b3D) = 0;
	// With a channel: only sets its pause state. Without: starts the sound on a new channel (volume, and for a
	// path without "_BGM" 3D at vPosition) paused or not, and hands the channel back.
	virtual void Play(FMODSoundReference* pSound, AudioChannel*& pChannel, const glm::vec3& vPosition, float fVolume,
		bool bPaused) = 0;
	virtual void Pause(AudioChannel* pChannel) = 0;
	virtual void Stop(AudioChannel* pChannel) = 0;
	// Starts the music on the music channel unless it is the current music already; loop points are used when
	// start < end.
	virtual void PlayMusic(FMODSoundReference* pSound, float fVolume, unsigned int uiLoopStart,
		unsigned int uiLoopEnd) = 0;
	virtual void ResumeMusic() = 0;
	virtual void PauseMusic() = 0;
	virtual void StopMusic() = 0;
	// max(0, fVolume) on the music channel and in m_fMusicVolume. Without a music channel (music stopped) the
	// volume is stored and the next PlayMusic starts its track at it instead of its own volume argument.
	virtual void SetMusicVolume(float fVolume) = 0;
	virtual bool IsMusicPlaying() = 0;
	virtual AudioChannel* GetMusicChannel() = 0;
	virtual FMODSoundReference* GetCurrentMusic() { return m_pCurrentMusic; }
	virtual bool IsPlaying(AudioChannel* pChannel) { return false; }
	// 0 when the sound is not loaded.
	virtual float GetLength(FMODSoundReference* pSound) = 0;
	// 0 for a null channel.
	virtual float GetPosition(AudioChannel* pChannel) = 0;
	// 1 for a null or ended channel.
	virtual float GetVolume(AudioChannel* pChannel) = 0;
	virtual void SetVolume(AudioChannel* pChannel, float fVolume) = 0;
	virtual void SetPosition(AudioChannel* pChannel, float fSeconds) = 0;
	virtual void SetListener(const glm::vec3& vPosition, const glm::vec3& vVelocity, const glm::vec3& vForward,
		const glm::vec3& vUp) = 0;
	virtual void Set3DAttributes(AudioChannel* pChannel, const glm::vec3& vPosition, const glm::vec3& vVelocity) = 0;
	// Leaves the outputs as they were for a null or ended channel.
	virtual void GetLoopPoints(AudioChannel* pChannel, unsigned int& uiStart, unsigned int& uiEnd) = 0;
	virtual void SetLoopPoints(AudioChannel* pChannel, unsigned int uiStart, unsigned int uiEnd) = 0;
	// 0 plays once, -1 repeats without end, n repeats n more times.
	virtual void SetLoopCount(AudioChannel* pChannel, int iCount) = 0;
	// Frees a sound made by CreateSound (the sound references call it when they unload).
	virtual void ReleaseSound(fmodcore::Sound* pSound) = 0;

	float m_fMusicVolume = 1.0f;
	FMODSoundReference* m_pCurrentMusic = nullptr;
};
