#pragma once
// The leap of the ogre and the umbrella monster: a launch at 0.7 rad above the horizontal that lands on the
// target under gravity G (the length of the world's gravity).
//
// Contract:
// - A result without m_bLeap means "no leap": the target stands straight above or below (no heading), the
//   formula has no real speed (the ogre's root of a negative number, a zero denominator), the umbrella's
//   "Jump Force" y is 0, or any value is not finite. The caller then chases instead.
// - m_vVelocity is the launch velocity turned toward the target; m_fFlightTime the time until it comes down at
//   the launch height.
// - Pure functions; any thread.
#include <glm/glm.hpp>

struct LeapResult
{
	bool m_bLeap = false;
	glm::vec3 m_vVelocity{0.0f};
	float m_fFlightTime = 0.0f;
};

constexpr float g_fLeapAngle = 0.7f;

LeapResult ComputeOgreLeap(const glm::vec3& monster, const glm::vec3& target, float fGravity);
LeapResult ComputeUmbrellaLeap(const glm::vec3& monster, const glm::vec3& target, float fGravity,
	const glm::vec2& jumpForce, const glm::vec2& maxJumpForce);
// The yaw rotation about +Y that turns local +Z toward the horizontal direction (x, z); false for a zero one.
bool YawToward(const glm::vec2& direction, float& fYaw);
