/*
 * Ends a level in two stages. The collision callback fires once: it stores the current music
 * volume, starts the screen fade and the sound, and saves the unlock records. From then on Tick
 * advances the fade clock, lowers the music if asked to, and requests the world switch when the
 * fade is over. The two stages share the triggered flag, the elapsed time and the stored volume.
 */
#include "level/OpenLevelTrigger.h"

#include "level/WorldSwitch.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/platform/audio/AudioContext.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/playerprefs/PrefAccessor.h"

#include <algorithm>

OpenLevelTrigger::OpenLevelTrigger(World* pWorld) : Entity(pWorld)
{
	m_pAudioContext = pWorld ? pWorld->GetAudioContext() : nullptr;
}

void OpenLevelTrigger::SetFadeTime(float fSeconds)
{
	m_fFadeTime = std::max(0.0f, fSeconds);
}

void OpenLevelTrigger::SetUpAudioSource()
{
	// Called from both Initialize and Start: looking for a source first lets the second call reuse
	// it, and the settings below are applied again.
	m_pAudioSource = GetComponent<AudioSource>();
	if (!m_pAudioSource)
		m_pAudioSource = AddComponent<AudioSource>();
	if (!m_pAudioSource)
		return;
	m_pAudioSource->m_bLooping = false;
	m_pAudioSource->SetFile(STAIRS_SOUND);
	m_pAudioSource->Set3DAudio(false);
}

void OpenLevelTrigger::Initialize()
{
	SetName("Level Completed Trigger");
	if (!m_pAudioContext && m_pWorld)
		m_pAudioContext = m_pWorld->GetAudioContext();
	SetUpAudioSource();
}

void OpenLevelTrigger::Start()
{
	Entity::Start();
	SetUpAudioSource();
	BoxCollider* pCollider = GetComponent<BoxCollider>();
	if (!pCollider)
		pCollider = AddComponent<BoxCollider>();
	if (pCollider)
	{
		pCollider->m_bIgnoreVoxels = true;
		pCollider->m_bTrigger = true;
	}
}

void OpenLevelTrigger::OnCollisionEnter(Collider* pOther, const Manifold&)
{
	if (m_bTriggered || !pOther || !pOther->GetOwner() || !pOther->GetOwner()->HasTag("Player"))
		return;
	// The fade scales this volume down, so it must be read before the first fade step changes it.
	m_fStartMusicVolume = m_pAudioContext ? m_pAudioContext->m_fMusicVolume : 1.0f;
	if (RenderSystem* pRenderSystem = m_pWorld ? dynamic_cast<RenderSystem*>(m_pWorld->m_pRenderSystem) : nullptr)
	{
		pRenderSystem->SetFadeDuration(m_fFadeTime);
		pRenderSystem->m_bFadeOut = true;
	}
	if (m_pAudioSource)
		m_pAudioSource->Play();
	RecordUnlockedWorlds();
	m_bTriggered = true;
}

void OpenLevelTrigger::RecordUnlockedWorlds()
{
	for (const std::string& sWorld : m_WorldsToUnlock)
	{
		// A world that is already unlocked is not marked as new again when the level is replayed.
		if (!g_BoolPrefAccessor.Get("Unlocked" + sWorld, false))
			g_BoolPrefAccessor.Set("NewUnlocked" + sWorld, true);
	}
	PlayerPrefs::Save();
}

bool OpenLevelTrigger::FadeMusic()
{
	// Without music there is nothing to fade: the fade is over.
	if (!m_pAudioContext)
		return false;
	if (m_pAudioContext->GetMusicChannel() && m_pAudioContext->m_fMusicVolume > 0.0f)
	{
		// With a fade of 3 s, 1.5 s elapsed and a start volume of 0.8, this sets 0.4. At 3 s it
		// sets 0 and still returns true; a later tick that reads 0 stops the music.
		m_pAudioContext->SetMusicVolume((m_fFadeTime - m_fFadeElapsed) / m_fFadeTime * m_fStartMusicVolume);
		return true;
	}
	m_pAudioContext->StopMusic();
	return false;
}

void OpenLevelTrigger::Tick(float fDeltaTime)
{
	Entity::Tick(fDeltaTime);
	if (!m_bTriggered || m_bSwitched)
		return;
	// A fade time of 0 skips this block, which also keeps FadeMusic from dividing by zero; the
	// switch then comes on the first tick after the trigger.
	if (m_fFadeTime > 0.0f)
	{
		// Capping the elapsed time keeps the volume factor from going below zero after a long
		// frame.
		if (m_fFadeElapsed < m_fFadeTime)
			m_fFadeElapsed = std::min(m_fFadeElapsed + fDeltaTime, m_fFadeTime);
		if (m_bStopMusic && FadeMusic())
			return;
		// Music that ends early does not shorten the screen fade.
		if (m_fFadeElapsed < m_fFadeTime)
			return;
	}
	// Set before the request, because this entity may tick again before its world is replaced.
	m_bSwitched = true;
	// The false argument opens the loading screen without a worker; the target is then loaded
	// behind it.
	WorldSwitch::SwitchWorld(m_pWorld, m_sWorldName, false, true);
}
