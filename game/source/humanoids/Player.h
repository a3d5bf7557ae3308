#pragma once
// Player: one of the two player characters ("Player" and "Player1"). A Humanoid driven by one player's input
// through its InputHandler, running the states "Idle", "Moving", "Dashing" and "Throw", throwing the disc with its
// Weapon and catching its partner's discs. Both players share the GameManager's health.
//
// Contract:
// - Initialize and Start get or make every component and marker they need (queued components count), so a
//   world file may leave any of them out. Start overwrites "Movement Speed", "Throw Animaton FPS" and
//   "Throw Animaton Time".
// - The input callbacks ("Dash", "Fire", "Special", "Pause_Game") run in the input update; the catch and the
//   recall pull in Tick; movement, the dash-catch window and the catch rumble in FixedTick.
// - A pause request from either character fades the screen and then opens the pause world once.
// - Links to the camera, the game manager, the partner, the markers, the takeover target and the recalled disc
//   empty themselves when those entities go; the pause subscription goes with the player.
// - With one joined player the other character hides inside the joined one, follows it and answers to the same
//   controller; it takes no damage.
// - Main thread only.
#include "ai/IFiniteManager.h"
#include "general/EntityLink.h"
#include "humanoids/Humanoid.h"

#include <string>
#include <vector>

class AimPrefab;
class Bullet;
class Camera;
class GameManager;
class InputHandler;
class RecallPrefab;
class Weapon;

class Player : public Humanoid, public IFiniteManager<Player>
{
	RTTR_ENABLE(Humanoid)
public:
	static constexpr const char* PAUSE_WORLD = "Content/Worlds/Menus/Pause_Menu.wld";
	static constexpr const char* GAME_OVER_WORLD = "Content/Worlds/Menus/Game_Over_Screen.wld";

	explicit Player(World* pWorld);
	~Player() override;

	void Initialize() override;
	void Start() override;
	void Tick(float fDeltaTime) override;
	void FixedTick(const GameTimer& timer) override;
	bool TakeDamage(float fDamage, const glm::vec3& direction, float fForce) override;
	void Die() override;
	bool IsAlive() const override;

	void SetupComponents();
	void OnDash();
	void OnFire();
	void OnSpecial();
	void OnPauseGame();
	void OnWorldPaused(World* pWorld);
	void Catch();

	bool IsInState(const std::string& sName) const
	{
		return GetCurrentState() && GetCurrentState() == FindState(sName);
	}
	bool HasDiscInHand() const;

	float GetMovementSpeed() const { return m_fMovementSpeed; }
	void SetMovementSpeed(float fSpeed) { m_fMovementSpeed = fSpeed; }

	std::string m_sIdleAnimation;
	int m_iIdleAnimationFPS = 10;
	std::string m_sMovingAnimation;
	int m_iMovingAnimationFPS = 15;
	std::string m_sDashAnimation;
	int m_iDashAnimationFPS = 63;
	std::string m_sThrowAnimation;
	int m_iThrowAnimationFPS = 30;
	float m_fThrowAnimationTime = 0.2f;
	float m_fBulletReturnSpeed = 300.0f;
	bool m_bDashing = false;
	EntityLink<GameManager> m_pGameManager;
	EntityLink<Camera> m_pCamera;
	InputHandler* m_pInputHandler = nullptr;
	float m_fMoveRight = 0.0f;
	float m_fMoveForward = 0.0f;
	float m_fRotateRight = 0.0f;
	float m_fRotateUp = 0.0f;
	float m_fJumpForce = 100.0f;
	float m_fMovementSpeed = 250.0f;
	float m_fDashSpeed = 700.0f;
	float m_fDashDuration = 0.19f;
	float m_fDashCooldown = 0.7f;
	bool m_bCanCatch = false;
	EntityLink<AimPrefab> m_pAim;
	EntityLink<RecallPrefab> m_pRecall;
	Weapon* m_pWeapon = nullptr;
	std::vector<Bullet*> m_ThrownBullets;
	std::vector<Bullet*> m_CatchableBullets;
	float m_fPerfectCatchMargin = 1.0f;
	float m_fRumbleDuration = 0.25f;
	float m_fRumbleTimer = 0.25f;
	float m_fPerfectCatchTimer = 0.0f;
	float m_fDashCooldownTimer = 0.0f;
	EntityLink<Bullet> m_pRecalledBullet;
	bool m_bRecalling = false;
	bool m_bRumble = false;
	bool m_bRumbleStarted = false;
	EntityLink<Entity> m_pTakeoverTarget;
	float m_fSavedMusicVolume = 1.0f;
	bool m_bGameOver = false;
	bool m_bNamedPlayer1 = false;
	bool m_bPauseRequested = false;
	EntityLink<Player> m_pPartner;

private:
	void ForceStartValues();
	void FindMarkers();
	void SetUpCharacter();
	void HandOverDisc();
	void BindActions();
	void TintForPlayer2();
	void StartTakeover();
	void FitColliderOnceModelShows();
	void TickGameOver();
	void TickPause();
	void PullRecalledDisc(float dt);
	void Recall(Bullet* pBullet);
	void StopRumble();
	void TickRumble(float s);
	void SetMarkerEnabled(Entity* pMarker, bool bEnabled);

	bool m_bSubscribedToPause = false;
	bool m_bTintPending = false;
	// The game-over switch was asked for; nothing of the tick runs until the world goes.
	bool m_bGameOverSwitched = false;
};
