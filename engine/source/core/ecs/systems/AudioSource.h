#pragma once
// Placeholder for the audio source component: what the UI button uses to play its menu sounds.
#include "core/ecs/Component.h"

#include <string>

enum E_AudioState : int
{
	AS_PLAYING = 0,
	AS_PAUSED = 1,
	AS_STOPPED = 2,
};

class AudioSystem;

class AudioSource : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit AudioSource(Entity* pOwner) : Component(pOwner) {}

	void SetFile(const std::string& sPath) { m_sFile = sPath; }
	void Set3DAudio(bool b3DAudio) { m_b3DAudio = b3DAudio; }
	void Play() { m_ePlayState = AS_PLAYING; }

	std::string m_sFile;
	E_AudioState m_ePlayState = AS_STOPPED;
	AudioSystem* m_pAudioSystem = nullptr;
	bool m_b3DAudio = true;
	bool m_bLooping = false;
};
