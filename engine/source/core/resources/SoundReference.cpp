/*
 * Creates a sound through the audio context and reads its optional loop points from a sidecar
 * file. The loop points are read even when creation fails, so the load result depends on the audio
 * context alone. Unload and the destructor share one release path that clears the pointer, so
 * running both releases the sound once.
 */
#include "core/resources/SoundReference.h"

#include "core/platform/audio/AudioContext.h"
#include "core/resources/ResourceFile.h"

#include <cerrno>
#include <cstdlib>

namespace
{
// A C-style unsigned number (decimal, 0x hexadecimal, leading 0 octal) filling the whole token.
bool ParseLoopPoint(const std::string& sToken, uint32_t& uiValue)
{
	// strtoull itself skips leading spaces and accepts a sign, so the first character must be a
	// digit.
	if (sToken.empty() || sToken[0] < '0' || sToken[0] > '9')
		return false;
	// strtoull reports overflow through errno and does not reset it on success.
	errno = 0;
	char* pEnd = nullptr;
	const unsigned long long ullValue = std::strtoull(sToken.c_str(), &pEnd, 0);
	if (errno != 0 || *pEnd != '\0' || ullValue > UINT32_MAX)
		return false;
	uiValue = static_cast<uint32_t>(ullValue);
	return true;
}
} // namespace

FMODSoundReference::~FMODSoundReference()
{
	ReleaseSound();
}

bool FMODSoundReference::Load(const std::string& sPath)
{
	const bool b3D = sPath.find("_BGM") == std::string::npos;
	const bool bCreated = m_pAudioContext && m_pAudioContext->CreateSound(sPath, &m_pSound, b3D);
	ReadLoopPoints(sPath);
	m_bLoaded = bCreated;
	return m_bLoaded;
}

void FMODSoundReference::Unload()
{
	ReleaseSound();
	m_bLoaded = false;
}

void FMODSoundReference::ReadLoopPoints(const std::string& sPath)
{
	std::vector<uint8_t> data;
	if (!tes::resources::ReadSidecar(m_pFileSystem, sPath + ".cfg", data))
		return;
	// A token that is not a number leaves its loop point as it was.
	const std::vector<std::string> tokens = tes::resources::SplitTokens(data, 2);
	if (tokens.size() > 0)
		ParseLoopPoint(tokens[0], m_uiLoopStart);
	if (tokens.size() > 1)
		ParseLoopPoint(tokens[1], m_uiLoopEnd);
}

void FMODSoundReference::ReleaseSound()
{
	if (!m_pSound)
		return;
	if (m_pAudioContext)
		m_pAudioContext->ReleaseSound(m_pSound);
	m_pSound = nullptr;
}
