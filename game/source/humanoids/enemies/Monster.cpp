/*
 * Drives an enemy from spawn to death. Initialize gathers components, Start sets them up and
 * enters Idle, Tick runs the current state while there is health, and the fixed step grows the
 * monster in, runs the state's fixed part and copies the body's velocity back. Contacts with a
 * player go through MeleeHit, while Shoot builds a bullet; m_fSpawnTime gates both.
 * m_pClosestTarget must be set before Attack or Shoot. The destructor drops the renderer and
 * collider subscriptions, since their handlers capture this monster.
 */
#include "humanoids/enemies/Monster.h"

#include "core/GameTimer.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "general/FlashBehavior.h"
#include "general/GameState.h"
#include "humanoids/enemies/MonsterLeap.h"
#include "humanoids/enemies/MonsterStates.h"
#include "humanoids/enemies/PlayerLookup.h"
#include "weapons/EnemyBullet.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>

Monster::Monster(World* pWorld) : Humanoid(pWorld)
{
	m_fDamageKnockBack = 10.0f;
	SetName("Monster");
	AddState({"Idle", new Mon_IdleState()});
	AddState({"Moving", new Mon_MoveState()});
	AddState({"MeleeAttack", new Mon_MeleeAttackState()});
	AddState({"RangeAttack", new Mon_RangeAttackState()});
	m_pStateMachine = new FiniteStateMachine<Monster>(this);
}

Monster::~Monster()
{
	ForgetCollider();
	if (m_pFitRenderer)
	{
		m_pFitRenderer->m_OnModelChanged.Unsubscribe(this);
		m_pFitRenderer->m_OnDestroyed.Unsubscribe(this);
	}
}

pathfinding::Pathfinder* Monster::FindPathfinder() const
{
	return GetComponentAll<pathfinding::Pathfinder>();
}

void Monster::Initialize()
{
	Humanoid::Initialize();
	// Runs here and again in Start, so with the flag set these defaults also replace values
	// changed in between.
	if (m_bApplyDefaultValues)
		ApplyDefaultValues();
	if (!FindPathfinder())
		AddComponent<pathfinding::Pathfinder>();
}

void Monster::Start()
{
	Entity::Start();
	if (m_bApplyDefaultValues)
		ApplyDefaultValues();
	if (!HasTag("Enemy"))
		AddTag("Enemy");
	if (m_pPhysicsBody)
	{
		m_pPhysicsBody->m_bGravityEnabled = false;
		m_pPhysicsBody->m_uiStepHeight = 5;
	}
	if (m_pCollider)
	{
		m_pCollider->m_bTrigger = true;
		m_pCollider->FitToFrame(m_pRenderer ? m_pRenderer->GetFrame() : nullptr);
	}
	if (m_pAnimator)
	{
		std::vector<std::string> animations;
		for (const std::string* pFile : {&m_sIdleAnimation, &m_sWakeUpAnimation, &m_sMovingAnimation,
				 &m_sMeleeAttackAnimation, &m_sRangeAttackAnimation})
		{
			if (!pFile->empty())
				animations.push_back(*pFile);
		}
		m_pAnimator->SetAnimations(animations);
	}
	WatchCollider();
	if (m_pRenderer && !m_pFitRenderer)
	{
		// At the next model change the collider takes the size of the shown model once.
		m_pFitRenderer = m_pRenderer;
		m_pFitRenderer->m_OnModelChanged.Subscribe(this, [this](VoxRenderer* pRenderer) {
			if (m_pCollider)
				m_pCollider->SetSize(pRenderer->GetWorldBounds().GetSize());
			pRenderer->m_OnModelChanged.Unsubscribe(this);
			pRenderer->m_OnDestroyed.Unsubscribe(this);
			m_pFitRenderer = nullptr;
		});
		// The renderer leaving (its entity's removal announces it first) ends both subscriptions: it may still
		// change its model while it is deleted, after this monster is gone.
		m_pFitRenderer->m_OnDestroyed.Subscribe(this, [this](Component*) {
			m_pFitRenderer->m_OnModelChanged.Unsubscribe(this);
			m_pFitRenderer->m_OnDestroyed.Unsubscribe(this);
			m_pFitRenderer = nullptr;
		});
	}
	ChangeState("Idle", true);
	// The scale is remembered before it is zeroed; SpawnIn grows the monster back to it.
	m_vFullScale = GetTransform()->GetScale();
	GetTransform()->SetScale(glm::vec3(0.0f), false);
}

// Clears m_pCollider when the collider is destroyed, so Tick and the refit handler do not use a
// dead pointer. Watching the same collider again changes nothing.
void Monster::WatchCollider()
{
	if (!m_pCollider || m_pWatchedCollider == m_pCollider)
		return;
	ForgetCollider();
	m_pWatchedCollider = m_pCollider;
	m_pWatchedCollider->m_OnDestroyed.Subscribe(this, [this](Component*) {
		m_pWatchedCollider->m_OnDestroyed.Unsubscribe(this);
		m_pWatchedCollider = nullptr;
		m_pCollider = nullptr;
	});
}

void Monster::ForgetCollider()
{
	if (m_pWatchedCollider)
		m_pWatchedCollider->m_OnDestroyed.Unsubscribe(this);
	m_pWatchedCollider = nullptr;
}

void Monster::Tick(float fDeltaTime)
{
	Humanoid::Tick(fDeltaTime);
	if (GetHealth() > 0.0f)
		if (FSMState<Monster>* pState = GetCurrentState())
			pState->Tick(this, fDeltaTime);
	if (m_pCollider)
		m_pCollider->SetAutoFit(true);
}

void Monster::SpawnIn(float fSeconds)
{
	m_fSpawnTime += fSeconds;
	if (m_fSpawnTime >= 1.0f)
		return;
	if (m_pFlash)
	{
		m_pFlash->m_iTimesToFlash = 5;
		m_pFlash->m_dFlashDelay = static_cast<double>(0.1f);
		m_pFlash->m_FlashingColor = VColor{127, 127, 127, 255};
		m_pFlash->Flash();
	}
	// Full size comes at half a second: 0.25 s gives half of m_vFullScale, 0.5 s gives all of it.
	GetTransform()->SetScale(m_vFullScale * std::min(2.0f * m_fSpawnTime, 1.0f), false);
}

void Monster::MonsterFixedTick(const GameTimer& timer)
{
	SpawnIn(static_cast<float>(timer.GetElapsedSeconds()));
	if (FSMState<Monster>* pState = GetCurrentState())
		pState->FixedTick(this, timer);
	// Read after the state has run, so the copy includes any velocity the state just set on the
	// body.
	if (PhysicsBody* pBody = GetComponent<PhysicsBody>())
	{
		m_vVelocity = pBody->m_Velocity;
		const float fLength = glm::length(m_vVelocity);
		m_vFacing = fLength > 0.0f && std::isfinite(fLength) ? m_vVelocity / fLength : glm::vec3(0.0f);
	}
}

void Monster::FixedTick(const GameTimer& timer)
{
	MonsterFixedTick(timer);
}

void Monster::OnCollisionEnter(Collider* pOther, const Manifold& manifold)
{
	Entity* pEntity = pOther ? pOther->GetOwner() : nullptr;
	if (pEntity && pEntity->HasTag("Player"))
		MeleeHit(dynamic_cast<Humanoid*>(pEntity));
}

void Monster::OnCollisionStay(Collider* pOther, const Manifold& manifold)
{
	// Staying in contact counts like a new touch, so an attack that begins while the player
	// already touches the monster can still hit. The qualified call skips overrides of
	// OnCollisionEnter in derived kinds.
	Monster::OnCollisionEnter(pOther, manifold);
}

void Monster::MeleeHit(Humanoid* pTarget)
{
	// The null check also covers a tagged player that is not a Humanoid, for which the cast in
	// OnCollisionEnter gives null.
	if (!pTarget || m_fSpawnTime < 1.0f || !m_bIsMeleeAttacking)
		return;
	// The knockback goes along the monster's own forward, not along the line to the target.
	glm::vec3 direction = GetTransform()->m_Forward;
	pTarget->TakeDamage(m_fMeleeAttackDamage, direction, m_fDamageKnockBack);
}

void Monster::Die()
{
	// Read before the base call, which may set it; only a call that finds the monster alive counts
	// a kill.
	const bool bWasDead = m_bIsDead;
	Humanoid::Die();
	if (!bWasDead)
		++g_iKillCount;
}

void Monster::Attack(glm::vec3& vVelocity)
{
	// Leaves vVelocity untouched, so the caller must pass it in already zeroed to get the chase.
	assert(m_pClosestTarget && "m_pClosestTarget");
}

void Monster::FaceHorizontal(const glm::vec3& direction)
{
	float fYaw = 0.0f;
	if (YawToward(glm::vec2(direction.x, direction.z), fYaw))
		GetTransform()->SetRotation(glm::angleAxis(fYaw, glm::vec3(0.0f, 1.0f, 0.0f)), false);
}

void Monster::Shoot()
{
	assert(m_pClosestTarget && "m_pClosestTarget");
	if (m_fSpawnTime < 1.0f)
		return;
	const glm::vec3 position = GetTransform()->GetPosition();
	const glm::vec3 d = m_pClosestTarget->GetTransform()->GetPosition() - position;
	const glm::vec3 horizontal(d.x, 0.0f, d.z);
	// A target straight above or below has no horizontal direction to normalise, so the rotation
	// stays.
	if (d != glm::vec3(0.0f) && glm::length(horizontal) > 0.0f)
		GetTransform()->SetRotation(glm::quatLookAtLH(glm::normalize(horizontal), glm::vec3(0.0f, 1.0f, 0.0f)), false);

	EnemyBullet* pBullet = new EnemyBullet(GetWorld());
	// The offset is added in world axes and does not turn with the monster: at (10, 0, 10) an
	// offset of (0, 0, 5) gives (10, 0, 15) for any facing.
	pBullet->GetTransform()->SetPosition(position + m_vBulletSpawnOffset, false);
	pBullet->GetTransform()->SetRotation(GetTransform()->m_Rotation, false);
	pBullet->GetTransform()->SetScale(glm::vec3(1.0f), false);
	GetWorld()->AddEntity(pBullet);
	pBullet->m_fDamage = m_fBulletDamage;
	pBullet->m_fSpeed = m_fBulletSpeed;
	pBullet->m_fLifeTime = m_fBulletLifeTime;
	pBullet->m_fExplosionRange = m_fBulletExplosionRange;
	pBullet->m_sBulletModel = m_sBulletModelFile;
}

void Monster::PlayAnimation(const std::string& sFile, int iFramesPerSecond)
{
	if (sFile.empty() || !m_pAnimator)
		return;
	// A negative rate would wrap to a huge unsigned one, so it becomes 0.
	m_pAnimator->m_uiFramesPerSecond = static_cast<uint32_t>(std::max(iFramesPerSecond, 0));
	m_pAnimator->SetAnimation(sFile);
}
