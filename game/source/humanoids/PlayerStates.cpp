/*
 * Runs the player's behaviour as states that the player's state manager enters, ticks and leaves.
 * Enter picks the animation and starts any timer, Tick counts time and asks for the next state,
 * and FixedTick, where there is one, writes the velocity to the PhysicsBody. Idle and Moving swap
 * on whether m_vVelocity is zero, while Dashing and Throw run out their time and then go to Idle.
 */
#include "humanoids/PlayerStates.h"

#include "core/ecs/Transform.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "humanoids/Player.h"
#include "weapons/Weapon.h"

#include <cmath>
#include <string>

namespace
{
void StartAnimation(Player& player, const std::string& sAnimation, int iFramesPerSecond)
{
	// An empty path leaves both the running animation and its frame rate as they were.
	if (sAnimation.empty() || !player.m_pAnimator)
		return;
	player.m_pAnimator->m_uiFramesPerSecond = static_cast<uint32_t>(iFramesPerSecond);
	player.m_pAnimator->SetAnimation(sAnimation);
}

void SetBodyVelocity(Player& player, const glm::vec3& velocity)
{
	if (player.m_pPhysicsBody)
		player.m_pPhysicsBody->m_Velocity = velocity;
}
} // namespace

void YawTurn(Player& player, const glm::vec3& direction)
{
	if (direction.x == 0.0f && direction.z == 0.0f)
		return;
	// The yaw is measured from +Z towards +X: direction (1, 0, 0) gives a = 90 degrees and the
	// quaternion w = 0.707, y = 0.707, which turns local +Z onto +X.
	const float a = std::atan2(direction.x, direction.z);
	player.GetTransform()->SetRotation(glm::quat(std::cos(a / 2.0f), 0.0f, std::sin(a / 2.0f), 0.0f), false);
}

void Hum_IdleState::Enter(Player* pPlayer)
{
	StartAnimation(*pPlayer, pPlayer->m_sIdleAnimation, pPlayer->m_iIdleAnimationFPS);
}

void Hum_IdleState::Tick(Player* pPlayer, float)
{
	if (pPlayer->m_fRotateRight != 0.0f || pPlayer->m_fRotateUp != 0.0f)
		YawTurn(*pPlayer, pPlayer->m_vFacing);
	if (pPlayer->m_vVelocity != glm::vec3(0.0f))
		pPlayer->ChangeState("Moving", true);
}

void Hum_MoveState::Enter(Player* pPlayer)
{
	StartAnimation(*pPlayer, pPlayer->m_sMovingAnimation, pPlayer->m_iMovingAnimationFPS);
}

void Hum_MoveState::Tick(Player* pPlayer, float)
{
	if (pPlayer->m_vVelocity == glm::vec3(0.0f))
		pPlayer->ChangeState("Idle", true);
}

void Hum_MoveState::FixedTick(Player* pPlayer, const GameTimer&)
{
	if (pPlayer->m_pPhysicsBody)
	{
		// Keeps the body's own vertical speed, so walking does not cancel a fall; m_vVelocity.y is
		// not used.
		const float fFall = pPlayer->m_pPhysicsBody->m_Velocity.y;
		SetBodyVelocity(*pPlayer, glm::vec3(pPlayer->m_vVelocity.x, fFall, pPlayer->m_vVelocity.z));
	}
	const bool bFacing = pPlayer->m_vFacing != glm::vec3(0.0f);
	YawTurn(*pPlayer, bFacing ? pPlayer->m_vFacing : pPlayer->m_vVelocity);
}

void Hum_DashState::Enter(Player* pPlayer)
{
	if (AudioSource* pAudio = pPlayer->m_pAudioSource)
	{
		pAudio->SetFile("Content/SFX/PlayerDash.ogg");
		pAudio->Play();
	}
	StartAnimation(*pPlayer, pPlayer->m_sDashAnimation, pPlayer->m_iDashAnimationFPS);
	const glm::vec3 ground(pPlayer->m_vVelocity.x, 0.0f, pPlayer->m_vVelocity.z);
	// A standing player has no direction to normalise; it dashes in place with a zero velocity
	// until the time runs out.
	m_vDashDirection = glm::length(ground) > 0.0f ? glm::normalize(ground) : glm::vec3(0.0f);
	YawTurn(*pPlayer, m_vDashDirection);
	m_fDashTimeLeft = pPlayer->m_fDashDuration;
	pPlayer->m_bDashing = true;
}

void Hum_DashState::Tick(Player* pPlayer, float fSeconds)
{
	m_fDashTimeLeft -= fSeconds;
	if (m_fDashTimeLeft > 0.0f)
		return;
	pPlayer->ChangeState("Idle", true);
	// Stops the body, which would otherwise keep the dash speed the last fixed step gave it.
	SetBodyVelocity(*pPlayer, glm::vec3(0.0f));
}

void Hum_DashState::FixedTick(Player* pPlayer, const GameTimer&)
{
	// The direction is flat, so each step also zeroes the body's vertical speed.
	SetBodyVelocity(*pPlayer, pPlayer->m_fDashSpeed * m_vDashDirection);
}

void Hum_DashState::Exit(Player* pPlayer)
{
	pPlayer->m_bDashing = false;
}

void Hum_ThrowState::Enter(Player* pPlayer)
{
	m_fThrowTimeLeft = pPlayer->m_fThrowAnimationTime;
	if (pPlayer->m_pAnimator)
	{
		pPlayer->m_pAnimator->m_uiFramesPerSecond = static_cast<uint32_t>(pPlayer->m_iThrowAnimationFPS);
		if (!pPlayer->m_sThrowAnimation.empty())
			pPlayer->m_pAnimator->SetAnimation(pPlayer->m_sThrowAnimation);
	}
}

void Hum_ThrowState::Tick(Player* pPlayer, float fSeconds)
{
	m_fThrowTimeLeft -= fSeconds;
	if (m_fThrowTimeLeft > 0.0f)
		return;
	// The shot leaves when the time is up, not on Enter, so leaving the state early fires nothing.
	if (pPlayer->m_pWeapon)
		pPlayer->m_pWeapon->Fire();
	pPlayer->ChangeState("Idle", true);
}

void Hum_ThrowState::FixedTick(Player* pPlayer, const GameTimer&)
{
	SetBodyVelocity(*pPlayer, pPlayer->m_vVelocity);
}
