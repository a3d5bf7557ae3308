/*
 * Drives a disc from its start to its removal. Start resolves the managers, copies their tuning
 * values, readies the components and applies the combo's speed and model, in that order, since
 * each step reads what earlier ones set. After that FixedTick picks one path per step: flight,
 * which moves a base position and lays the weave on top, or decay, which shrinks the disc into its
 * partner and then destroys it once its sound has ended. The players' lists of thrown and
 * catchable discs are shared state, cleaned both when decay begins and on destruction.
 */
#include "weapons/Bullet.h"

#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/Logger.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/resources/ResourceManager.h"
#include "general/FindOrCreate.h"
#include "general/managers/GameManager.h"
#include "humanoids/AimPrefab.h"
#include "humanoids/Player.h"
#include "ui/ComboHud.h"
#include "weapons/Weapon.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;

// May be null when no type is current, so callers check before reading from it.
const WeaponManager::Type* CurrentTypeOf(const WeaponManager& manager)
{
	return manager.GetCurrentTypeEntry();
}

// Takes out every occurrence and keeps the order of the rest. The flag is only ever raised, never
// cleared, so callers start it at false.
void RemoveFrom(std::vector<Bullet*>& list, const Bullet* pBullet, bool& bWasThere)
{
	const auto it = std::remove(list.begin(), list.end(), pBullet);
	bWasThere = bWasThere || it != list.end();
	list.erase(it, list.end());
}
} // namespace

Bullet::Bullet(World* pWorld) : Entity(pWorld)
{
}

// Only the two linked players are visited here; StartDecay goes through all players in the world.
Bullet::~Bullet()
{
	// Players that still know this disc forget it, so none follows it after it is gone.
	for (Player* pPlayer : {m_pOwnerPlayer.Get(), m_pPartner.Get()})
	{
		if (!pPlayer)
			continue;
		bool bIgnored = false;
		RemoveFrom(pPlayer->m_ThrownBullets, this, bIgnored);
		RemoveFrom(pPlayer->m_CatchableBullets, this, bIgnored);
		if (pPlayer->m_pRecalledBullet == this)
			pPlayer->m_pRecalledBullet = nullptr;
	}
}

void Bullet::LogError(const std::string& sMessage) const
{
	if (Logger* pLogger = m_pWorld ? m_pWorld->GetLogger() : nullptr)
		pLogger->Log(LL_ERROR, "Bullet", sMessage);
}

void Bullet::Start()
{
	Entity::Start();
	FindManagers();
	TakeTypeValues();
	SetUpComponents();
	ApplyComboStage();
	m_pRenderer->SetLimitRotationAngle(0);
	FitCollider();
	m_fCurrentSpeed = m_fMaxSpeed;
}

void Bullet::FindManagers()
{
	// The cast also yields null when an entity of that name has another type, which then counts as
	// missing.
	m_pGameManager = dynamic_cast<GameManager*>(m_pWorld->FindEntity("GameManager"));
	const Transform* pTransform = GetTransform();
	m_vForward = pTransform->m_Forward;
	m_vRight = pTransform->m_Right;
	// The flight path grows from this point and the forward taken above; turning the disc later
	// does not change its course.
	m_vBasePosition = pTransform->GetPosition();

	SetName("Bullet");
	AddTag("Bullet");

	if (!m_pGameManager)
	{
		LogError("m_pGameManager && \"There should be an gamemanager in the world and Persistent\"");
		m_pGameManager = FindOrCreateEntityOfType<GameManager>(*m_pWorld);
	}
	m_pWeaponManager = dynamic_cast<WeaponManager*>(m_pWorld->FindEntity("Weapon Manager"));
	if (!m_pWeaponManager)
	{
		LogError("m_pWeaponManager && \"Weapon manager is probably not set to persistent or is not found!\"");
		m_pWeaponManager = FindOrCreateEntityOfType<WeaponManager>(*m_pWorld);
	}
}

// The speeds and box height come from the manager itself and are set even without a current type;
// the rest then keeps its earlier values.
void Bullet::TakeTypeValues()
{
	const WeaponManager& manager = *m_pWeaponManager;
	m_fMaxSpeed = manager.m_fBulletSpeed;
	m_fSpeedThreshold = manager.m_fSpeedThreshold;
	m_fBoxHeight = manager.m_fMinimalBulletBoxHeight;
	const WeaponManager::Type* pType = CurrentTypeOf(manager);
	if (!pType)
		return;
	m_fCatchRange = pType->m_fCatchRange;
	m_fAutoCatchRange = pType->m_fAutoCatchRange;
	m_fPerfectCatchRange = pType->m_fPerfectCatchRange;
	m_fMinimumPerfectCatchSpeed = pType->m_fMinimumPerfectCatchSpeed;
	m_fExplosionRange = pType->m_fExplosionRange;
	m_fRotationSpeed = pType->m_fRotationSpeed;
	m_fAnimationTime = pType->m_fAnimationTime;
	m_fAnimationAmplitude = pType->m_fAnimationAmplitude;
	m_uiAnimationLoopMax = pType->m_uiAnimationLoopMax;
	m_fTravelTime = pType->m_fTravelTime;
	m_fDecayTime = pType->m_fDecayTime;
	m_eMovementType = pType->m_eMovementType;
}

// Reuses components that are already there, so none is added twice.
void Bullet::SetUpComponents()
{
	m_pCollider = GetComponent<BoxCollider>();
	if (!m_pCollider)
		m_pCollider = AddComponent<BoxCollider>();
	m_pCollider->m_bContinuousCollision = true;

	m_pAudioSource = GetComponent<AudioSource>();
	if (!m_pAudioSource)
		m_pAudioSource = AddComponent<AudioSource>();
	m_pAudioSource->m_bLooping = false;

	m_pRenderer = GetComponent<VoxRenderer>();
	if (!m_pRenderer)
		m_pRenderer = AddComponent<VoxRenderer>();

	if (m_pGameManager->m_pComboUI)
		m_pGameManager->m_pComboUI->SetComboText(std::to_string(m_pGameManager->m_iCombo));
}

// Scales the maximum speed TakeTypeValues has just set. With thresholds 5, 10 and 20, a combo of 4
// gives stage 0, 5 gives stage 1, 10 gives stage 2 and 20 gives stage 3.
void Bullet::ApplyComboStage()
{
	const GameManager& game = *m_pGameManager;
	const WeaponManager::Type* pType = CurrentTypeOf(*m_pWeaponManager);
	const int c = game.m_iCombo;
	int iStage = 0;
	// A combo of 0 is stage 0 even if the first threshold is 0.
	if (c == 0 || c < game.m_iComboThreshold1)
		iStage = 0;
	else if (c < game.m_iComboThreshold2)
		iStage = 1;
	else if (c < game.m_iComboThreshold3)
		iStage = 2;
	else
		iStage = 3;
	const float multipliers[] = {1.0f, game.m_fSpeedComboMultiplier1, game.m_fSpeedComboMultiplier2,
		game.m_fSpeedComboMultiplier3};
	m_fMaxSpeed *= multipliers[iStage];

	std::string sModelPath;
	if (pType)
	{
		const std::string models[] = {pType->m_sCombo0Model, pType->m_sCombo1Model, pType->m_sCombo2Model,
			pType->m_sCombo3Model};
		// A stage without its own model shows the stage 0 model.
		sModelPath = models[iStage].empty() ? models[0] : models[iStage];
	}
	// The speed multiplier stays applied when no model is found; only the model change is skipped.
	if (sModelPath.empty())
	{
		LogError("!sModelPath.empty() && \"ModelPath can't be empty\"");
		return;
	}
	if (Application* pApplication = m_pWorld->GetApplication())
		m_pRenderer->SetModel(pApplication->GetResourceManager().GetVoxModel(sModelPath));
}

// Needs the model to be set already, as width and depth come from its frame; the height is
// replaced by the manager's minimum.
void Bullet::FitCollider()
{
	m_pCollider->FitToFrame(m_pRenderer->GetFrame());
	const glm::vec3 fitted = m_pCollider->m_vSize;
	m_pCollider->SetSize(glm::vec3(fitted.x, m_fBoxHeight, fitted.z));
	m_pCollider->m_bTrigger = true;
}

// The play state alone is not enough: at least one instance must still hold a channel.
bool Bullet::IsSoundPlaying() const
{
	if (!m_pAudioSource || !m_pWorld->GetAudioContext() || m_pAudioSource->m_ePlayState != AS_PLAYING)
		return false;
	for (const auto& sound : m_pAudioSource->m_Instances)
	{
		for (const AudioInstance& instance : sound.second)
		{
			if (instance.m_pChannel)
				return true;
		}
	}
	return false;
}

// True when the step ends here: the shrink is over and the disc waits for its sound or leaves.
bool Bullet::StepDecay(float dt)
{
	if (m_fDecayTimeLeft > 0.0f)
	{
		m_fDecayTimeLeft = std::max(0.0f, m_fDecayTimeLeft - dt);
		// Runs from 1 down to 0: with a duration of 0.3 and 0.2 left it is about 0.67, so the disc
		// has two thirds of its starting scale.
		const float f = m_fDecayTimeLeft / m_fDecayDuration;
		GetTransform()->SetScale(m_vDecayStartScale * f, false);
		if (m_pPartner)
		{
			// Read anew each step, so the disc closes in on a partner who keeps moving and ends
			// exactly on them.
			const glm::vec3 partner = m_pPartner->GetTransform()->GetPosition();
			GetTransform()->SetPosition(partner + (m_vDecayStartPosition - partner) * f, false);
		}
		return false;
	}
	// The disc stays in the world at zero scale until the sound ends, because its audio source
	// belongs to it.
	if (IsSoundPlaying())
		return true;
	Destroy();
	return true;
}

void Bullet::StepFlight(float dt)
{
	// Once the travel time is over, speed falls evenly from maximum to nothing within the decay
	// time: 280 over 1.4 seconds loses 200 per second.
	if (m_fTravelTimer >= m_fTravelTime && m_fCurrentSpeed > 0.0f)
		m_fCurrentSpeed -= (m_fMaxSpeed / m_fDecayTime) * dt;

	// The last slowing step can take the speed below 0; the check then keeps the disc from moving
	// backwards.
	const float v = m_fCurrentSpeed;
	if (v > 0.0f)
	{
		m_vStepVelocity = m_vForward * v * dt;
		const bool bSine = m_eMovementType == WeaponManager::Type::Sine;
		// A weave needs a period: "Animation Time" of 0 or less flies straight instead of dividing by it.
		const bool bWeave = bSine && m_bWeaving && m_fAnimationTime > 0.0f &&
							(m_uiAnimationLoopMax == 0 || m_uiLoopsDone < m_uiAnimationLoopMax);
		if (bWeave)
		{
			const float T = m_fAnimationTime;
			m_fSineTimer += dt;
			if (m_fSineTimer >= T)
			{
				m_fSineTimer = std::fmod(m_fSineTimer + dt, T);
				++m_uiLoopsDone;
			}
			// The offset starts at 0, swings against the right vector first, reaching -1 at a
			// quarter of the period, and crosses 0 again at half.
			m_vSineOffset = m_vRight * std::sin(2.0f * kPi * m_fSineTimer / T - kPi);
		}
		else
		{
			GetTransform()->Rotate(glm::vec3(0.0f, v * dt * m_fRotationSpeed, 0.0f), false);
		}
		// The base position never includes the weave, so offsets do not add up from step to step.
		m_vBasePosition += m_vStepVelocity;
		GetTransform()->SetPosition(m_vBasePosition + m_fAnimationAmplitude * m_vSineOffset, false);
	}

	m_fLifeTime += dt;

	if (!m_bCatchable)
	{
		// Catching opens once the disc is the larger catch range plus the margin away from the
		// partner's start: 20 + 10 gives 30 units. It is not closed again here.
		const float r = std::max(m_fCatchRange, m_fAutoCatchRange);
		const float d = glm::length(GetTransform()->GetPosition() - m_vPartnerStart);
		if (r + m_fPartnerMargin <= d)
			m_bCatchable = true;
	}
}

void Bullet::FixedTick(const GameTimer& timer)
{
	const float dt = static_cast<float>(timer.GetElapsedSeconds());
	// Counts on every step, even while the disc is recalled or its parent is disabled.
	m_fTravelTimer += dt;

	if (m_bDecaying && StepDecay(dt))
		return;

	// A recalled disc only spins here, at its maximum speed's rate; StepFlight is skipped and does
	// not move it.
	if (m_bRecalled)
		GetTransform()->Rotate(glm::vec3(0.0f, dt * m_fMaxSpeed * m_fRotationSpeed, 0.0f), false);

	if (m_pParent && !m_pParent->IsEnabled(true))
		return;

	if (IsEnabled() && !m_bRecalled && !m_bDecaying)
		StepFlight(dt);
}

void Bullet::StartDecay()
{
	m_bDecaying = true;
	// Scale and position are kept as the start of the shrink, which StepDecay blends from.
	m_vDecayStartScale = GetTransform()->GetScale();
	m_vDecayStartPosition = GetTransform()->GetPosition();

	for (Player* pPlayer : m_pWorld->FindEntitiesOfType<Player>())
	{
		bool bWasThrown = false;
		RemoveFrom(pPlayer->m_ThrownBullets, this, bWasThrown);
		// The aim is hidden only for a player who had thrown this disc and has no ammo left.
		if (bWasThrown && pPlayer->m_pWeapon && pPlayer->m_pWeapon->m_uiAmmo == 0 &&
			!pPlayer->m_pWeapon->m_bUnlimitedAmmo && pPlayer->m_pAim)
			pPlayer->m_pAim->SetEnabled(false);
		bool bIgnored = false;
		RemoveFrom(pPlayer->m_CatchableBullets, this, bIgnored);
		if (pPlayer->m_pRecalledBullet == this)
			pPlayer->m_pRecalledBullet = nullptr;
	}
}
