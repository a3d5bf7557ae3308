/*
 * Sets up the ogre's melee defaults and turns its attack into a launch impulse on the physics
 * body. The flight time becomes the attack time, which the melee state reads right after Attack
 * returns.
 */
#include "humanoids/enemies/OgreMonster.h"

#include "core/ecs/Transform.h"
#include "core/ecs/systems/physics/DebrisParticle.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "humanoids/enemies/MonsterLeap.h"

#include <cassert>

OgreMonster::OgreMonster(World* pWorld) : Monster(pWorld)
{
	SetName("Ogre Monster");
	m_bHasMeleeAttack = true;
	m_fMeleeRange = 100.0f;
	m_sIdleAnimation = "Content/Ogre/Ogre.vox";
}

void OgreMonster::Attack(glm::vec3& vVelocity)
{
	assert(m_pClosestTarget && "m_pClosestTarget");
	const glm::vec3 position = GetTransform()->GetPosition();
	const glm::vec3 target = m_pClosestTarget->GetTransform()->GetPosition();
	FaceHorizontal(target - position);
	PhysicsBody* pBody = GetComponent<PhysicsBody>();
	if (!pBody)
		return;
	const LeapResult leap = ComputeOgreLeap(position, target, glm::length(g_vGravity));
	// vVelocity is not written on any path, so the melee state sees zero and chases, whether or
	// not the ogre leaps.
	if (!leap.m_bLeap)
		return;
	m_fMeleeAttackTime = leap.m_fFlightTime;
	pBody->m_bGravityEnabled = true;
	pBody->AddForce(leap.m_vVelocity);
}
