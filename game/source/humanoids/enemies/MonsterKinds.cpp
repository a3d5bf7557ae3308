/*
 * Gives the enemy kinds their numbers, animation files and small changes in behaviour on top of
 * Monster's shared cycle. SpiderMonster writes its values after Monster::Initialize, while
 * LongNeckMonster supplies them through ApplyDefaultValues, which Monster calls from Initialize
 * and again from Start. AutoMoveMonster stands apart: an Entity without states that picks its
 * target once in Start and heads for it in the fixed step.
 */
#include "humanoids/enemies/MonsterKinds.h"

#include "core/GameTimer.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "humanoids/enemies/PlayerLookup.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

void RandomMonster::Start()
{
	// Monster::Start is not called, so none of its setup happens before the removal.
	if (!IsDestroyed() && GetWorld())
		GetWorld()->RemoveEntity(this);
}

SpiderMonster::SpiderMonster(World* pWorld) : Monster(pWorld)
{
	SetName("Spider Monster");
	m_sIdleAnimation = "Content/Character_Models/Spider/Spider_Idle.anim.vox";
	m_sMovingAnimation = "Content/Character_Models/Spider/Spider_Walk.anim.vox";
	m_sRangeAttackAnimation = "Content/Character_Models/Spider/Spider_Attack.anim.vox";
	m_sBulletModelFile = "Content/Character_Models/Spider/Spider_Silk_Projectile_Loop.anim.vox";
}

void SpiderMonster::Initialize()
{
	Monster::Initialize();
	m_fWakeUpTime = 0.0f;
	m_fMeleeRange = 70.0f;
	m_bHasRangeAttack = true;
	m_fBulletSpeed = 170.0f;
	m_fShootingRange = 175.0f;
	if (pathfinding::Pathfinder* pPathfinder = FindPathfinder())
	{
		pPathfinder->m_fMinVelocity = 120.0f;
		pPathfinder->m_fMaxVelocity = 120.0f;
	}
}

void SpiderMonster::Tick(float fDeltaTime)
{
	Monster::Tick(fDeltaTime);
	pathfinding::Pathfinder* pPathfinder = FindPathfinder();
	// Checked after the base tick, whose state may have changed the idle flag or removed the
	// monster.
	if (!pPathfinder || m_bIsIdle || IsDestroyed())
		return;
	// The last player in the world's order decides: within melee range the body keeps the velocity it has.
	const glm::vec3 position = GetTransform()->GetPosition();
	for (Humanoid* pPlayer : FindPlayers(*GetWorld()))
	{
		const glm::vec3 d = pPlayer->GetTransform()->GetPosition() - position;
		// Compares squared distances: with a range of 70 the limit is 4900, so a player 50 away
		// (2500) turns the flag off and one 80 away (6400) turns it on.
		pPathfinder->m_bApplyVelocity = glm::dot(d, d) >= m_fMeleeRange * m_fMeleeRange;
	}
}

LongNeckMonster::LongNeckMonster(World* pWorld) : Monster(pWorld)
{
	SetName("Long Neck Lady Monster");
}

void LongNeckMonster::ApplyDefaultValues()
{
	m_fWakeUpRange = 200.0f;
	m_fWakeUpTime = 0.6f;
	m_bHasMeleeAttack = true;
	m_fAttackCooldown = 2.0f;
	m_fMeleeAttackTime = 1.5f;
	m_fMeleeRange = 60.0f;
	SetAttackKnockback(30.0f);
	m_sIdleAnimation = "Content/Character_Models/Long_Neck_Lady/Long_Neck_Eyes_Closed.anim.vox";
	m_sMovingAnimation = "Content/Character_Models/Long_Neck_Lady/Long_Neck_Eyes_Open.anim.vox";
	m_sWakeUpAnimation = "Content/Character_Models/Long_Neck_Lady/Long_Neck_Neck_Extend_Up.anim.vox";
	m_sMeleeAttackAnimation = "Content/Character_Models/Long_Neck_Lady/Long_Neck_Anticipation_Attack.anim.vox";
	// Monster::Initialize calls this before it adds a missing Pathfinder, so these speeds may only
	// be set by the second call, from Start.
	if (pathfinding::Pathfinder* pPathfinder = FindPathfinder())
	{
		pPathfinder->m_fMinVelocity = 160.0f;
		pPathfinder->m_fMaxVelocity = 160.0f;
	}
}

void HordeMonster::Initialize()
{
	Monster::Initialize();
	SetName("HordeMonster");
}

AutoMoveMonster::AutoMoveMonster(World* pWorld) : Entity(pWorld)
{
}

void AutoMoveMonster::Initialize()
{
	SetName("AutoMoveMonster");
}

void AutoMoveMonster::Start()
{
	Entity::Start();
	const std::vector<Entity*> players =
		GetWorld() ? GetWorld()->FindEntitiesWithTag("Player") : std::vector<Entity*>();
	// Chosen once: players that appear later are not picked up.
	m_pTarget = players.empty() ? nullptr : players.front();
}

void AutoMoveMonster::FixedTick(const GameTimer& timer)
{
	if (!m_pTarget)
		return;
	const glm::vec3 d = m_pTarget->GetTransform()->GetPosition() - GetTransform()->GetPosition();
	const float fLength = glm::length(d);
	// Written as a negation so that a length that is not a number also returns here.
	if (!(fLength > 0.0f) || !std::isfinite(fLength))
		return;
	const glm::vec3 direction = d / fLength;
	// Speed times elapsed time: a step of 0.02 s moves 0.4 units.
	GetTransform()->Translate(direction * 20.0f * static_cast<float>(timer.GetElapsedSeconds()));
	// A direction along the up vector has no look-at rotation: keep the present one.
	const glm::vec3 up = GetTransform()->m_Up;
	if (glm::length(glm::cross(direction, up)) > 0.0f)
		GetTransform()->SetRotation(glm::quatLookAtLH(direction, up), false);
}
