#pragma once
// Monster: the enemy body. A Humanoid with a four-state mind ("Idle", "Moving", "MeleeAttack", "RangeAttack"):
// it grows in during its first half second, sleeps until a player comes within "Wake Up Range", walks its
// crowd group's field through its Pathfinder, attacks a player within melee or shooting range and dies into a
// particle corpse, counting one kill. The kinds derive from it and change defaults, the leap and their ticks.
//
// Contract:
// - Initialize (main thread) takes or adds the body's components and a Pathfinder; Start tags it "Enemy", makes
//   its collider a trigger, hands the animator its animations, enters "Idle" and shrinks it to nothing.
// - The attack target is an entity link: a player removed from the world empties it, so no state follows a
//   removed target (an attack in progress then just runs out its time).
// - For its first second (m_fSpawnTime < 1) it flashes and neither hits nor shoots.
// - Die counts g_iKillCount once, however often it is called.
// - Main thread only (the constructor and property setters may run on a world loader thread: they set members).
#include "ai/IFiniteManager.h"
#include "general/EntityLink.h"
#include "humanoids/Humanoid.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

class GameTimer;

namespace pathfinding
{
class Pathfinder;
}

class Monster : public Humanoid, public IFiniteManager<Monster>
{
	RTTR_ENABLE(Humanoid)
public:
	explicit Monster(World* pWorld);
	~Monster() override;

	void Initialize() override;
	void Start() override;
	void OnCollisionEnter(Collider* pOther, const Manifold& manifold) override;
	void OnCollisionStay(Collider* pOther, const Manifold& manifold) override;
	void Tick(float fDeltaTime) override;
	void FixedTick(const GameTimer& timer) override;
	void Die() override;

	virtual void ApplyDefaultValues() {}
	virtual void MeleeHit(Humanoid* pTarget);
	// Fills the leap velocity of a melee attack; zero (the default) makes the melee state chase the target.
	virtual void Attack(glm::vec3& vVelocity);
	virtual void Shoot();

	// The entity's pathfinder, queued or being removed ones included; null when it has none.
	pathfinding::Pathfinder* FindPathfinder() const;
	// Plays one of the monster's animations (nothing for an empty path).
	void PlayAnimation(const std::string& sFile, int iFramesPerSecond);
	// Turns the monster about +Y so that its local +Z points along the horizontal direction (nothing when zero).
	void FaceHorizontal(const glm::vec3& direction);

	float GetAttackKnockback() const { return m_fDamageKnockBack; }
	void SetAttackKnockback(float fValue) { m_fDamageKnockBack = fValue; }

	// Registered properties.
	std::string m_sMovingAnimation;
	int m_iMovingAnimationFPS = 10;
	std::string m_sIdleAnimation;
	int m_iIdleAnimationFPS = 10;
	float m_fWakeUpRange = 200.0f;
	float m_fWakeUpTime = 0.0f;
	std::string m_sWakeUpAnimation;
	int m_iWakeUpAnimationFPS = 10;
	float m_fAttackCooldown = 1.0f;
	bool m_bHasMeleeAttack = false;
	float m_fMeleeRange = 50.0f;
	float m_fStopMeleeMovementRange = 0.0f;
	float m_fMeleeAttackDamage = 1.0f;
	float m_fMeleeAttackTime = 1.0f;
	std::string m_sMeleeAttackAnimation;
	int m_iMeleeAttackAnimationFPS = 10;
	float m_fBulletDamage = 1.0f;
	float m_fBulletSpeed = 200.0f;
	float m_fBulletLifeTime = 4.0f;
	float m_fBulletExplosionRange = 10.0f;
	std::string m_sBulletModelFile;
	glm::vec3 m_vBulletSpawnOffset{0.0f};
	bool m_bHasRangeAttack = false;
	float m_fShootingRange = 200.0f;
	float m_fRangeAttackAnticipationTime = 0.3f;
	float m_fRangeAttackTime = 1.0f;
	std::string m_sRangeAttackAnimation;
	int m_iRangeAttackAnimationFPS = 10;
	bool m_bApplyDefaultValues = true;

	EntityLink<Humanoid> m_pClosestTarget;
	float m_fAttackCooldownTimer = 0.0f;
	bool m_bIsMeleeAttacking = false;
	bool m_bIsIdle = false;
	float m_fSpawnTime = 0.0f;
	glm::vec3 m_vFullScale{1.0f};

protected:
	// The spawn-in, the current state's fixed step and the copy of the body's velocity (RangeMonster reuses it).
	void MonsterFixedTick(const GameTimer& timer);

private:
	void SpawnIn(float fSeconds);
	void WatchCollider();
	void ForgetCollider();

	// The renderer whose next model change refits the collider once, and the collider watched for its removal.
	VoxRenderer* m_pFitRenderer = nullptr;
	BoxCollider* m_pWatchedCollider = nullptr;
};
