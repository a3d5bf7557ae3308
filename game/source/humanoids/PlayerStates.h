#pragma once
// The Player's four states: "Idle", "Moving", "Dashing" and "Throw". Each picks the character's animation, moves its
// PhysicsBody, turns it towards its facing, times the dash and the throw and hands back to "Idle". The Player works
// out m_vVelocity and m_vFacing in its fixed step; the states read them.
//
// Contract: owned by the Player's state manager; every call receives the player. Main thread only.
#include "ai/FSMState.h"

#include <glm/glm.hpp>

class Player;

class Hum_IdleState : public FSMState<Player>
{
public:
	void Enter(Player* pPlayer) override;
	void Tick(Player* pPlayer, float fSeconds) override;
};

class Hum_MoveState : public FSMState<Player>
{
public:
	void Enter(Player* pPlayer) override;
	void Tick(Player* pPlayer, float fSeconds) override;
	void FixedTick(Player* pPlayer, const GameTimer& timer) override;
};

class Hum_DashState : public FSMState<Player>
{
public:
	void Enter(Player* pPlayer) override;
	void Tick(Player* pPlayer, float fSeconds) override;
	void FixedTick(Player* pPlayer, const GameTimer& timer) override;
	void Exit(Player* pPlayer) override;

	glm::vec3 m_vDashDirection{0.0f};
	float m_fDashTimeLeft = 0.0f;
};

class Hum_ThrowState : public FSMState<Player>
{
public:
	void Enter(Player* pPlayer) override;
	void Tick(Player* pPlayer, float fSeconds) override;
	void FixedTick(Player* pPlayer, const GameTimer& timer) override;

	float m_fThrowTimeLeft = 0.0f;
};

// Turns the player about the up axis towards a ground-plane direction; a zero direction turns nothing.
void YawTurn(Player& player, const glm::vec3& direction);
