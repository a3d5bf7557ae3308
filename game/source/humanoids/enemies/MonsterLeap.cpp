/*
 * Solves the throw at a fixed angle a for the speed that covers the horizontal distance R and the
 * drop H: v = sqrt(0.5 g R² / (R tan a + H)) / cos a. Both leap functions split v into vertical
 * and horizontal parts, let TurnToward aim them, and set m_bLeap last, so an early return hands
 * back the default "no leap".
 */
#include "humanoids/enemies/MonsterLeap.h"

#include <algorithm>
#include <cmath>

namespace
{
bool IsFinite(const glm::vec3& v)
{
	return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// (0, vy, vh) turned about +Y so that its horizontal part points from the monster at the target.
glm::vec3 TurnToward(const glm::vec3& monster, const glm::vec3& target, float fR, float fVy, float fVh)
{
	const float fDz = target.z - monster.z;
	// Rounding can push the ratio just past 1, where acos gives NaN, hence the clamp. acos only
	// covers 0 to pi, so the x comparison below supplies the sign. fR must be above zero.
	float fAlpha = std::acos(std::clamp(fDz / fR, -1.0f, 1.0f));
	if (monster.x > target.x)
		fAlpha = -fAlpha;
	return glm::vec3(std::sin(fAlpha) * fVh, fVy, std::cos(fAlpha) * fVh);
}

float HorizontalDistance(const glm::vec3& a, const glm::vec3& b)
{
	return glm::length(glm::vec2(b.x - a.x, b.z - a.z));
}
} // namespace

LeapResult ComputeOgreLeap(const glm::vec3& monster, const glm::vec3& target, float fGravity)
{
	LeapResult result;
	const float fR = HorizontalDistance(monster, target);
	const float fH = monster.y - target.y;
	const float fDenominator = std::tan(g_fLeapAngle) * fR + fH;
	if (!(fR > 0.0f) || !(fDenominator > 0.0f) || !(fGravity > 0.0f))
		return result;
	// With R = 10, H = 0 and gravity 10 this gives about 10.1: 6.5 up and 7.7 forward, so 1.3 s of
	// flight covers the 10 units.
	const float fV = std::sqrt(0.5f * fGravity * fR * fR / fDenominator) / std::cos(g_fLeapAngle);
	const float fVy = fV * std::sin(g_fLeapAngle);
	const float fVh = fV * std::cos(g_fLeapAngle);
	result.m_vVelocity = TurnToward(monster, target, fR, fVy, fVh);
	result.m_fFlightTime = 2.0f * std::fabs(fVy / fGravity);
	result.m_bLeap = IsFinite(result.m_vVelocity) && std::isfinite(result.m_fFlightTime);
	return result;
}

LeapResult ComputeUmbrellaLeap(const glm::vec3& monster, const glm::vec3& target, float fGravity,
	const glm::vec2& jumpForce, const glm::vec2& maxJumpForce)
{
	LeapResult result;
	const float fR = HorizontalDistance(monster, target);
	const float fH = monster.y - target.y;
	const float fDenominator = std::tan(g_fLeapAngle) * fR + fH - 10.0f;
	if (!(fR > 0.0f) || fDenominator == 0.0f || jumpForce.y == 0.0f || !(fGravity > 0.0f))
		return result;
	const float fE = 0.5f * fGravity * fR * fR / fDenominator;
	// The floor of 1 keeps the root real when the denominator is negative, so a target too high
	// still gets a small leap here, unlike with the ogre.
	const float fV = std::sqrt(std::max(1.0f, fE)) / std::cos(g_fLeapAngle);
	const float fVy = std::min(maxJumpForce.y, fV * std::sin(g_fLeapAngle) * jumpForce.y);
	float fVh = fV * std::cos(g_fLeapAngle) * jumpForce.x / jumpForce.y;
	if (std::fabs(fVh) > maxJumpForce.x)
		fVh = std::copysign(maxJumpForce.x, fVh);
	result.m_vVelocity = TurnToward(monster, target, fR, fVy, fVh);
	result.m_fFlightTime = 2.0f * std::fabs(fVy / fGravity) * jumpForce.y;
	result.m_bLeap = IsFinite(result.m_vVelocity) && std::isfinite(result.m_fFlightTime);
	return result;
}

bool YawToward(const glm::vec2& direction, float& fYaw)
{
	const float fLength = glm::length(direction);
	// Written as a negated comparison so that NaN fails too; fYaw is then left untouched.
	if (!(fLength > 0.0f) || !std::isfinite(fLength))
		return false;
	const glm::vec2 n = direction / fLength;
	fYaw = std::atan2(n.x, n.y);
	return true;
}
