#pragma once
// OpenLevelTrigger ("Level Completed Trigger"): the trigger box at a level's exit. The first player to walk in
// plays the stairs sound, records the worlds the level unlocks ("NewUnlocked" + path, unless "Unlocked" + path is
// set) in the player preferences and saves them, fades the screen (and with "Stop Music" the music) out over
// "Fade Time", then switches to "World Name" behind the loading screen.
//
// Contract:
// - Triggered once for good: later players change nothing, and the switch is asked for once.
// - The music fade ends at once when there is no audio context or no music channel, so a run without music still
//   leaves the level.
// - The constructor only sets members (it may run on a loader thread); the AudioSource and the BoxCollider are
//   found or added at Initialize and Start, on the main thread.
#include "core/ecs/Entity.h"

#include <string>
#include <vector>

class AudioContext;
class AudioSource;

class OpenLevelTrigger : public Entity
{
	RTTR_ENABLE(Entity)
public:
	static constexpr const char* STAIRS_SOUND = "Content/SFX/PlayerStairs.ogg";

	explicit OpenLevelTrigger(World* pWorld);

	void Initialize() override;
	void Start() override;
	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;
	void Tick(float fDeltaTime) override;

	float GetFadeTime() const { return m_fFadeTime; }
	// Negative values are stored as 0.
	void SetFadeTime(float fSeconds);
	bool IsTriggered() const { return m_bTriggered; }

	std::string m_sWorldName = "Content/Worlds/Menus/Main_Menu.wld";
	AudioContext* m_pAudioContext = nullptr;
	AudioSource* m_pAudioSource = nullptr;
	std::vector<std::string> m_WorldsToUnlock;
	float m_fFadeTime = 3.0f;
	float m_fFadeElapsed = 0.0f;
	float m_fStartMusicVolume = 1.0f;
	bool m_bTriggered = false;
	bool m_bStopMusic = false;

private:
	void SetUpAudioSource();
	void RecordUnlockedWorlds();
	// True while the music is still fading (the tick ends there).
	bool FadeMusic();

	bool m_bSwitched = false;
};
