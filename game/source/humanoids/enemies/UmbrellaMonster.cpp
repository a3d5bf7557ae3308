/*
 * Gives the umbrella monster its default values and a leap shared between two owners: the body
 * receives the vertical speed once, while the melee state reapplies the horizontal part each tick.
 */
#include "humanoids/enemies/UmbrellaMonster.h"

#include "core/ecs/Transform.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/physics/DebrisParticle.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "humanoids/enemies/MonsterLeap.h"

#include <cassert>

UmbrellaMonster::UmbrellaMonster(World* pWorld) : Monster(pWorld)
{
	SetName("Umbrella Monster");
}

void UmbrellaMonster::ApplyDefaultValues()
{
	m_fWakeUpTime = 0.0f;
	m_bHasMeleeAttack = true;
	m_fAttackCooldown = 2.0f;
	m_fMeleeAttackTime = 1.0f;
	m_fMeleeRange = 30.0f;
	m_sIdleAnimation = "Content/Character_Models/Lantern/Lantern_Idle.anim.vox";
	m_sMovingAnimation = "Content/Character_Models/Lantern/Lantern_Walk.anim.vox";
	m_sMeleeAttackAnimation = "Content/Character_Models/Lantern/Lantern_Attack.anim.vox";
	m_vJumpForce = glm::vec2(1.0f, 1.0f);
	m_vMaxJumpForce = glm::vec2(150.0f, 150.0f);
	if (pathfinding::Pathfinder* pPathfinder = FindPathfinder())
	{
		pPathfinder->m_fMinVelocity = 150.0f;
		// Also the chase speed: the melee state reads it when there is no leap.
		pPathfinder->m_fMaxVelocity = 150.0f;
		pPathfinder->m_bCohesion = true;
	}
}

void UmbrellaMonster::Attack(glm::vec3& vVelocity)
{
	assert(m_pClosestTarget && "m_pClosestTarget");
	pathfinding::Pathfinder* pPathfinder = FindPathfinder();
	const glm::vec3 position = GetTransform()->GetPosition();
	const glm::vec3 target = m_pClosestTarget->GetTransform()->GetPosition();
	FaceHorizontal(target - position);
	PhysicsBody* pBody = GetComponent<PhysicsBody>();
	// Returning before vVelocity is written leaves it at zero, which the melee state takes as the
	// order to chase.
	if (!pBody)
		return;
	const LeapResult leap =
		ComputeUmbrellaLeap(position, target, glm::length(g_vGravity), m_vJumpForce, m_vMaxJumpForce);
	if (!leap.m_bLeap)
		return;
	// Airborne: the pathfinder must not hold the body to the ground (the next state's Enter sets it again).
	if (pPathfinder)
		pPathfinder->m_bFollowGround = false;
	// The melee state copies this into its timer after Attack returns, so the attack lasts as long
	// as the flight.
	m_fMeleeAttackTime = leap.m_fFlightTime;
	pBody->m_bGravityEnabled = true;
	vVelocity = leap.m_vVelocity;
	// Horizontal speed is left out here because the melee state sets x and z from vVelocity in its
	// ticks and keeps the body's y.
	pBody->m_Velocity = glm::vec3(0.0f, leap.m_vVelocity.y, 0.0f);
}
