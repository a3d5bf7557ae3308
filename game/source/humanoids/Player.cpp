/*
 * Turns input into movement, facing and state changes for one player character, and carries damage
 * and death over to a health shared through the game manager. Initialize and Start gather
 * components and markers; Start then binds the input callbacks and may hide the character inside
 * the other one. Tick runs the state, samples the axes and handles the disc, while FixedTick turns
 * the sampled axes into a facing and a velocity. Pause and game over both work in two steps: a
 * callback or Die starts the screen fade, and later ticks switch worlds once the fade has
 * finished.
 */
#include "humanoids/Player.h"

#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/platform/audio/AudioContext.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/ui/SpriteRenderer.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/input/InputHandler.h"
#include "general/GameState.h"
#include "general/managers/GameManager.h"
#include "general/FlashBehavior.h"
#include "general/ParticleCorpse.h"
#include "humanoids/AimPrefab.h"
#include "humanoids/PlayerMarkers.h"
#include "humanoids/RecallPrefab.h"
#include "humanoids/PlayerStates.h"
#include "level/WorldSwitch.h"
#include "ui/HealthUI.h"
#include "weapons/Bullet.h"
#include "weapons/Weapon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr uint32_t kPlayer2Colour = 0xFFF23A18;

const char* const kFemaleAnimations[] = {
	"Content/Character_Models/Player/Main_Char_Female_Idle.anim.vox",
	"Content/Character_Models/Player/Main_Char_Female_Walk_FastPaced.anim.vox",
	"Content/Character_Models/Player/Main_Char_Female_Dash.anim.vox",
	"Content/Character_Models/Player/Main_Char_Female_Throw_w_Effect.anim.vox",
};
const char* const kMaleAnimations[] = {
	"Content/Character_Models/Player/Main_Char_Male_Idle.anim.vox",
	"Content/Character_Models/Player/Main_Char_Male_Walk_FastPaced.anim.vox",
	"Content/Character_Models/Player/Main_Char_Male_Dash.anim.vox",
	"Content/Character_Models/Player/Main_Char_Male_Throw.anim.vox",
};

RenderSystem* RenderSystemOf(World* pWorld)
{
	return pWorld ? dynamic_cast<RenderSystem*>(pWorld->m_pRenderSystem) : nullptr;
}

void DisableComponent(Component* pComponent)
{
	if (pComponent)
		pComponent->SetEnabled(false);
}
} // namespace

Player::Player(World* pWorld) : Humanoid(pWorld)
{
	SetName("Player");
	m_pStateMachine = new FiniteStateMachine<Player>(this);
	AddState({"Idle", new Hum_IdleState()});
	AddState({"Moving", new Hum_MoveState()});
	AddState({"Dashing", new Hum_DashState()});
	AddState({"Throw", new Hum_ThrowState()});
}

Player::~Player()
{
	if (m_pInputHandler)
		m_pInputHandler->SetVibration(0.0f, 0.0f);
	if (m_bSubscribedToPause && m_pWorld)
		m_pWorld->m_OnPaused.Unsubscribe(this);
}

void Player::ForceStartValues()
{
	m_fMovementSpeed = 200.0f;
	m_iThrowAnimationFPS = 33;
	m_fThrowAnimationTime = 0.12f;
}

void Player::FindMarkers()
{
	const PlayerMarkers markers = FindOrCreatePlayerMarkers(*this);
	m_pAim = markers.m_pAim;
	m_pRecall = markers.m_pRecall;
}

void Player::Initialize()
{
	Humanoid::Initialize();
	AddTag("Player");
	FindMarkers();
	SetupComponents();
	ForceStartValues();
}

// Called from both Initialize and Start, so each part is looked up before one is added. A collider
// is only searched for here, and it is fitted only if the renderer already has a frame; otherwise
// FitColliderOnceModelShows takes care of it after Start.
void Player::SetupComponents()
{
	m_pInputHandler = GetComponent<InputHandler>();
	if (!m_pInputHandler)
		m_pInputHandler = AddComponent<InputHandler>();
	m_pWeapon = GetComponent<Weapon>();
	if (!m_pWeapon)
		m_pWeapon = AddComponent<Weapon>();
	if (!m_pRenderer)
		m_pRenderer = GetComponent<VoxRenderer>();
	if (!m_pRenderer)
		m_pRenderer = AddComponent<VoxRenderer>();
	if (!m_pCollider)
		m_pCollider = GetComponent<BoxCollider>();
	if (m_pCollider && m_pRenderer && m_pRenderer->GetFrame())
		m_pCollider->FitToFrame(m_pRenderer->GetFrame());
	if (!m_pAnimator)
		m_pAnimator = GetComponent<VoxAnimator>();
	if (!m_pAnimator)
		m_pAnimator = AddComponent<VoxAnimator>();
}

// The name picks the table: "Player" gets the female models, "Player1" the male ones and, through
// m_bNamedPlayer1, the male hit sound. Any other name leaves the four paths alone and keeps the
// animator's own list.
void Player::SetUpCharacter()
{
	const char* const* pAnimations = nullptr;
	if (m_sName == "Player")
		pAnimations = kFemaleAnimations;
	else if (m_sName == "Player1")
	{
		m_bNamedPlayer1 = true;
		pAnimations = kMaleAnimations;
	}
	if (!pAnimations)
	{
		if (m_pAnimator)
			m_pAnimator->SetAnimations(m_pAnimator->GetAnimations());
		return;
	}
	m_sIdleAnimation = pAnimations[0];
	m_sMovingAnimation = pAnimations[1];
	m_sDashAnimation = pAnimations[2];
	m_sThrowAnimation = pAnimations[3];
	std::vector<std::string> list;
	for (const std::string* pPath : {&m_sIdleAnimation, &m_sMovingAnimation, &m_sDashAnimation, &m_sThrowAnimation})
	{
		if (!pPath->empty())
			list.push_back(*pPath);
	}
	if (m_pAnimator)
		m_pAnimator->SetAnimations(list);
}

bool Player::HasDiscInHand() const
{
	return m_pWeapon && m_pWeapon->HasDiscInHand();
}

void Player::SetMarkerEnabled(Entity* pMarker, bool bEnabled)
{
	if (pMarker)
		pMarker->SetEnabled(bEnabled);
}

// Sets who may catch from who holds the disc: with it in hand this player cannot catch, its
// partner can, and the aim marker shows; without it the roles are reversed and the recall marker
// shows. Only this player's own markers are touched.
void Player::HandOverDisc()
{
	const bool bInHand = HasDiscInHand();
	m_bCanCatch = !bInHand;
	if (m_pPartner)
		m_pPartner->m_bCanCatch = bInHand;
	SetMarkerEnabled(m_pAim, bInHand);
	SetMarkerEnabled(m_pRecall, !bInHand);
}

void Player::BindActions()
{
	m_pInputHandler->BindDefaultAction("Dash", [this] { OnDash(); });
	m_pInputHandler->BindDefaultAction("Special", [this] { OnSpecial(); });
	m_pInputHandler->BindDefaultAction("Fire", [this] { OnFire(); });
	m_pInputHandler->BindDefaultAction("Pause_Game", [this] { OnPauseGame(); });
}

// Markers made by this player's Initialize set up their renderers a frame later; until both have one the tint
// is tried again each tick.
void Player::TintForPlayer2()
{
	// Cleared first, so that a player on another controller is not tried again. It is set again at
	// the end only while a marker exists without its renderer; a marker that is gone does not keep
	// the retry alive.
	m_bTintPending = false;
	if (!m_pInputHandler || m_pInputHandler->GetPlayerHandle() != 2)
		return;
	if (m_pAim && m_pAim->m_pVoxRenderer)
	{
		m_pAim->m_pVoxRenderer->m_uiColorOverride = kPlayer2Colour;
		m_pAim->m_pVoxRenderer->m_bModelChanged = true;
	}
	if (m_pRecall && m_pRecall->m_pSpriteRenderer)
		m_pRecall->m_pSpriteRenderer->m_Color = VColor::Unpack(kPlayer2Colour);
	m_bTintPending = (m_pAim && !m_pAim->m_pVoxRenderer) || (m_pRecall && !m_pRecall->m_pSpriteRenderer);
}

void Player::Start()
{
	// 1.
	Humanoid::Start();
	SetupComponents();
	ForceStartValues();

	// 2. The collider may still be waiting to be added this frame.
	if (BoxCollider* pCollider = GetComponentAll<BoxCollider>())
	{
		m_pCollider = pCollider;
		pCollider->m_bTrigger = false;
	}

	// 3.
	if (!m_bSubscribedToPause)
	{
		m_pWorld->m_OnPaused.Subscribe(this, [this](World* pWorld) { OnWorldPaused(pWorld); });
		m_bSubscribedToPause = true;
	}

	// 4. and 5.
	SetUpCharacter();
	if (m_pCollider)
	{
		m_pCollider->m_bContinuousCollision = true;
		m_pCollider->SetAutoFit(true);
	}

	// 6.
	m_bRecalling = false;
	// Without a game manager TakeDamage refuses every hit and IsAlive falls back on the player's
	// own health.
	m_pGameManager = dynamic_cast<GameManager*>(m_pWorld->FindEntity("GameManager"));

	// 7. to 10.
	HandOverDisc();
	BindActions();
	TintForPlayer2();
	// HandOverDisc has just shown this marker to a player without the disc. At the start it is
	// hidden again, until the partner's throw in OnFire shows it.
	SetMarkerEnabled(m_pRecall, false);
	m_bPauseRequested = false;

	// 11.
	m_pCamera = m_pWorld->m_pMainCamera;

	// 12. and 13.
	ChangeState("Idle", true);
	// Has to come after the collider setup: it makes the collider a trigger and calls off the auto
	// fit, undoing what the steps above set.
	StartTakeover();
}

void Player::StartTakeover()
{
	if (g_iJoinedPlayers != 1)
		return;
	const bool bTakesOver = m_sName == "Player1" ? g_bPlayer1Joined : g_bPlayer2Joined;
	if (!bTakesOver)
		return;
	Entity* pTarget = m_pWorld->FindEntity(m_sName == "Player1" ? "Player" : "Player1");
	if (!pTarget)
		return;
	m_pTakeoverTarget = pTarget;

	if (m_pCollider)
	{
		m_pCollider->m_bTrigger = true;
		// The hidden character keeps its vanishing box: its fit to the model, still waiting, is called off.
		m_pCollider->SetAutoFit(false);
		m_pCollider->SetSize(glm::vec3(FLT_MIN));
	}
	DisableComponent(m_pPhysicsBody);
	DisableComponent(m_pRenderer);
	DisableComponent(m_pAudioSource);

	const int iWanted = m_sName == "Player1" ? 1 : 2;
	InputContextNew* pInput = m_pWorld->GetInputContext();
	// The handle is capped by the number of players the input knows: "Player" wants 2, but with a
	// count of 1 it gets min(2, 1) = 1. Without an input context the wanted handle stands.
	const int iPlayers = pInput ? pInput->m_iPlayerCount : iWanted;
	m_pInputHandler->SetPlayerHandle(std::min(iWanted, iPlayers));

	GetTransform()->SetPosition(pTarget->GetTransform()->GetPosition(), false);
}

void Player::FitColliderOnceModelShows()
{
	// The start's fit waits while the animator has not yet put a model on the renderer, and the collider only
	// tries again at its own start, which has passed: without this the character's box stays of size zero, and
	// neither a monster's blow nor a projectile ever touches it.
	if (m_pCollider && m_pCollider->IsAutoFitPending() && !m_pTakeoverTarget)
		m_pCollider->SetAutoFit(true);
}

void Player::OnWorldPaused(World*)
{
	if (m_pInputHandler)
		m_pInputHandler->SetVibration(0.0f, 0.0f);
}

// Scales the music by the fade, so a saved volume of 0.8 at a fade of 0.5 plays at 0.4. Using the
// volume saved in Die rather than the current one keeps the factors from multiplying up tick after
// tick.
void Player::TickGameOver()
{
	AudioContext* pAudio = m_pWorld->GetAudioContext();
	RenderContext* pRender = m_pWorld->GetRenderContext();
	if (pAudio && pRender)
		pAudio->SetMusicVolume(pRender->m_fFade * m_fSavedMusicVolume);
	RenderSystem* pRenderSystem = RenderSystemOf(m_pWorld);
	if (!pRenderSystem || !pRenderSystem->IsFadedOut())
		return;
	if (pAudio)
	{
		pAudio->StopMusic();
		// The fade has scaled the volume down, so it is raised again for whatever music plays
		// next.
		pAudio->SetMusicVolume(0.75f);
	}
	// Switch once: the world is swapped between frames, and the players tick again until then.
	for (Player* pPlayer : m_pWorld->FindEntitiesOfType<Player>())
		pPlayer->m_bGameOverSwitched = true;
	m_bGameOverSwitched = true;
	WorldSwitch::SwitchWorld(m_pWorld, GAME_OVER_WORLD, false, false);
}

void Player::TickPause()
{
	if (!m_bPauseRequested)
		return;
	RenderSystem* pRenderSystem = RenderSystemOf(m_pWorld);
	if (!pRenderSystem || !pRenderSystem->IsFadedOut())
		return;
	// Either character may ask; the first to see the faded screen opens the pause world for both.
	for (Player* pPlayer : m_pWorld->FindEntitiesOfType<Player>())
		pPlayer->m_bPauseRequested = false;
	m_bPauseRequested = false;
	m_pWorld->OpenWorld(PAUSE_WORLD, false);
}

void Player::Tick(float fDeltaTime)
{
	if (m_pTakeoverTarget)
		GetTransform()->SetPosition(m_pTakeoverTarget->GetTransform()->GetPosition(), false);
	// m_bGameOver is set only on the character that died, m_bGameOverSwitched on all of them, so
	// the survivor plays on until the switch is asked for.
	if (m_bGameOver || m_bGameOverSwitched)
	{
		if (!m_bGameOverSwitched)
			TickGameOver();
		return;
	}
	TickPause();
	if (m_bTintPending)
		TintForPlayer2();
	FitColliderOnceModelShows();
	Humanoid::Tick(fDeltaTime);
	if (FSMState<Player>* pState = GetCurrentState())
		pState->Tick(this, fDeltaTime);
	if (m_fDashCooldownTimer > 0.0f)
		m_fDashCooldownTimer -= fDeltaTime;
	// Read after the state's Tick, which therefore runs with the axes of the tick before;
	// FixedTick uses the values stored here.
	if (m_pInputHandler)
	{
		m_fMoveRight = m_pInputHandler->GetAxis("MoveRight");
		m_fMoveForward = m_pInputHandler->GetAxis("MoveForward");
		m_fRotateRight = m_pInputHandler->GetAxis("RotateRight");
		m_fRotateUp = m_pInputHandler->GetAxis("RotateUp");
	}
	if (!HasDiscInHand() && m_bCanCatch)
		Catch();
	// Comes after Catch, which ends the recall when it takes the recalled disc, so a caught disc
	// is not pulled any further.
	PullRecalledDisc(fDeltaTime);
}

void Player::FixedTick(const GameTimer& timer)
{
	const float s = static_cast<float>(timer.GetElapsedSeconds());
	if (FSMState<Player>* pState = GetCurrentState())
		pState->FixedTick(this, timer);
	// Held during a dash and counted down only afterwards: with the default margin of 1 a catch
	// still counts as a dash catch for one second after the dash.
	if (m_fPerfectCatchTimer > 0.0f && !IsInState("Dashing"))
		m_fPerfectCatchTimer -= s;

	if ((m_fMoveRight != 0.0f || m_fMoveForward != 0.0f) && m_pCamera)
	{
		// The stick vector is turned by the camera, flattened onto the ground and normalised, so
		// neither the camera's tilt nor a half-pushed stick slows the player: the speed is the
		// full m_fMovementSpeed, 200 after Start.
		const glm::vec3 v = m_pCamera->GetTransform()->m_Rotation * glm::vec3(m_fMoveRight, 0.0f, m_fMoveForward);
		const glm::vec3 ground(v.x, 0.0f, v.z);
		if (glm::length(ground) > 0.0f)
		{
			m_vFacing = glm::normalize(ground);
			m_vVelocity = m_vFacing * m_fMovementSpeed;
		}
	}
	else
	{
		m_vVelocity = glm::vec3(0.0f);
	}

	// Runs after movement so that the aiming stick wins: facing follows it while velocity keeps
	// the walking direction.
	if ((m_fRotateRight != 0.0f || m_fRotateUp != 0.0f) && m_pCamera)
	{
		glm::vec3 aim = m_pCamera->GetTransform()->m_Rotation * glm::vec3(m_fRotateRight, 0.0f, m_fRotateUp);
		aim.y = 0.0f;
		if (glm::length(aim) > 0.0f)
			m_vFacing = glm::normalize(aim);
	}

	TickRumble(s);
}

void Player::OnDash()
{
	if (m_fDashCooldownTimer > 0.0f || !IsInState("Moving"))
		return;
	ChangeState("Dashing", true);
	// The cooldown counts from the press, so the dash itself is part of it.
	m_fDashCooldownTimer = m_fDashCooldown;
	m_fPerfectCatchTimer = m_fPerfectCatchMargin;
}

void Player::OnPauseGame()
{
	m_bPauseRequested = true;
	if (RenderSystem* pRenderSystem = RenderSystemOf(m_pWorld))
	{
		pRenderSystem->SetFadeDuration(0.2f);
		pRenderSystem->m_bFadeOut = true;
	}
}

// Replaces the base version entirely: the immunity timer sits in the game manager, so a hit on one
// player also protects the other that shares it.
bool Player::TakeDamage(float fDamage, const glm::vec3& direction, float fForce)
{
	if (!m_pGameManager || m_pGameManager->m_fInvincibilityTimer > 0.0f || m_bDashing || m_pTakeoverTarget)
		return false;

	GameManager& game = *m_pGameManager;
	// Health and damage are both cut to whole numbers: 3 health and 1.9 damage give 3 - 1 = 2, and
	// a damage of 0.5 takes nothing but still counts as a hit.
	game.SetHealth(static_cast<float>(static_cast<int>(game.GetHealth()) - static_cast<int>(fDamage)));
	if (game.m_pHealthUI && game.m_pHealthUI->m_pSprite && game.m_fMaxHealth != 0.0f)
	{
		// A health below 0 crops to nothing, never to a negative width.
		const float fHealth = std::max(game.GetHealth(), 0.0f);
		game.m_pHealthUI->m_pSprite->m_CullingEnd = glm::vec2(fHealth / game.m_fMaxHealth, 1.0f);
	}
	game.m_fInvincibilityTimer = game.m_fInvincibilityHitDelay;
	if (m_pFlash)
		m_pFlash->Flash();

	// Normalising a zero vector would give NaN. With d at zero the force becomes (0, fForce, 0), a
	// push straight up.
	const glm::vec3 d = glm::length(direction) > 0.0f ? glm::normalize(direction) : glm::vec3(0.0f);
	m_vDamageOffset = fForce * glm::vec3(d.x, 1.0f, d.z);
	if (m_pPhysicsBody)
		m_pPhysicsBody->AddForce(m_vDamageOffset);

	if (!IsAlive())
		Die();

	if (m_pAudioSource)
	{
		m_pAudioSource->SetFile(m_bNamedPlayer1 ? "Content/SFX/PlayerMaleHit.ogg" : "Content/SFX/PlayerFemaleHit.ogg");
		m_pAudioSource->Play();
	}
	return true;
}

bool Player::IsAlive() const
{
	if (m_pGameManager)
		return m_pGameManager->GetHealth() > 0.0f;
	return GetHealth() > 0.0f;
}

// Leaves out Humanoid::Die and keeps the entity, because its Tick has to fade the music and switch
// the world. The guard keeps a second call from making another corpse or saving a volume already
// faded.
void Player::Die()
{
	if (m_bGameOver || m_bGameOverSwitched)
		return;
	ParticleCorpse* pCorpse = new ParticleCorpse(m_pWorld);
	pCorpse->GetTransform()->SetPosition(GetTransform()->GetPosition(), false);
	pCorpse->GetTransform()->SetRotation(GetTransform()->m_Rotation, false);
	pCorpse->GetTransform()->SetScale(GetTransform()->GetScale(), false);
	m_pWorld->AddEntity(pCorpse);
	if (m_pRenderer)
		pCorpse->SetVoxModelFile(m_pRenderer->GetFile());
	pCorpse->m_vMinParticleVelocity = m_vMaximalParticleForce;
	pCorpse->m_vMaxParticleVelocity = -m_vMaximalParticleForce;
	pCorpse->m_fSpreadAngle = 180.0f;

	DisableComponent(m_pRenderer);

	if (AudioContext* pAudio = m_pWorld->GetAudioContext())
		m_fSavedMusicVolume = pAudio->m_fMusicVolume;
	m_bGameOver = true;
	if (RenderSystem* pRenderSystem = RenderSystemOf(m_pWorld))
		pRenderSystem->m_bFadeOut = true;
}
