#include "core/resources/SoundReference.h"

#include "core/platform/audio/AudioContext.h"

// Placeholder until the resource manager's version lands: creates the sound, reads no loop points.
FMODSoundReference::~FMODSoundReference()
{
	ReleaseSound();
}

bool FMODSoundReference::Load(const std::string& sPath)
{
	const bool b3D = sPath.find("_BGM") == std::string::npos;
	m_bLoaded = m_pAudioContext && m_pAudioContext->CreateSound(sPath, &m_pSound, b3D);
	return m_bLoaded;
}

void FMODSoundReference::Unload()
{
	ReleaseSound();
	m_bLoaded = false;
}

void FMODSoundReference::ReadLoopPoints(const std::string&) {}

void FMODSoundReference::ReleaseSound()
{
	if (!m_pSound)
		return;
	if (m_pAudioContext)
		m_pAudioContext->ReleaseSound(m_pSound);
	m_pSound = nullptr;
}
