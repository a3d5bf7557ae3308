/*
 * Holds a source's settings and playback slots and passes requests on to the AudioSystem, which
 * drives the audio context. SetFile fetches a sound and UseSound makes it current with a free
 * slot, while earlier sounds keep theirs in m_Instances. Effects sound through these slots;
 * background music uses the context's music channel, and PlayAsBGM arranges the handover through
 * the current, pending and fade fields of the system. Most setters store the value first and then
 * apply it to the system or the open channels.
 */
#include "core/ecs/systems/AudioSource.h"

#include "core/Application.h"
#include "core/Logger.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/platform/audio/AudioContext.h"
#include "core/resources/SoundReference.h"

#include <algorithm>

AudioSource::AudioSource(Entity* pOwner) : Component(pOwner)
{
	m_pAudioSystem = FindAudioSystem();
}

AudioSource::~AudioSource()
{
	m_ePlayState = AS_STOPPED;
	// Channels are stopped before the references go back, so that the sounds are still held while
	// their channels are being released.
	if (m_pAudioSystem)
		m_pAudioSystem->Stop(this);
	m_sFile.clear();
	for (auto& entry : m_Instances)
	{
		if (entry.first)
			entry.first->GiveBack();
	}
	m_Instances.clear();
	m_pSound = nullptr;
	m_pCurrentInstance = nullptr;
}

AudioSystem* AudioSource::FindAudioSystem() const
{
	World* pWorld = m_pOwner ? m_pOwner->GetWorld() : nullptr;
	if (!pWorld)
		return nullptr;
	// While a world file loads, its audio system exists before it joins the system list.
	AudioSystem* pSystem = pWorld->GetSystem<AudioSystem>();
	return pSystem ? pSystem : pWorld->m_pAudioSystem;
}

void AudioSource::Initialize()
{
	m_pAudioSystem = FindAudioSystem();
}

void AudioSource::OnEnable()
{
	// Restart rather than Play: the channels paused by OnDisable would otherwise stay behind for good.
	if (m_pAudioSystem && m_ePlayState == AS_PLAYING)
		m_pAudioSystem->Restart(this);
}

void AudioSource::OnDisable()
{
	// Passing false leaves the recorded state alone, and m_ePlayState stays AS_PLAYING too, which
	// is what OnEnable looks for when it starts the source again.
	if (m_pAudioSystem)
		m_pAudioSystem->Pause(this, false);
}

void AudioSource::Play()
{
	// Set before the system is asked: an inactive source is refused there, but keeps this state
	// and is started by OnEnable.
	m_ePlayState = AS_PLAYING;
	if (m_pAudioSystem)
		m_pAudioSystem->Play(this);
}

void AudioSource::SetPlay(bool bPlay)
{
	if (!m_pAudioSystem)
		return;
	if (bPlay)
	{
		m_ePlayState = AS_PLAYING;
		m_pAudioSystem->Play(this);
	}
	else
	{
		m_ePlayState = AS_STOPPED;
		m_pAudioSystem->Stop(this);
	}
}

void AudioSource::SetFile(std::string sPath)
{
	if (sPath.empty())
		return;
	// Stored before the lookup, so the path is kept even when there is no application or no sound
	// to be had; the previous sound then stays current.
	m_sFile = std::move(sPath);
	World* pWorld = m_pOwner ? m_pOwner->GetWorld() : nullptr;
	Application* pApplication = pWorld ? pWorld->GetApplication() : nullptr;
	if (!pApplication)
		return;
	FMODSoundReference* pSound = pApplication->GetResourceManager().GetSound(m_sFile);
	if (!pSound)
		return;
	// One reference per sound: a sound this source already used keeps the reference taken back then.
	if (HasSound(pSound))
		pSound->GiveBack();
	// Must come after the HasSound test, since it inserts the key. For a new sound, the reference
	// obtained above becomes the one that key holds.
	UseSound(pSound);
	SetLoopPoints(pSound->m_uiLoopStart, pSound->m_uiLoopEnd);
}

AudioInstance* AudioSource::UseSound(FMODSoundReference* pSound)
{
	if (!pSound)
		return nullptr;
	// Creates an empty slot list the first time a sound is used. With two slots both busy, the
	// search below finds nothing and a third is appended.
	std::deque<AudioInstance>& instances = m_Instances[pSound];
	m_pSound = pSound;
	for (AudioInstance& instance : instances)
	{
		if (!instance.m_pChannel)
		{
			m_pCurrentInstance = &instance;
			return m_pCurrentInstance;
		}
	}
	instances.emplace_back();
	m_pCurrentInstance = &instances.back();
	if (m_pAudioSystem && m_pOwner && m_pOwner->GetWorld() && m_pOwner->GetWorld()->GetApplication())
	{
		m_pOwner->GetWorld()->GetApplication()->GetLogger().Log(LL_INFO, "Audio",
			"Added audio instance " + std::to_string(instances.size()) + " for sound: " + pSound->m_sPath);
	}
	return m_pCurrentInstance;
}

void AudioSource::SetLoopPoints(unsigned int uiA, unsigned int uiB)
{
	// Points given as 5000 and 1000 are stored as start 1000 and end 5000.
	m_uiLoopStart = std::min(uiA, uiB);
	m_uiLoopEnd = std::max(uiA, uiB);
	if (m_uiLoopStart == m_uiLoopEnd)
	{
		m_uiLoopStart = 0;
		m_uiLoopEnd = 0;
		return;
	}
	if (m_pAudioSystem)
		m_pAudioSystem->ApplyLoopPoints(this);
}

void AudioSource::SetLoopCount(int iCount)
{
	m_iLoopCount = iCount < 0 ? -1 : iCount;
	AudioContext* pContext = m_pAudioSystem ? m_pAudioSystem->GetAudioContext() : nullptr;
	if (!pContext)
		return;
	for (auto& entry : m_Instances)
	{
		for (AudioInstance& instance : entry.second)
			pContext->SetLoopCount(instance.m_pChannel, m_bLooping ? m_iLoopCount : 0);
	}
}

void AudioSource::SetVolume(float fVolume)
{
	// A volume of 12 is stored as 10; with a master volume of 0.5 the channels below get 5. The
	// loop covers all sounds, because channels of an earlier file may still be playing.
	m_fVolume = std::clamp(fVolume, 0.0f, 10.0f);
	AudioContext* pContext = m_pAudioSystem ? m_pAudioSystem->GetAudioContext() : nullptr;
	if (!pContext)
		return;
	for (auto& entry : m_Instances)
	{
		for (AudioInstance& instance : entry.second)
			pContext->SetVolume(instance.m_pChannel, m_pAudioSystem->m_fMasterVolume * m_fVolume);
	}
}

void AudioSource::Set3DAudio(bool b3D)
{
	if (b3D == m_b3DAudio)
		return;
	m_b3DAudio = b3D;
	// 3D placement and background music exclude each other: turning 3D on ends music mode here,
	// and SetIsBGM turns 3D off in return.
	if (b3D && m_bIsBGM)
	{
		m_bIsBGM = false;
		m_ePlayState = AS_STOPPED;
		if (m_pAudioSystem)
			m_pAudioSystem->Stop(this);
	}
}

void AudioSource::SetIsBGM(bool bIsBGM)
{
	if (bIsBGM == m_bIsBGM)
		return;
	m_bIsBGM = bIsBGM;
	// A switch in either direction leaves the source stopped with its slots released; it has to be
	// played again in the new mode.
	m_ePlayState = AS_STOPPED;
	if (m_pAudioSystem)
		m_pAudioSystem->Stop(this);
	if (bIsBGM)
		m_b3DAudio = false;
}

float AudioSource::CurrentLength() const
{
	return m_pSound ? m_pSound->m_fLength : 0.0f;
}

float AudioSource::GetPlaybackPosition() const
{
	const float fLength = CurrentLength();
	// The length test also guards the division. At 3 seconds into a 12 second sound the result is
	// 0.25.
	if (fLength <= 0.0f || m_Instances.empty() || !m_pCurrentInstance)
		return 0.0f;
	return m_pCurrentInstance->m_fPosition / fLength;
}

void AudioSource::SetPlaybackPosition(float fFraction)
{
	if (m_Instances.empty() || !m_pSound)
		return;
	auto found = m_Instances.find(m_pSound);
	if (found == m_Instances.end() || found->second.empty())
		return;
	const float fSeconds = std::clamp(fFraction, 0.0f, 1.0f) * CurrentLength();
	for (AudioInstance& instance : found->second)
		instance.m_fPosition = fSeconds;
}

void AudioSource::SetInstancePositions(float fSeconds)
{
	if (m_Instances.empty() || !m_pSound)
		return;
	auto found = m_Instances.find(m_pSound);
	if (found == m_Instances.end())
		return;
	// The inner max keeps the upper bound from dropping below the lower one, which std::clamp does
	// not allow.
	const float fClamped = std::clamp(fSeconds, 0.0f, std::max(0.0f, CurrentLength()));
	for (AudioInstance& instance : found->second)
		instance.m_fPosition = fClamped;
}

void AudioSource::PlayAsBGM(float fFade)
{
	// The first call turns the source into music, which releases its effect channels before the
	// music channel is used.
	if (!m_bIsBGM)
	{
		m_bIsBGM = true;
		m_ePlayState = AS_STOPPED;
		if (m_pAudioSystem)
			m_pAudioSystem->Stop(this);
		m_b3DAudio = false;
	}
	if (!m_pAudioSystem)
		return;
	AudioSystem& system = *m_pAudioSystem;

	// A fade still running is finished at once, so that this request starts from a settled music channel;
	// asking again for the music already waiting for that fade keeps the fade going.
	if (system.m_pPendingBGM && system.m_pPendingBGM != this)
	{
		// With A playing, B waiting and C asking for a 2 second fade: A is paused, B becomes
		// current and starts, and C then waits while B fades.
		if (AudioSource* pCurrent = system.m_pCurrentBGM)
		{
			pCurrent->m_ePlayState = AS_PAUSED;
			system.Pause(pCurrent, true);
		}
		AudioSource* pPending = system.m_pPendingBGM;
		system.m_pCurrentBGM = pPending;
		system.m_pPendingBGM = nullptr;
		// The fade is over: it must not go on lowering the music that has just taken over.
		system.m_fBGMFadeTimer = system.m_fBGMFadeDuration;
		pPending->m_ePlayState = AS_PLAYING;
		system.Play(pPending);
	}

	if (this == system.m_pCurrentBGM || this == system.m_pPendingBGM)
		return;
	// Only the request is noted here; Tick counts the timer up from 0 and starts this source once
	// it reaches fFade.
	if (fFade > 0.0f)
	{
		system.m_pPendingBGM = this;
		system.m_fBGMFadeDuration = fFade;
		system.m_fBGMFadeTimer = 0.0f;
		return;
	}
	AudioContext* pContext = system.GetAudioContext();
	if (system.m_pCurrentBGM && pContext)
	{
		pContext->PauseMusic();
		// The outgoing source keeps the position its music had reached, read before PlayMusic puts
		// the new sound on the channel.
		system.m_pCurrentBGM->SetInstancePositions(pContext->GetPosition(pContext->GetMusicChannel()));
	}
	system.m_pCurrentBGM = this;
	if (pContext)
		pContext->PlayMusic(m_pSound, m_fVolume, m_uiLoopStart, m_uiLoopEnd);
}
