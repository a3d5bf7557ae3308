// The leap formulas of the ogre and the umbrella monster, and where they give no leap (the caller then chases).
#include "humanoids/enemies/MonsterLeap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kGravity = 294.3f;
}

TEST(MonsterLeap, OgreLeapsOnAFlatTargetWithTheFormulasSpeedAndFlightTime)
{
	const LeapResult leap = ComputeOgreLeap({0.0f, 10.0f, 0.0f}, {0.0f, 10.0f, 100.0f}, kGravity);
	ASSERT_TRUE(leap.m_bLeap);
	const float fSpeed = std::sqrt(0.5f * kGravity * 10000.0f / (std::tan(0.7f) * 100.0f)) / std::cos(0.7f);
	EXPECT_NEAR(fSpeed, 172.8f, 0.1f);
	EXPECT_NEAR(leap.m_vVelocity.y, fSpeed * std::sin(0.7f), 1e-3f);
	EXPECT_NEAR(leap.m_vVelocity.x, 0.0f, 1e-3f);
	EXPECT_NEAR(leap.m_vVelocity.z, fSpeed * std::cos(0.7f), 1e-3f);
	EXPECT_NEAR(leap.m_fFlightTime, 0.757f, 1e-3f);
	// Flying for that time at that horizontal speed lands on the target.
	EXPECT_NEAR(leap.m_vVelocity.z * leap.m_fFlightTime, 100.0f, 0.1f);
}

TEST(MonsterLeap, TheLeapTurnsTowardTheTargetOnEitherSide)
{
	for (const glm::vec3 target :
		{glm::vec3(-60.0f, 0.0f, 80.0f), glm::vec3(60.0f, 0.0f, -80.0f), glm::vec3(-100.0f, 0.0f, 0.0f)})
	{
		const LeapResult leap = ComputeOgreLeap(glm::vec3(0.0f), target, kGravity);
		ASSERT_TRUE(leap.m_bLeap);
		const glm::vec2 heading = glm::normalize(glm::vec2(leap.m_vVelocity.x, leap.m_vVelocity.z));
		const glm::vec2 wanted = glm::normalize(glm::vec2(target.x, target.z));
		EXPECT_NEAR(heading.x, wanted.x, 1e-4f);
		EXPECT_NEAR(heading.y, wanted.y, 1e-4f);
	}
}

TEST(MonsterLeap, NoLeapWhereTheFormulasHaveNoValue)
{
	// Straight above: no heading. Far above: the root of a negative number. Zero gravity: no flight.
	EXPECT_FALSE(ComputeOgreLeap({0, 0, 0}, {0, 50, 0}, kGravity).m_bLeap);
	EXPECT_FALSE(ComputeOgreLeap({0, 0, 0}, {0, 500, 10}, kGravity).m_bLeap);
	EXPECT_FALSE(ComputeOgreLeap({0, 0, 0}, {0, 0, 10}, 0.0f).m_bLeap);
	const glm::vec2 jump(1.0f, 1.0f);
	const glm::vec2 cap(150.0f, 150.0f);
	EXPECT_FALSE(ComputeUmbrellaLeap({0, 0, 0}, {0, -20, 0}, kGravity, jump, cap).m_bLeap);
	EXPECT_FALSE(ComputeUmbrellaLeap({0, 0, 0}, {0, 0, 50}, kGravity, glm::vec2(1.0f, 0.0f), cap).m_bLeap);
	// tan(0.7) R + h - 10 = 0: the denominator vanishes.
	const float fR = 10.0f / std::tan(0.7f);
	EXPECT_FALSE(ComputeUmbrellaLeap({0, 0, 0}, {0, 0, fR}, kGravity, jump, cap).m_bLeap);
}

TEST(MonsterLeap, UmbrellaFloorsTheRootAndCapsItsSpeeds)
{
	// A target far above: the value under the root turns negative and is floored at 1.
	const LeapResult high = ComputeUmbrellaLeap({0, 0, 0}, {0, 300, 40}, kGravity, {1.0f, 1.0f}, {150.0f, 150.0f});
	ASSERT_TRUE(high.m_bLeap);
	const float fSpeed = 1.0f / std::cos(0.7f);
	EXPECT_NEAR(high.m_vVelocity.y, fSpeed * std::sin(0.7f), 1e-4f);
	EXPECT_NEAR(high.m_vVelocity.z, fSpeed * std::cos(0.7f), 1e-4f);

	const LeapResult capped = ComputeUmbrellaLeap({0, 0, 0}, {400, 0, 0}, kGravity, {1.5f, 1.5f}, {100.0f, 150.0f});
	ASSERT_TRUE(capped.m_bLeap);
	EXPECT_FLOAT_EQ(capped.m_vVelocity.y, 150.0f);
	EXPECT_NEAR(capped.m_vVelocity.x, 100.0f, 1e-3f);
	EXPECT_NEAR(capped.m_fFlightTime, 2.0f * 150.0f / kGravity * 1.5f, 1e-4f);
}
