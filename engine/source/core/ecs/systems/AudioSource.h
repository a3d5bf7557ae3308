#pragma once
// AudioSource: the component that makes an entity sound. It names one sound file and plays it as an effect
// (placed at the entity in 3D, or pinned to the listener in 2D) on as many channels at once as overlapping plays
// need, or as background music on the audio context's single music channel.
//
// Contract:
// - The world's AudioSystem registers the source, starts it when "Auto Play" is set, tracks its state and moves
//   its channels each frame; the source keeps its settings and its channel records (m_Instances).
// - The source holds exactly one reference on every sound that is a key of m_Instances and gives each back when
//   it is destroyed. Changing the file keeps the previous sound's channels playing.
// - Without an audio system (an entity outside any world) the settings are kept and nothing sounds.
// - Volume is kept in [0, 10]; a negative loop count is stored as -1 (repeat without end).
// - Main thread only.
#include "core/ecs/Component.h"

#include <glm/vec3.hpp>

#include <cfloat>
#include <deque>
#include <string>
#include <unordered_map>

class AudioSystem;
class FMODSoundReference;
namespace fmodcore
{
class Channel;
}

enum E_AudioState : int
{
	AS_PLAYING = 0,
	AS_PAUSED = 1,
	AS_STOPPED = 2,
};

// One playback slot: free while it has no channel.
struct AudioInstance
{
	float m_fPosition = 0.0f; // seconds, mirrored from the channel every frame while the source plays
	fmodcore::Channel* m_pChannel = nullptr;
};

class AudioSource : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit AudioSource(Entity* pOwner);
	~AudioSource() override;

	void Initialize() override;
	void OnEnable() override;
	void OnDisable() override;

	// State AS_PLAYING, then the audio system plays it on a free or new instance.
	void Play();
	void SetPlay(bool bPlay);
	bool GetPlay() const { return m_ePlayState == AS_PLAYING; }

	void SetFile(std::string sPath);
	std::string GetFile() const { return m_sFile; }
	// Stores the smaller as start and the larger as end; equal points mean the whole sound (both 0).
	void SetLoopPoints(unsigned int uiA, unsigned int uiB);
	unsigned int GetLoopStart() const { return m_uiLoopStart; }
	unsigned int GetLoopEnd() const { return m_uiLoopEnd; }
	// Makes the sound current and picks its first free instance, appending one when all are busy. Null for a
	// null sound. The source takes no reference here: callers that add a new key hand one over.
	AudioInstance* UseSound(FMODSoundReference* pSound);
	bool HasSound(FMODSoundReference* pSound) const { return m_Instances.count(pSound) != 0; }

	void SetLoopCount(int iCount);
	int GetLoopCount() const { return m_iLoopCount; }
	void SetVolume(float fVolume);
	float GetVolume() const { return m_fVolume; }
	void Set3DAudio(bool b3D);
	bool Get3DAudio() const { return m_b3DAudio; }
	void SetIsBGM(bool bIsBGM);
	bool GetIsBGM() const { return m_bIsBGM; }

	// Fraction 0..1 of the current instance's position in the current sound.
	float GetPlaybackPosition() const;
	void SetPlaybackPosition(float fFraction);
	// Sets every instance of the current sound to the seconds, kept within the sound's length.
	void SetInstancePositions(float fSeconds);

	// Plays the source on the music channel, fading the current music out over fFade seconds first.
	void PlayAsBGM(float fFade);

	bool m_bAutoPlay = false;
	std::string m_sFile;
	E_AudioState m_ePlayState = AS_STOPPED;
	AudioSystem* m_pAudioSystem = nullptr;
	unsigned int m_uiLoopStart = 0;
	unsigned int m_uiLoopEnd = 0;
	float m_fVolume = 1.0f;
	bool m_b3DAudio = true;
	int m_iLoopCount = 0;
	bool m_bLooping = false;
	bool m_bIsBGM = false;
	glm::vec3 m_vLastPosition{-FLT_MAX, -FLT_MAX, -FLT_MAX};
	// A deque keeps m_pCurrentInstance valid while instances are appended.
	std::unordered_map<FMODSoundReference*, std::deque<AudioInstance>> m_Instances;
	FMODSoundReference* m_pSound = nullptr;
	AudioInstance* m_pCurrentInstance = nullptr;

private:
	AudioSystem* FindAudioSystem() const;
	float CurrentLength() const;
};
