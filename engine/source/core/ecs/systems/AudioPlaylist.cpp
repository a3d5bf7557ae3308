/*
 * Keeps a list of sound references and feeds the selected one to the entity's AudioSource. Playing
 * and editing both go through SetCurrentAudio, which loads the source; RemoveEntry is where a
 * stored reference is given back. The index is kept even when its entry is null or no source is
 * attached.
 */
#include "core/ecs/systems/AudioPlaylist.h"

#include "core/ecs/Entity.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/resources/SoundReference.h"

AudioPlaylist::AudioPlaylist(Entity* pOwner) : Component(pOwner)
{
	m_RequiredComponents.push_back(rttr::type::get<AudioSource>());
}

AudioPlaylist::~AudioPlaylist()
{
	ClearAudio();
	// ClearAudio leaves only null entries behind.
	m_Entries.clear();
}

void AudioPlaylist::Initialize()
{
	m_pAudioSource = m_pOwner ? m_pOwner->GetComponent<AudioSource>() : nullptr;
}

void AudioPlaylist::OnEnable()
{
	m_pAudioSource = m_pOwner ? m_pOwner->GetComponent<AudioSource>() : nullptr;
}

void AudioPlaylist::OnDisable()
{
	m_pAudioSource = nullptr;
}

FMODSoundReference* AudioPlaylist::EntryAt(unsigned int uiIndex) const
{
	return uiIndex < m_Entries.size() ? m_Entries[uiIndex] : nullptr;
}

void AudioPlaylist::SetCurrentAudio(unsigned int uiIndex)
{
	m_uiCurrentAudio = uiIndex;
	FMODSoundReference* pEntry = EntryAt(uiIndex);
	if (!pEntry || !m_pAudioSource)
		return;
	// The source keeps one reference per sound it has used: hand it one only when the sound is new to it.
	if (!m_pAudioSource->HasSound(pEntry))
		pEntry->AddRef();
	// Has to follow the HasSound test: UseSound inserts the sound as a key, after which every
	// sound would look known.
	m_pAudioSource->UseSound(pEntry);
	m_pAudioSource->SetLoopPoints(pEntry->m_uiLoopStart, pEntry->m_uiLoopEnd);
	m_pAudioSource->m_sFile = pEntry->m_sPath;
}

void AudioPlaylist::PlayAudio(unsigned int uiIndex)
{
	// Indices past the end collapse into one: with 3 entries, 7 and then 9 both become 3, and the
	// second call returns as unchanged.
	if (uiIndex > m_Entries.size())
		uiIndex = static_cast<unsigned int>(m_Entries.size());
	if (uiIndex == m_uiCurrentAudio)
		return;
	SetCurrentAudio(uiIndex);
	if (!EntryAt(uiIndex) || !m_pAudioSource || !m_bEnabled)
		return;
	m_pAudioSource->Play();
}

void AudioPlaylist::SetAudio(unsigned int uiIndex, FMODSoundReference* pSound)
{
	if (uiIndex > m_Entries.size())
	{
		// Not stored: the reference handed over goes straight back.
		if (pSound)
			pSound->GiveBack();
		return;
	}
	if (uiIndex == m_Entries.size())
		m_Entries.push_back(nullptr);
	if (m_Entries[uiIndex])
		RemoveEntry(uiIndex);
	if (pSound)
	{
		// RemoveEntry shrinks the list when it removes the last entry: replacing entry 2 of 3
		// leaves 2 entries, so the slot is added back.
		if (m_Entries.size() < uiIndex + 1)
			m_Entries.resize(uiIndex + 1, nullptr);
		m_Entries[uiIndex] = pSound;
	}
	// Selects the current index again, so that a change to that entry reaches the source.
	SetCurrentAudio(m_uiCurrentAudio);
}

void AudioPlaylist::ClearAudio()
{
	// The size shrinks only at the last step: of 3 entries, 0 and 1 become null and 2 is popped.
	for (size_t i = 0; i < m_Entries.size(); ++i)
		RemoveEntry(i);
}

void AudioPlaylist::RemoveEntry(size_t uiIndex)
{
	FMODSoundReference* pEntry = m_Entries[uiIndex];
	if (uiIndex + 1 == m_Entries.size())
		m_Entries.pop_back();
	else
		m_Entries[uiIndex] = nullptr;
	if (pEntry)
		pEntry->GiveBack();
}
