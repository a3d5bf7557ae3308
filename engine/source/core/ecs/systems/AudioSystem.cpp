/*
 * Drives the audio context for the registered sources of one world. m_Sources maps each source to
 * its recorded state, which decides whom PostTick updates and whom a world pause or resume
 * affects. Tick runs the music fade and the handover from the current to the pending source.
 * PostTick moves the listener, reads channel positions, frees finished channels, places the rest
 * and then updates the context. Registration has to come before a source's state can be recorded.
 */
#include "core/ecs/systems/AudioSystem.h"

#include "core/Application.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/platform/audio/AudioContext.h"
#include "core/resources/SoundReference.h"
#include "optick/Profiler.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace
{
// The marker is assigned, never computed, so exact comparison works. It means that no position has
// been seen yet.
bool IsUnset(const glm::vec3& v)
{
	return v.x == -FLT_MAX && v.y == -FLT_MAX && v.z == -FLT_MAX;
}
} // namespace

AudioSystem::AudioSystem(World* pWorld) : ComponentSystem(pWorld)
{
	if (!pWorld)
		return;
	pWorld->m_OnPaused.Subscribe(this, [this](World* pPaused) { OnWorldPaused(pPaused); });
	pWorld->m_OnResumed.Subscribe(this, [this](World* pResumed) { OnWorldResumed(pResumed); });
	m_pAudioContext = pWorld->GetAudioContext();
}

AudioSystem::~AudioSystem()
{
	if (m_pWorld)
	{
		m_pWorld->m_OnPaused.Unsubscribe(this);
		m_pWorld->m_OnResumed.Unsubscribe(this);
	}
	// Sources that outlive the system must not call into it afterwards.
	for (auto& entry : m_Sources)
	{
		// A source that has since been registered with another system keeps that newer pointer.
		if (entry.first->m_pAudioSystem == this)
			entry.first->m_pAudioSystem = nullptr;
	}
	m_Sources.clear();
}

// A source without an owner counts as inactive, which lets Play and PostTick use the owner
// unchecked after this test.
bool AudioSystem::IsActive(const AudioSource* pSource)
{
	const Entity* pOwner = pSource->GetOwner();
	return pOwner && pOwner->IsEnabled(true) && pSource->IsEnabled();
}

void AudioSystem::Record(AudioSource* pSource, E_AudioState eState)
{
	// Looks up without inserting: a source being destroyed calls Stop after it may have been
	// unregistered, and must not get back into the map.
	auto found = m_Sources.find(pSource);
	if (found != m_Sources.end())
		found->second = eState;
}

bool AudioSystem::CanProcess(Component* pComponent)
{
	return dynamic_cast<AudioSource*>(pComponent) != nullptr;
}

void AudioSystem::StartAutoPlay(AudioSource* pSource, bool bRestart)
{
	if (!pSource->m_bAutoPlay)
		return;
	// PlayAsBGM returns early for the source that is already current, so the second start from
	// Initialize does not begin its music again.
	if (pSource->m_bIsBGM)
	{
		pSource->PlayAsBGM(0.0f);
		return;
	}
	pSource->m_ePlayState = AS_PLAYING;
	if (bRestart)
		Restart(pSource);
	else
		Play(pSource);
}

void AudioSystem::Register(Component* pComponent)
{
	// The world registers only what CanProcess accepted.
	assert(dynamic_cast<AudioSource*>(pComponent));
	AudioSource* pSource = static_cast<AudioSource*>(pComponent);
	// The record and the back pointer must exist before the automatic start: Record updates only
	// known sources, and PlayAsBGM works through m_pAudioSystem.
	m_Sources[pSource] = pSource->m_ePlayState;
	pSource->m_pAudioSystem = this;
	StartAutoPlay(pSource, false);
}

void AudioSystem::Unregister(Component* pComponent)
{
	assert(dynamic_cast<AudioSource*>(pComponent));
	AudioSource* pSource = static_cast<AudioSource*>(pComponent);
	if (!pSource->m_sFile.empty())
	{
		Stop(pSource);
		pSource->m_pSound = nullptr;
		pSource->m_pCurrentInstance = nullptr;
	}
	// Tick follows both music pointers, so neither may keep naming a source that has left.
	if (m_pCurrentBGM == pSource)
		m_pCurrentBGM = nullptr;
	if (m_pPendingBGM == pSource)
		m_pPendingBGM = nullptr;
	m_Sources.erase(pSource);
}

void AudioSystem::Initialize()
{
	// Copy first: starting a background source may touch the records.
	std::vector<AudioSource*> sources;
	for (auto& entry : m_Sources)
		sources.push_back(entry.first);
	// A source started at registration already has a channel; restarting gives that one up instead of adding one.
	for (AudioSource* pSource : sources)
		StartAutoPlay(pSource, true);
}

void AudioSystem::Play(AudioSource* pSource)
{
	if (!pSource || !IsActive(pSource) || !pSource->m_pSound || !m_pAudioContext)
		return;
	Record(pSource, AS_PLAYING);
	if (pSource->m_bIsBGM)
	{
		m_pAudioContext->PlayMusic(pSource->m_pSound, pSource->m_fVolume, pSource->m_uiLoopStart, pSource->m_uiLoopEnd);
		return;
	}
	// Each play takes a free slot, so a sound started again while still playing overlaps itself.
	// The sound is already a key of m_Instances, so no further reference is needed.
	AudioInstance* pInstance = pSource->UseSound(pSource->m_pSound);
	const glm::vec3 vPosition = pSource->GetOwner()->GetTransform()->GetPosition();
	m_pAudioContext->Play(pSource->m_pSound, pInstance->m_pChannel, vPosition, pSource->m_fVolume, false);
	m_pAudioContext->SetLoopCount(pInstance->m_pChannel, pSource->m_iLoopCount);
	// Equal points, stored as 0 and 0, stand for the whole sound and set no loop range.
	if (pSource->m_uiLoopStart < pSource->m_uiLoopEnd)
		m_pAudioContext->SetLoopPoints(pInstance->m_pChannel, pSource->m_uiLoopStart, pSource->m_uiLoopEnd);
}

void AudioSystem::Pause(AudioSource* pSource, bool bRecord)
{
	if (!pSource)
		return;
	// Without recording, the source still counts as playing, so a disabled source or a paused
	// world can be started again later. PlayAsBGM records, because there the music really is set
	// aside.
	if (bRecord)
		Record(pSource, AS_PAUSED);
	if (!m_pAudioContext)
		return;
	for (auto& entry : pSource->m_Instances)
	{
		for (AudioInstance& instance : entry.second)
			m_pAudioContext->Pause(instance.m_pChannel);
	}
}

void AudioSystem::Stop(AudioSource* pSource)
{
	if (!pSource || !m_pAudioContext)
		return;
	Record(pSource, AS_STOPPED);
	ReleaseChannels(pSource);
}

void AudioSystem::ReleaseChannels(AudioSource* pSource)
{
	if (!m_pAudioContext)
		return;
	for (auto& entry : pSource->m_Instances)
	{
		for (AudioInstance& instance : entry.second)
		{
			m_pAudioContext->Stop(instance.m_pChannel);
			// A null channel marks the slot as free, so UseSound can hand it out again.
			instance.m_pChannel = nullptr;
			instance.m_fPosition = 0.0f;
		}
	}
}

void AudioSystem::Restart(AudioSource* pSource)
{
	if (!pSource || !IsActive(pSource))
		return;
	// Music plays on the context's own channel, so there are no slots to give up; Play simply asks
	// for the music again.
	if (!pSource->m_bIsBGM)
		ReleaseChannels(pSource);
	Play(pSource);
}

bool AudioSystem::UpdateFinished(AudioSource* pSource)
{
	if (!m_pAudioContext)
		return false;
	bool bSounding = false;
	for (auto& entry : pSource->m_Instances)
	{
		const float fLength = entry.first ? entry.first->m_fLength : 0.0f;
		for (AudioInstance& instance : entry.second)
		{
			if (!instance.m_pChannel)
				continue;
			// Relies on the position PostTick has just read: with a length of 12 seconds, 11.9
			// still sounds and 12 is freed. A sound of length 0 is finished at once.
			if (instance.m_fPosition >= 0.0f && instance.m_fPosition >= fLength)
			{
				m_pAudioContext->Stop(instance.m_pChannel);
				instance.m_pChannel = nullptr;
				instance.m_fPosition = 0.0f;
			}
			else
			{
				bSounding = true;
			}
		}
	}
	// One channel still sounding, under any of the source's sounds, keeps the whole source
	// playing.
	if (bSounding)
		return false;
	Record(pSource, AS_STOPPED);
	return true;
}

void AudioSystem::ApplyLoopPoints(AudioSource* pSource)
{
	if (!m_pAudioContext || !pSource)
		return;
	for (auto& entry : pSource->m_Instances)
	{
		for (AudioInstance& instance : entry.second)
			m_pAudioContext->SetLoopPoints(instance.m_pChannel, pSource->m_uiLoopStart, pSource->m_uiLoopEnd);
	}
}

void AudioSystem::Tick(float fDeltaTime)
{
	TES_PROFILE_EVENT("Audio");
	// Past this test a fade is running and its duration is above zero, since the timer counts up
	// from 0; the division below depends on that.
	if (m_fBGMFadeTimer >= m_fBGMFadeDuration)
		return;
	m_fBGMFadeTimer += fDeltaTime;
	// Half a second into a 2 second fade gives a volume of 0.75. The max catches the last step,
	// which may overshoot the duration.
	if (m_pCurrentBGM && m_pAudioContext)
		m_pAudioContext->SetMusicVolume(std::max(0.0f, (m_fBGMFadeDuration - m_fBGMFadeTimer) / m_fBGMFadeDuration));
	if (m_fBGMFadeTimer < m_fBGMFadeDuration || !m_pAudioContext)
		return;
	if (m_pCurrentBGM)
	{
		m_pAudioContext->PauseMusic();
		// Stores where the outgoing music stopped in its own source, before the pending one takes
		// over the channel.
		m_pCurrentBGM->SetInstancePositions(m_pAudioContext->GetPosition(m_pAudioContext->GetMusicChannel()));
	}
	if (AudioSource* pPending = m_pPendingBGM)
	{
		m_pCurrentBGM = pPending;
		m_pPendingBGM = nullptr;
		// The fade has brought the music volume down to 0, so it is raised to the new source's
		// level before that starts.
		m_pAudioContext->SetMusicVolume(pPending->m_fVolume);
		m_pAudioContext->PlayMusic(pPending->m_pSound, pPending->m_fVolume, pPending->m_uiLoopStart, pPending->m_uiLoopEnd);
	}
}

void AudioSystem::PostTick(float fDeltaTime)
{
	TES_PROFILE_EVENT("Audio");
	if (!m_pAudioContext)
		return;

	const Camera* pCamera = m_pWorld ? m_pWorld->m_pMainCamera : nullptr;
	const Transform* pCameraTransform = pCamera ? pCamera->GetTransform() : nullptr;
	glm::vec3 vListener(0.0f);
	if (pCameraTransform)
	{
		vListener = pCameraTransform->GetPosition();
		// On the first frame the last position is set to the current one, so the listener does not
		// appear to have leapt in from the marker value.
		if (IsUnset(m_vLastPosition))
			m_vLastPosition = vListener;
		m_pAudioContext->SetListener(vListener, vListener - m_vLastPosition, pCameraTransform->m_Forward, pCameraTransform->m_Up);
		m_vLastPosition = vListener;

		// A 3D music stays with the listener.
		AudioChannel* pMusic = m_pAudioContext->GetMusicChannel();
		FMODSoundReference* pCurrentMusic = m_pAudioContext->GetCurrentMusic();
		// The path decides: music whose path contains "_BGM" is left where it is, and other music
		// is moved to the listener.
		if (pMusic && pCurrentMusic && pCurrentMusic->m_sPath.find("_BGM") == std::string::npos)
			m_pAudioContext->Set3DAttributes(pMusic, vListener, glm::vec3(0.0f));
	}

	for (auto& entry : m_Sources)
	{
		AudioSource* pSource = entry.first;
		if (entry.second != AS_PLAYING || !IsActive(pSource))
			continue;
		// Positions are read before UpdateFinished, which judges by them whether a channel has
		// played out.
		for (auto& sound : pSource->m_Instances)
		{
			for (AudioInstance& instance : sound.second)
			{
				if (instance.m_pChannel)
					instance.m_fPosition = m_pAudioContext->GetPosition(instance.m_pChannel);
			}
		}
		// Only a channel that repeats without end can never play out; every other one (a one-shot, or a loop
		// with a finite count, 0 included) is freed once it has.
		const bool bEndless = pSource->m_bLooping && pSource->m_iLoopCount < 0;
		// Record changes a value in m_Sources but adds and removes nothing, so the loop over the
		// map stays valid.
		if (!bEndless && UpdateFinished(pSource))
			pSource->m_ePlayState = AS_STOPPED;

		// A 2D source takes the listener's position with no velocity, and a 3D source overrides
		// both with its own movement.
		glm::vec3 vPosition = vListener;
		glm::vec3 vVelocity(0.0f);
		if (pSource->m_b3DAudio)
		{
			vPosition = pSource->GetOwner()->GetTransform()->GetPosition();
			if (IsUnset(pSource->m_vLastPosition))
				pSource->m_vLastPosition = vPosition;
			vVelocity = vPosition - pSource->m_vLastPosition;
			pSource->m_vLastPosition = vPosition;
		}
		else if (!pCameraTransform)
		{
			// Without a camera there is no listener position to pin a 2D source to, so its
			// channels stay as they are.
			continue;
		}
		for (auto& sound : pSource->m_Instances)
		{
			for (AudioInstance& instance : sound.second)
			{
				if (instance.m_pChannel)
					m_pAudioContext->Set3DAttributes(instance.m_pChannel, vPosition, vVelocity);
			}
		}
	}

	// Comes last, once the listener and the channels have this frame's positions.
	m_pAudioContext->Update();
}

void AudioSystem::OnWorldPaused(World* pWorld)
{
	for (auto& entry : m_Sources)
	{
		// Pauses without recording, so that OnWorldResumed still finds these sources marked as
		// playing.
		if (entry.second == AS_PLAYING && IsActive(entry.first))
			Pause(entry.first, false);
	}
}

void AudioSystem::OnWorldResumed(World* pWorld)
{
	// Gathered first, so that the map is not being walked while the sources restart.
	std::vector<AudioSource*> sources;
	for (auto& entry : m_Sources)
	{
		if (entry.second == AS_PLAYING && IsActive(entry.first))
			sources.push_back(entry.first);
	}
	// Each source starts anew; the channels the pause left behind are given up rather than kept paused forever.
	for (AudioSource* pSource : sources)
		Restart(pSource);
}
