#pragma once
// The four states of every Monster: "Idle" (sleep until a player comes within "Wake Up Range", then wake),
// "Moving" (the Pathfinder steers; an attack is chosen once the cooldown is out), "MeleeAttack" (leap or chase
// into contact for "Melee Attack Time") and "RangeAttack" (anticipation, one shot, "Range Attack Time").
//
// Contract:
// - Each monster owns its own four state objects, so the data kept here is per monster.
// - The players are the world's entities of exact type "Player", in the world's order; distances are 3D
//   between world positions; every range test is strict.
// - Only "Moving" counts the attack cooldown down; an attack always runs its full time.
// - Main thread only.
#include "ai/FSMState.h"

#include <glm/glm.hpp>

class Monster;

class Mon_IdleState : public FSMState<Monster>
{
public:
	void Enter(Monster* pOwner) override;
	void Tick(Monster* pOwner, float fSeconds) override;

	float m_fWakeUpTimer = 0.0f;
	bool m_bWokenUp = false;
};

class Mon_MoveState : public FSMState<Monster>
{
public:
	void Enter(Monster* pOwner) override;
	void Tick(Monster* pOwner, float fSeconds) override;
	void FixedTick(Monster* pOwner, const GameTimer& timer) override;
};

class Mon_MeleeAttackState : public FSMState<Monster>
{
public:
	void Enter(Monster* pOwner) override;
	void Tick(Monster* pOwner, float fSeconds) override;
	void Exit(Monster* pOwner) override;

	float m_fAttackTimer = 0.0f;
	glm::vec3 m_vAttackVelocity{0.0f};
	bool m_bChaseTarget = false;
};

class Mon_RangeAttackState : public FSMState<Monster>
{
public:
	void Enter(Monster* pOwner) override;
	void Tick(Monster* pOwner, float fSeconds) override;

	float m_fAttackTimer = 0.0f;
	bool m_bHasShot = false;
};
