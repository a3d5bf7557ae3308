/*
 * Wraps the sound library's system object so the engine can load sounds, start them on channels
 * and steer them. Initialize creates m_pSystem, and until it succeeds loading and starting do
 * nothing. A sound flows from CreateSound into a sound reference, then through Play or PlayMusic
 * to a channel, which the remaining calls adjust. Play gives its channel to the caller, while the
 * music channel, its volume and its current track are kept here as shared state. The reference
 * taken when a track starts is paired with the release event sent when it is stopped or replaced.
 */
#include "core/platform/audio/FMODContext.h"

#include "core/Logger.h"
#include "core/Platform.h"
#include "core/resources/SoundReference.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr int kMaxChannels = 512;
// Zero switches the pitch shift off, so the velocities passed to the listener and the channels do
// not change how a sound is heard.
constexpr float kDopplerScale = 0.0f;
constexpr float kDistanceFactor = 100.0f; // world units per metre
constexpr float kRolloffScale = 1.0f;

// Copies the components as they are. World units need no conversion here because kDistanceFactor
// tells the library their size.
fmodcore::Vector ToVector(const glm::vec3& v)
{
	return {v.x, v.y, v.z};
}

// Matches the marker anywhere in the path and is case-sensitive: "Town_BGM.ogg" counts as music,
// "Town_bgm.ogg" does not. pSound must not be null.
bool IsBackgroundMusic(const FMODSoundReference* pSound)
{
	return pSound->m_sPath.find("_BGM") != std::string::npos;
}
} // namespace

FMODContext::FMODContext(Platform* pPlatform, Logger* pLogger, fmodcore::OutputType eOutput)
	: m_pPlatform(pPlatform), m_pLogger(pLogger), m_eOutput(eOutput)
{
}

// Releasing the system ends the life of its channels too, so no handle from this context may be
// used afterwards.
FMODContext::~FMODContext()
{
	if (m_pSystem)
		m_pSystem->release();
}

void FMODContext::Log(int iLevel, const std::string& sMessage) const
{
	if (m_pLogger)
		m_pLogger->Log(iLevel, "Audio", sMessage);
}

void FMODContext::Initialize()
{
	// A repeated call keeps the running system. After a failed attempt m_pSystem is null again, so
	// a later call can retry.
	if (m_pSystem)
		return;
	fmodcore::System_Create(&m_pSystem);
	m_pSystem->setOutput(m_eOutput);
	const fmodcore::Result eInit = m_pSystem->init(kMaxChannels, fmodcore::INIT_NORMAL, nullptr);
	if (eInit != fmodcore::OK)
	{
		Log(LL_ERROR, std::string("Couldn't initialize the audio system: ") + fmodcore::ErrorString(eInit));
		// Release the half-made system and clear the pointer, because the other methods take a
		// non-null m_pSystem as ready for use.
		m_pSystem->release();
		m_pSystem = nullptr;
		return;
	}
	m_pSystem->set3DSettings(kDopplerScale, kDistanceFactor, kRolloffScale);
	// Autodetect is a request, so the library is asked which output it really chose. Having no
	// device is only worth a warning, since channels still run silently.
	fmodcore::OutputType eActive = fmodcore::OUTPUTTYPE_AUTODETECT;
	m_pSystem->getOutput(&eActive);
	if (eActive == fmodcore::OUTPUTTYPE_NOSOUND)
		Log(LL_WARNING, "No audio output device found, sounds play silently");
}

void FMODContext::Update()
{
	if (m_pSystem)
		m_pSystem->update();
}

bool FMODContext::CreateSound(const std::string& sPath, fmodcore::Sound** ppSound, bool b3D)
{
	if (!m_pSystem || !ppSound)
		return false;
	// The two parts are joined without a separator, so one of them has to supply it: "data/" +
	// "a.wav" gives "data/a.wav".
	const std::string sFullPath = (m_pPlatform ? m_pPlatform->m_sWorkingDirectory : std::string()) + sPath;
	// Each sound is made looping so that loop points and SetLoopCount take effect on its channels;
	// a one-shot is obtained by setting the count to 0.
	const fmodcore::Mode uiMode =
		fmodcore::MODE_LOOP_NORMAL | fmodcore::MODE_CREATESAMPLE | (b3D ? fmodcore::MODE_3D : 0u);
	// A local pointer receives the result, so a failed load cannot overwrite what the caller
	// already holds.
	fmodcore::Sound* pSound = nullptr;
	const fmodcore::Result eResult = m_pSystem->createSound(sFullPath.c_str(), uiMode, nullptr, &pSound);
	if (eResult != fmodcore::OK)
	{
		// The caller logs the failed load; this line says why.
		Log(LL_WARNING, "Couldn't create sound " + sFullPath + ": " + fmodcore::ErrorString(eResult));
		return false;
	}
	*ppSound = pSound;
	return true;
}

void FMODContext::Play(
	FMODSoundReference* pSound, AudioChannel*& pChannel, const glm::vec3& vPosition, float fVolume, bool bPaused)
{
	if (!pSound || !pSound->m_pSound || !m_pSystem)
		return;
	// An existing handle takes only the pause state; sound, position and volume are ignored. This
	// also holds for a channel that has ended, so a caller must pass null to start the sound
	// again.
	if (pChannel)
	{
		pChannel->setPaused(bPaused);
		return;
	}
	// Started paused, so it never sounds for a moment at full volume or at the origin.
	AudioChannel* pNew = nullptr;
	// On failure pChannel stays null, and the next call tries a fresh start.
	if (m_pSystem->playSound(pSound->m_pSound, nullptr, true, &pNew) != fmodcore::OK)
		return;
	pNew->setVolume(fVolume);
	if (!IsBackgroundMusic(pSound))
	{
		// The channel is switched to 3D whatever mode the sound was loaded with. Music skips this
		// and so is not placed at vPosition.
		pNew->setMode(fmodcore::MODE_3D);
		const fmodcore::Vector position = ToVector(vPosition);
		pNew->set3DAttributes(&position, nullptr);
	}
	// Volume and placement are set by now, so the sound can become audible.
	pNew->setPaused(bPaused);
	pChannel = pNew;
}

void FMODContext::Pause(AudioChannel* pChannel)
{
	if (pChannel)
		pChannel->setPaused(true);
}

// The pointer is passed by value and the caller's copy stays non-null. Handing that copy to Play
// would only set a pause state, so clear it before starting the sound anew.
void FMODContext::Stop(AudioChannel* pChannel)
{
	if (pChannel)
		pChannel->stop();
}

void FMODContext::PlayMusic(FMODSoundReference* pSound, float fVolume, unsigned int uiLoopStart, unsigned int uiLoopEnd)
{
	// Asking for the current track again leaves it running untouched, with its volume and loop
	// points unchanged.
	if (!pSound || !pSound->m_pSound || pSound == m_pCurrentMusic || !m_pSystem)
		return;
	// A volume set while the music was stopped wins once: after StopMusic and SetMusicVolume(0.3),
	// PlayMusic with 1.0 starts at 0.3. The flag is then cleared, so the track after that uses its
	// own argument.
	fVolume = m_bNextMusicVolumeSet ? m_fMusicVolume : std::max(0.0f, fVolume);
	m_bNextMusicVolumeSet = false;
	if (m_pCurrentMusic)
		m_pCurrentMusic->m_OnRelease.Broadcast(m_pCurrentMusic);
	m_pCurrentMusic = pSound;
	// This is the reference the context holds on the track; the matching release is the
	// m_OnRelease broadcast here or in StopMusic.
	m_pCurrentMusic->AddRef();
	if (m_pMusicChannel)
	{
		m_pMusicChannel->stop();
		m_pMusicChannel = nullptr;
	}
	if (m_pSystem->playSound(pSound->m_pSound, nullptr, true, &m_pMusicChannel) != fmodcore::OK)
	{
		m_pMusicChannel = nullptr;
		return;
	}
	// Equal or reversed points, such as 0 and 0, keep the sound's own loop. They are set while the
	// channel is still paused, before anything is heard.
	if (uiLoopStart < uiLoopEnd)
		m_pMusicChannel->setLoopPoints(uiLoopStart, fmodcore::TIMEUNIT_PCM, uiLoopEnd, fmodcore::TIMEUNIT_PCM);
	m_pMusicChannel->setVolume(fVolume);
	m_pMusicChannel->setPaused(false);
	m_fMusicVolume = fVolume;
}

// Continues a paused track only. After StopMusic there is no channel and this does nothing.
void FMODContext::ResumeMusic()
{
	if (m_pMusicChannel)
		m_pMusicChannel->setPaused(false);
}

void FMODContext::PauseMusic()
{
	if (m_pMusicChannel)
		m_pMusicChannel->setPaused(true);
}

void FMODContext::StopMusic()
{
	if (!m_pMusicChannel)
		return;
	m_pMusicChannel->stop();
	m_pMusicChannel = nullptr;
	if (m_pCurrentMusic)
	{
		FMODSoundReference* pMusic = m_pCurrentMusic;
		// Cleared before the broadcast, so a handler that calls back into the context finds no
		// current music and may start the same track again.
		m_pCurrentMusic = nullptr;
		pMusic->m_OnRelease.Broadcast(pMusic);
	}
}

void FMODContext::SetMusicVolume(float fVolume)
{
	// Only the lower bound is enforced; values above 1 pass through and amplify.
	fVolume = std::max(0.0f, fVolume);
	if (!m_pMusicChannel)
	{
		// Music stopped: the volume is kept for the next track, which PlayMusic starts at it.
		if (m_pSystem)
		{
			m_fMusicVolume = fVolume;
			m_bNextMusicVolumeSet = true;
		}
		return;
	}
	m_pMusicChannel->setVolume(fVolume);
	m_fMusicVolume = fVolume;
}

// A paused track still counts as playing, because the library reports a paused channel as playing.
bool FMODContext::IsMusicPlaying()
{
	return IsPlaying(m_pMusicChannel);
}

bool FMODContext::IsPlaying(AudioChannel* pChannel)
{
	if (!pChannel)
		return false;
	// Starts as false so that a failed query on an ended channel reads as not playing.
	bool bPlaying = false;
	pChannel->isPlaying(&bPlaying);
	return bPlaying;
}

float FMODContext::GetLength(FMODSoundReference* pSound)
{
	if (!pSound || !pSound->m_pSound)
		return 0.0f;
	unsigned int uiMilliseconds = 0;
	if (pSound->m_pSound->getLength(&uiMilliseconds, fmodcore::TIMEUNIT_MS) != fmodcore::OK)
		return 0.0f;
	// The library answers in whole milliseconds: 2500 becomes 2.5 seconds.
	return static_cast<float>(uiMilliseconds) * 0.001f;
}

float FMODContext::GetPosition(AudioChannel* pChannel)
{
	if (!pChannel)
		return 0.0f;
	unsigned int uiMilliseconds = 0;
	// A channel the library no longer answers for has played out (or was stopped): report it past any length.
	if (pChannel->getPosition(&uiMilliseconds, fmodcore::TIMEUNIT_MS) != fmodcore::OK)
		return FLT_MAX;
	return static_cast<float>(uiMilliseconds) * 0.001f;
}

float FMODContext::GetVolume(AudioChannel* pChannel)
{
	float fVolume = 1.0f;
	if (!pChannel || pChannel->getVolume(&fVolume) != fmodcore::OK)
		return 1.0f;
	return fVolume;
}

void FMODContext::SetVolume(AudioChannel* pChannel, float fVolume)
{
	if (pChannel)
		pChannel->setVolume(fVolume);
}

void FMODContext::SetPosition(AudioChannel* pChannel, float fSeconds)
{
	if (!pChannel)
		return;
	// Truncated to whole milliseconds; negative or non-finite times start at 0 rather than wrap.
	const double dMilliseconds = std::isfinite(fSeconds) ? static_cast<double>(fSeconds) * 1000.0 : 0.0;
	// The upper bound is the largest unsigned int. A double holds it exactly where a float would
	// round it up out of range, which would make the cast undefined. For example, 1.5 seconds
	// gives 1500 and -2 gives 0.
	const double dClamped = std::clamp(dMilliseconds, 0.0, 4294967295.0);
	pChannel->setPosition(static_cast<unsigned int>(dClamped), fmodcore::TIMEUNIT_MS);
}

void FMODContext::SetListener(
	const glm::vec3& vPosition, const glm::vec3& vVelocity, const glm::vec3& vForward, const glm::vec3& vUp)
{
	if (!m_pSystem)
		return;
	const fmodcore::Vector position = ToVector(vPosition);
	const fmodcore::Vector velocity = ToVector(vVelocity);
	const fmodcore::Vector forward = ToVector(vForward);
	const fmodcore::Vector up = ToVector(vUp);
	// Index 0 is the one listener used. The library expects the forward and up vectors to be of
	// unit length and perpendicular; they are passed on as given.
	m_pSystem->set3DListenerAttributes(0, &position, &velocity, &forward, &up);
}

void FMODContext::Set3DAttributes(AudioChannel* pChannel, const glm::vec3& vPosition, const glm::vec3& vVelocity)
{
	if (!pChannel)
		return;
	const fmodcore::Vector position = ToVector(vPosition);
	const fmodcore::Vector velocity = ToVector(vVelocity);
	pChannel->set3DAttributes(&position, &velocity);
}

void FMODContext::GetLoopPoints(AudioChannel* pChannel, unsigned int& uiStart, unsigned int& uiEnd)
{
	if (!pChannel)
		return;
	// Read into locals first, so the caller's values change only when the query succeeds.
	unsigned int uiFirst = 0;
	unsigned int uiLast = 0;
	if (pChannel->getLoopPoints(&uiFirst, fmodcore::TIMEUNIT_PCM, &uiLast, fmodcore::TIMEUNIT_PCM) != fmodcore::OK)
		return;
	uiStart = uiFirst;
	uiEnd = uiLast;
}

void FMODContext::SetLoopPoints(AudioChannel* pChannel, unsigned int uiStart, unsigned int uiEnd)
{
	if (pChannel)
		pChannel->setLoopPoints(uiStart, fmodcore::TIMEUNIT_PCM, uiEnd, fmodcore::TIMEUNIT_PCM);
}

void FMODContext::SetLoopCount(AudioChannel* pChannel, int iCount)
{
	if (pChannel)
		pChannel->setLoopCount(iCount);
}

// The caller's pointer is not cleared and must not be used after this call.
void FMODContext::ReleaseSound(fmodcore::Sound* pSound)
{
	if (pSound)
		pSound->release();
}
