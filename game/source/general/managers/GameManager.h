#pragma once
// GameManager: the match manager of a level, one entity named "GameManager" in every playable world. It runs the
// match's state machine (weapon load-out, then play), keeps the health both players share with their common
// invincibility time, the combo system (counter, points, timer, thresholds, bonuses, disc speed factors), the force
// bounds of the disc's terrain explosions, and the links to the HUD that shows health and combo.
//
// Contract:
// - The players, the weapon, the disc and the HUD read and write the public fields directly (main thread).
// - The constructor registers "LoadOutCustomization" (GM_LoadOutState, current without Enter) and "Playing"
//   (MenuState); the manager owns both. Writing "State" through reflection switches the machine ("Start" -> load-out,
//   "Play" -> playing, "End" -> only stored); Start enters the state that "State" names.
// - Initialize (first PreTick) links the world's players when "Players" is empty, finds or makes the two "End"
//   markers ("EndEntity <n>" counted per manager), then initializes the current state. Start links the HUD entities
//   by name and exact class, adds the AudioSource (which plays the win and lose music), the LoadOut component and the
//   InputHandler, and marks itself and its players persistent.
// - Tick counts the invincibility and combo timers down while positive (they may end slightly below 0) and ticks the
//   current state.
// - Every link to another entity clears itself when that entity leaves its world.
// - Property setters only set members (a world file may be read on a loader thread), apart from "State", which
//   switches states that touch nothing outside the manager before Initialize.
#include "ai/IFiniteManager.h"
#include "core/ecs/Entity.h"
#include "core/ui/UIComponent.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AudioSource;
class ComboIcon;
class ComboSliderUI;
class ComboUI;
class HealthUI;
class InputHandler;
class Player;
class UIButton;

enum class EGameState : int32_t
{
	Start = 0,
	Play = 1,
	End = 2,
};

// The load-out screen's UI component on the manager's entity; no behaviour beyond the UI component's.
class LoadOut : public UIComponent
{
	RTTR_ENABLE(UIComponent)
public:
	explicit LoadOut(Entity* pOwner) : UIComponent(pOwner) {}
};

class GameManager : public Entity, public IFiniteManager<GameManager>
{
	RTTR_ENABLE(Entity)
public:
	static constexpr const char* LOAD_OUT_STATE = "LoadOutCustomization";
	static constexpr const char* PLAYING_STATE = "Playing";

	explicit GameManager(World* pWorld);
	~GameManager() override;

	void Initialize() override;
	void Start() override;
	void Tick(float fDeltaTime) override;

	void SetGameState(EGameState eState);
	EGameState GetGameState() const { return m_eState; }

	// "Health": stored as an int, read as a float; the setter truncates toward zero.
	float GetHealth() const { return static_cast<float>(m_iHealth); }
	void SetHealth(float fHealth) { m_iHealth = static_cast<int>(fHealth); }

	void AddCombo(int iAmount);
	void AddComboPoints(int iAmount);
	void ResetCombo();

	void MarkPlayersPersistent();

	// The state machine's current state (null before the first one).
	FSMState<GameManager>* GetCurrentGameState() const { return GetCurrentState(); }

	float m_fComboTimer = 0.0f;
	float m_fComboTimerStartingTime = 5.0f;
	int m_iCombo = 0;
	int m_iPreviousComboPoints = 0;
	int m_iComboPoints = 0;
	int m_iTimeBasedBonus1 = 2;
	int m_iTimeBasedBonus2 = 1;
	float m_fBonus1TimeHeld = 1.0f;
	float m_fBonus2TimeHeld = 2.0f;
	int m_iHittingGeometryBonus = 1;
	int m_iHittingEnemyBonus = 2;
	int m_iComboThreshold1 = 2;
	int m_iComboThreshold2 = 4;
	int m_iComboThreshold3 = 6;
	float m_fSpeedComboMultiplier1 = 1.2f;
	float m_fSpeedComboMultiplier2 = 1.4f;
	float m_fSpeedComboMultiplier3 = 1.6f;
	float m_fMinVoxelExplosionRange = 30.0f;
	float m_fMaxVoxelExplosionRange = 80.0f;
	int m_iHealth = 3;
	float m_fInvincibilityTimer = 0.0f;
	float m_fInvincibilityHitDelay = 1.0f;
	std::vector<UIButton*> m_UIButtons;
	HealthUI* m_pHealthUI = nullptr;
	ComboUI* m_pComboUI = nullptr;
	ComboSliderUI* m_pComboSliderUI = nullptr;
	ComboIcon* m_pComboIcon = nullptr;
	float m_fMaxHealth = 5.0f;
	float m_fBulletReturnSpeed = 320.0f;
	bool m_bIsPlaying = false;
	InputHandler* m_pInputHandler = nullptr;
	std::array<Player*, 2> m_Players{};
	std::array<Entity*, 2> m_PlayerEndPositions{};
	EGameState m_eState = EGameState::Start;

	// The AudioSource that Start adds: the win and lose music play through it (null before Start).
	AudioSource* m_pAudioSource = nullptr;

private:
	void LinkPlayers();
	void MakeEndPositions();
	void LinkHud();
	void EnterStateOfGameState(EGameState eState);
	// Calls onGone (which clears the link) when pTarget leaves its world; keyed by the link's address.
	void Watch(Entity* pTarget, const void* pLinkKey, std::function<void()> onGone);
	void StopWatching();

	struct WatchedLink
	{
		Entity* m_pTarget;
		const void* m_pKey;
	};
	std::vector<WatchedLink> m_Watched;
	int m_iEndEntityCounter = 0;
};
