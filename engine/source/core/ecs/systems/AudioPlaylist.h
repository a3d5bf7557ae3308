#pragma once
// AudioPlaylist: a numbered list of sounds played on the entity's AudioSource, one entry per animation frame
// (null for a silent frame). The voxel animator fills it and plays entry n when it shows frame n.
//
// Contract:
// - Requires an AudioSource on its entity; takes it at initialization and on enable, drops it on disable.
//   Without it (or disabled) the playlist selects but never plays.
// - SetAudio takes over the caller's reference on the sound; the playlist gives back each entry's reference
//   when the entry is removed (ClearAudio, a replaced entry, the destructor). When a selected entry brings a
//   new sound to the source, the playlist hands the source one reference of its own for it.
// - Removing the last entry drops it; removing any other leaves a null entry, so later numbers stay valid.
// - PlayAudio plays only when the index changes, so a frame sound sounds once when its frame is reached.
// - Main thread only.
#include "core/ecs/Component.h"

#include <vector>

class AudioSource;
class FMODSoundReference;

class AudioPlaylist : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit AudioPlaylist(Entity* pOwner);
	~AudioPlaylist() override;

	void Initialize() override;
	void OnEnable() override;
	void OnDisable() override;

	// Selects the entry and loads its sound, loop points and path into the source, without playing.
	void SetCurrentAudio(unsigned int uiIndex);
	unsigned int GetCurrentAudio() const { return m_uiCurrentAudio; }
	// Selects and plays the entry, unless it is already selected; an index past the end selects nothing.
	void PlayAudio(unsigned int uiIndex);
	// Sets entry i (i at most the number of entries); a null sound leaves the entry removed.
	void SetAudio(unsigned int uiIndex, FMODSoundReference* pSound);
	void ClearAudio();

	AudioSource* m_pAudioSource = nullptr;
	std::vector<FMODSoundReference*> m_Entries;
	unsigned int m_uiCurrentAudio = 0;

private:
	void RemoveEntry(size_t uiIndex);
	FMODSoundReference* EntryAt(unsigned int uiIndex) const;
};
