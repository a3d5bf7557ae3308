#pragma once
// AudioSystem: the world's sound system. Accepts every AudioSource of the world, plays, pauses and stops them on
// the application's audio context, keeps the 3D listener on the main camera, moves 3D sounds with their
// entities, frees channels whose sound has played out, pauses and resumes with the world, and fades from one
// background music to the next.
//
// Contract:
// - Without an audio context (no device) sources keep their settings and nothing sounds.
// - Tick runs the music fade; PostTick places the listener and the channels, checks for finished playbacks and
//   ends with AudioContext::Update. Once per frame each.
// - A played-out channel is freed whatever the source's looping flag, unless the channel loops without end;
//   a restarted source (world resumed, component re-enabled) gives up its old channels first, so channels
//   never pile up.
// - At most one current and one pending background source; the music channel belongs to the audio context.
// - Main thread only.
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/ComponentSystem.h"

#include <glm/vec3.hpp>

#include <cfloat>
#include <unordered_map>

class AudioContext;

class AudioSystem : public ComponentSystem
{
public:
	explicit AudioSystem(World* pWorld);
	~AudioSystem() override;

	void Initialize() override;
	bool CanProcess(Component* pComponent) override;
	void Tick(float fDeltaTime) override;
	void PostTick(float fDeltaTime) override;
	void Register(Component* pComponent) override;
	void Unregister(Component* pComponent) override;

	void Play(AudioSource* pSource);
	void Pause(AudioSource* pSource, bool bRecord);
	void Stop(AudioSource* pSource);
	// Frees every instance whose channel has played to the sound's length; true (and AS_STOPPED recorded)
	// when none is still sounding.
	bool UpdateFinished(AudioSource* pSource);
	void ApplyLoopPoints(AudioSource* pSource);
	// Stops and frees every channel of the source, leaving its recorded state alone.
	void ReleaseChannels(AudioSource* pSource);
	// Gives up the source's old channels, then plays it anew.
	void Restart(AudioSource* pSource);

	void OnWorldPaused(World* pWorld);
	void OnWorldResumed(World* pWorld);

	AudioContext* GetAudioContext() const { return m_pAudioContext; }
	bool IsRegistered(AudioSource* pSource) const { return m_Sources.count(pSource) != 0; }

	AudioContext* m_pAudioContext = nullptr;
	std::unordered_map<AudioSource*, E_AudioState> m_Sources;
	glm::vec3 m_vLastPosition{-FLT_MAX, -FLT_MAX, -FLT_MAX};
	AudioSource* m_pCurrentBGM = nullptr;
	AudioSource* m_pPendingBGM = nullptr;
	float m_fMasterVolume = 1.0f;
	float m_fBGMFadeTimer = 0.0f;
	float m_fBGMFadeDuration = 0.0f;

private:
	void StartAutoPlay(AudioSource* pSource, bool bRestart);
	static bool IsActive(const AudioSource* pSource);
	void Record(AudioSource* pSource, E_AudioState eState);
};
