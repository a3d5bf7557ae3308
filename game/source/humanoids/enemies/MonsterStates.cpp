/*
 * Runs a monster's behaviour as a cycle: Idle leads to Moving, Moving picks an attack, and both
 * attacks return to Idle. The states share data through the owner: Moving stores m_pClosestTarget
 * for the attack to use, and the attacks charge m_fAttackCooldownTimer, which Moving works off.
 * Each Enter also decides whether the pathfinder or the state itself drives the body.
 */
#include "humanoids/enemies/MonsterStates.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "humanoids/enemies/Monster.h"
#include "humanoids/enemies/MonsterLeap.h"
#include "humanoids/enemies/PlayerLookup.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace
{
// The pathfinder stops (or starts) writing the body's velocity; the agent keeps to the ground.
void SetSteering(Monster* pOwner, bool bApplyVelocity)
{
	if (pathfinding::Pathfinder* pPathfinder = pOwner->FindPathfinder())
	{
		pPathfinder->m_bApplyVelocity = bApplyVelocity;
		// Set again on each state entry because an attack may have switched it off for a leap.
		pPathfinder->m_bFollowGround = true;
	}
}

void StopBody(Monster* pOwner)
{
	if (PhysicsBody* pBody = pOwner->GetComponent<PhysicsBody>())
		pBody->m_Velocity = glm::vec3(0.0f);
}

glm::vec3 PositionOf(const Entity* pEntity)
{
	return pEntity->GetTransform()->GetPosition();
}
} // namespace

void Mon_IdleState::Enter(Monster* pOwner)
{
	pOwner->PlayAnimation(pOwner->m_sIdleAnimation, pOwner->m_iIdleAnimationFPS);
	SetSteering(pOwner, false);
	StopBody(pOwner);
	pOwner->m_bIsIdle = true;
}

void Mon_IdleState::Tick(Monster* pOwner, float fSeconds)
{
	// m_bWokenUp stays set after the first waking and the timer stays below zero, so a monster
	// coming back from an attack passes through Idle on its next tick instead of sleeping again.
	if (m_bWokenUp)
	{
		m_fWakeUpTimer -= fSeconds;
		if (m_fWakeUpTimer < 0.0f)
		{
			pOwner->m_bIsIdle = false;
			pOwner->ChangeState("Moving", true);
		}
		return;
	}
	const glm::vec3 position = PositionOf(pOwner);
	for (Humanoid* pPlayer : FindPlayers(*pOwner->GetWorld()))
	{
		if (glm::distance(position, PositionOf(pPlayer)) < pOwner->m_fWakeUpRange)
		{
			m_bWokenUp = true;
			// With a wake-up time of 0 the monster still waits for the next tick, since the timer
			// has to drop below zero.
			m_fWakeUpTimer = pOwner->m_fWakeUpTime;
			pOwner->PlayAnimation(pOwner->m_sWakeUpAnimation, pOwner->m_iWakeUpAnimationFPS);
		}
	}
}

void Mon_MoveState::Enter(Monster* pOwner)
{
	pOwner->PlayAnimation(pOwner->m_sMovingAnimation, pOwner->m_iMovingAnimationFPS);
	SetSteering(pOwner, true);
}

void Mon_MoveState::Tick(Monster* pOwner, float fSeconds)
{
	if (pOwner->m_fAttackCooldownTimer <= 0.0f)
	{
		const glm::vec3 position = PositionOf(pOwner);
		for (Humanoid* pPlayer : FindPlayers(*pOwner->GetWorld()))
		{
			const glm::vec3 d = PositionOf(pPlayer) - position;
			const float fSquared = glm::dot(d, d);
			// Melee is tested first, so a player inside both ranges is attacked hand to hand.
			// Squared lengths are compared to save the root: a range of 100 tests against 10000.
			if (pOwner->m_bHasMeleeAttack && fSquared < pOwner->m_fMeleeRange * pOwner->m_fMeleeRange)
			{
				pOwner->m_pClosestTarget = pPlayer;
				pOwner->ChangeState("MeleeAttack", true);
			}
			else if (pOwner->m_bHasRangeAttack && fSquared < pOwner->m_fShootingRange * pOwner->m_fShootingRange)
			{
				pOwner->m_pClosestTarget = pPlayer;
				pOwner->ChangeState("RangeAttack", true);
			}
		}
	}
	else
		pOwner->m_fAttackCooldownTimer -= fSeconds;

	const pathfinding::Pathfinder* pPathfinder = pOwner->FindPathfinder();
	// Off the field the pathfinder has no direction to offer, so the body is halted rather than
	// left to drift on its last velocity.
	if (pPathfinder && !pPathfinder->m_bOnField)
		StopBody(pOwner);
}

void Mon_MoveState::FixedTick(Monster* pOwner, const GameTimer& timer)
{
	float fYaw = 0.0f;
	// Facing comes first, then the direction of travel; if both have no horizontal part the yaw
	// falls back to 0, which looks along +Z.
	if (!YawToward(glm::vec2(pOwner->m_vFacing.x, pOwner->m_vFacing.z), fYaw) &&
		!YawToward(glm::vec2(pOwner->m_vVelocity.x, pOwner->m_vVelocity.z), fYaw))
		fYaw = 0.0f;
	pOwner->GetTransform()->SetRotation(glm::angleAxis(fYaw, glm::vec3(0.0f, 1.0f, 0.0f)), false);
}

void Mon_MeleeAttackState::Enter(Monster* pOwner)
{
	SetSteering(pOwner, false);
	// Must come before Attack, which may launch the body; stopping it afterwards would cancel the
	// leap.
	StopBody(pOwner);
	pOwner->PlayAnimation(pOwner->m_sMeleeAttackAnimation, pOwner->m_iMeleeAttackAnimationFPS);
	pOwner->m_bIsMeleeAttacking = true;
	// Added rather than assigned, so the overshoot of the last countdown counts: -0.01 plus a
	// cooldown of 2 leaves 1.99.
	pOwner->m_fAttackCooldownTimer += pOwner->m_fAttackCooldown;
	m_vAttackVelocity = glm::vec3(0.0f);
	m_bChaseTarget = false;
	pOwner->Attack(m_vAttackVelocity);
	// Attack reports a leap by writing a velocity for this state to carry. Left at zero, it means
	// the state has to chase the target itself.
	if (m_vAttackVelocity == glm::vec3(0.0f))
		m_bChaseTarget = true;
	// Read only after Attack, because a leap replaces m_fMeleeAttackTime with its flight time.
	m_fAttackTimer = pOwner->m_fMeleeAttackTime;
}

void Mon_MeleeAttackState::Tick(Monster* pOwner, float fSeconds)
{
	m_fAttackTimer -= fSeconds;
	if (Humanoid* pTarget = pOwner->m_pClosestTarget)
	{
		const glm::vec3 d = PositionOf(pTarget) - PositionOf(pOwner);
		if (m_bChaseTarget)
		{
			if (glm::length(d) > pOwner->m_fStopMeleeMovementRange)
			{
				const pathfinding::Pathfinder* pPathfinder = pOwner->FindPathfinder();
				const float fSpeed = pPathfinder ? pPathfinder->m_fMaxVelocity : 0.0f;
				const glm::vec2 horizontal(d.x, d.z);
				const float fLength = glm::length(horizontal);
				// A target straight above or below has no horizontal direction; the check avoids
				// dividing by zero and stands still instead.
				const glm::vec2 chase = fLength > 0.0f ? horizontal / fLength * fSpeed : glm::vec2(0.0f);
				m_vAttackVelocity.x = chase.x;
				m_vAttackVelocity.z = chase.y;
			}
			else
				m_vAttackVelocity = glm::vec3(0.0f);
		}
		if (PhysicsBody* pBody = pOwner->GetComponent<PhysicsBody>())
		{
			// Only x and z are imposed. The body keeps its own vertical speed, so gravity and a
			// launch go on working during the attack.
			pBody->m_Velocity = glm::vec3(m_vAttackVelocity.x, pBody->m_Velocity.y, m_vAttackVelocity.z);
			m_vAttackVelocity.y = pBody->m_Velocity.y;
		}
		pOwner->FaceHorizontal(d);
	}
	if (m_fAttackTimer <= 0.0f)
		pOwner->ChangeState("Idle", true);
}

void Mon_MeleeAttackState::Exit(Monster* pOwner)
{
	pOwner->m_bIsMeleeAttacking = false;
}

void Mon_RangeAttackState::Enter(Monster* pOwner)
{
	SetSteering(pOwner, false);
	StopBody(pOwner);
	pOwner->PlayAnimation(pOwner->m_sRangeAttackAnimation, pOwner->m_iRangeAttackAnimationFPS);
	pOwner->m_fAttackCooldownTimer += pOwner->m_fAttackCooldown;
	m_fAttackTimer = pOwner->m_fRangeAttackAnticipationTime;
	m_bHasShot = false;
}

void Mon_RangeAttackState::Tick(Monster* pOwner, float fSeconds)
{
	m_fAttackTimer -= fSeconds;
	if (m_fAttackTimer > 0.0f)
		return;
	if (!m_bHasShot)
	{
		// A target that left the world meanwhile is not shot at; the attack still runs out its time.
		if (pOwner->m_pClosestTarget)
			pOwner->Shoot();
		// The same timer now measures the time after the shot: an anticipation of 0.5 and an
		// attack time of 1 end the state after about 1.5 s. With an attack time of 0 the check
		// below ends it in this same tick.
		m_fAttackTimer = pOwner->m_fRangeAttackTime;
		m_bHasShot = true;
	}
	if (m_fAttackTimer <= 0.0f)
		pOwner->ChangeState("Idle", true);
}
