#pragma once
// FMODContext: the audio context over the engine's sound library (fmodcore): 512 channels, doppler 0,
// 100 world units per metre, roll-off 1. With no output device it still works, silently.
#include "core/platform/audio/AudioContext.h"

#include "fmod/FMOD.h"

class Logger;
class Platform;

class FMODContext final : public AudioContext
{
public:
	// The platform's working directory is put in front of every sound path. The output can be chosen for
	// tests (the loopback renderer); the game uses the default device or none.
	FMODContext(Platform* pPlatform, Logger* pLogger,
		fmodcore::OutputType eOutput = fmodcore::OUTPUTTYPE_AUTODETECT);
	~FMODContext() override;

	FMODContext(const FMODContext&) = delete;
	FMODContext& operator=(const FMODContext&) = delete;

	void Initialize() override;
	void Update() override;
	bool CreateSound(const std::string& sPath, fmodcore::Sound** ppSound, bool b3D) override;
	void Play(FMODSoundReference* pSound, AudioChannel*& pChannel, const glm::vec3& vPosition, float fVolume,
		bool bPaused) override;
	void Pause(AudioChannel* pChannel) override;
	void Stop(AudioChannel* pChannel) override;
	void PlayMusic(FMODSoundReference* pSound, float fVolume, unsigned int uiLoopStart,
		unsigned int uiLoopEnd) override;
	void ResumeMusic() override;
	void PauseMusic() override;
	void StopMusic() override;
	void SetMusicVolume(float fVolume) override;
	bool IsMusicPlaying() override;
	AudioChannel* GetMusicChannel() override { return m_pMusicChannel; }
	bool IsPlaying(AudioChannel* pChannel) override;
	float GetLength(FMODSoundReference* pSound) override;
	float GetPosition(AudioChannel* pChannel) override;
	float GetVolume(AudioChannel* pChannel) override;
	void SetVolume(AudioChannel* pChannel, float fVolume) override;
	void SetPosition(AudioChannel* pChannel, float fSeconds) override;
	void SetListener(const glm::vec3& vPosition, const glm::vec3& vVelocity, const glm::vec3& vForward,
		const glm::vec3& vUp) override;
	void Set3DAttributes(AudioChannel* pChannel, const glm::vec3& vPosition, const glm::vec3& vVelocity) override;
	void GetLoopPoints(AudioChannel* pChannel, unsigned int& uiStart, unsigned int& uiEnd) override;
	void SetLoopPoints(AudioChannel* pChannel, unsigned int uiStart, unsigned int uiEnd) override;
	void SetLoopCount(AudioChannel* pChannel, int iCount) override;
	void ReleaseSound(fmodcore::Sound* pSound) override;

	Platform* m_pPlatform = nullptr;
	Logger* m_pLogger = nullptr;
	AudioChannel* m_pMusicChannel = nullptr;
	fmodcore::System* m_pSystem = nullptr;

private:
	void Log(int iLevel, const std::string& sMessage) const;

	fmodcore::OutputType m_eOutput;
	// Set by SetMusicVolume while no music channel exists; the next PlayMusic then uses m_fMusicVolume.
	bool m_bNextMusicVolumeSet = false;
};
