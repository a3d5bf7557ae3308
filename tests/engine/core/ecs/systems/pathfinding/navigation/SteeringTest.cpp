// The agent's steering and ground-following arithmetic, without a world.
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"

#include <gtest/gtest.h>

using namespace pathfinding;

namespace
{
// With the default limits equal, a nonzero field ends up at exactly 170 whatever its length. The
// body velocity differs on each axis, so a test can tell which component was blended or clipped.
SteeringInput Input(glm::vec2 field, float fMin = 170.0f, float fMax = 170.0f)
{
	SteeringInput input;
	input.m_vFieldVelocity = field;
	input.m_fMinVelocity = fMin;
	input.m_fMaxVelocity = fMax;
	input.m_bHasBody = true;
	input.m_vBodyVelocity = glm::vec3(20.0f, -30.0f, 5.0f);
	return input;
}
} // namespace

TEST(Steering, SpeedLimitsScaleTheFieldVelocity)
{
	SteeringResult slow = ComputeSteering(Input({100.0f, 0.0f}));
	ASSERT_TRUE(slow.m_bDesiredSet);
	EXPECT_NEAR(slow.m_vDesired.x, 170.0f, 1e-3f);
	EXPECT_NEAR(slow.m_vDesired.y, 0.0f, 1e-6f);
	EXPECT_NEAR(slow.m_vDesired.z, 0.0f, 1e-6f);

	// The field is about 282.8 long, above the maximum of 150, so each axis becomes 150 / sqrt(2)
	// = 106.066. The field's y drives the world's z.
	SteeringResult fast = ComputeSteering(Input({200.0f, 200.0f}, 100.0f, 150.0f));
	EXPECT_NEAR(fast.m_vDesired.x, 106.066f, 1e-2f);
	EXPECT_NEAR(fast.m_vDesired.z, 106.066f, 1e-2f);
}

TEST(Steering, NoDiagonalKeepsTheLargerAxis)
{
	// Limits of 0 to 1000 leave the field's length alone, so only the axis choice shows: 4 beats
	// 3, and the sign is kept.
	SteeringInput input = Input({3.0f, -4.0f}, 0.0f, 1000.0f);
	input.m_bCanMoveDiagonal = false;
	SteeringResult result = ComputeSteering(input);
	EXPECT_EQ(result.m_vDesired, glm::vec3(0.0f, 0.0f, -4.0f));
}

TEST(Steering, ClosedLinksRemoveOnlyTheMotionTowardThem)
{
	SteeringInput input = Input({100.0f, 50.0f}, 0.0f, 1000.0f);
	input.m_Links.m_bOpen[1] = false; // +x leads too high
	EXPECT_EQ(ComputeSteering(input).m_vDesired, glm::vec3(0.0f, 0.0f, 50.0f));
	// The same closed link does not matter now, since the motion leads away from it.
	input.m_vFieldVelocity = glm::vec2(-100.0f, 50.0f);
	EXPECT_EQ(ComputeSteering(input).m_vDesired, glm::vec3(-100.0f, 0.0f, 50.0f));
}

TEST(Steering, PathSmoothingBlendsTheBodyVelocity)
{
	SteeringInput input = Input({100.0f, 0.0f}, 0.0f, 1000.0f);
	input.m_fPathSmoothing = 0.5f;
	// Half of (100, 0, 0) plus half of the body's (20, -30, 5) gives (60, -15, 2.5), so the
	// vertical speed is blended too.
	EXPECT_EQ(ComputeSteering(input).m_vDesired, glm::vec3(60.0f, -15.0f, 2.5f));
}

TEST(Steering, AtTheGoalTheLastVelocityIsKept)
{
	// A zero field has no direction to scale up to the minimum of 170, so the result reports that
	// no velocity was set.
	SteeringResult result = ComputeSteering(Input({0.0f, 0.0f}));
	EXPECT_FALSE(result.m_bDesiredSet);
}

TEST(Steering, KeepOnGridClipsTheBodysOwnVelocity)
{
	SteeringInput input = Input({100.0f, 0.0f});
	input.m_bClipBodyVelocity = true;
	input.m_Links.m_bOpen[1] = true;
	input.m_Links.m_bOpen[0] = false; // +z closed: the body's z = 5 goes
	SteeringResult result = ComputeSteering(input);
	ASSERT_TRUE(result.m_bBodyClipped);
	EXPECT_EQ(result.m_vBodyVelocity, glm::vec3(20.0f, -30.0f, 0.0f));
}

// The first two arguments give the body's bottom: 8.5 - 8 = 0.5, 19 - 8 = 11 and 10 - 8 = 2,
// against a node at height 1 and a step of 2. The corrections are about +0.0167, -9 and -1, so the
// second case ends with its bottom at 2 and the third exactly on the node.
TEST(Steering, GroundFollowing)
{
	// Bottom 0.5 below the node, half height 8: rises 4 * dt * 0.5 * 0.5.
	EXPECT_NEAR(ComputeGroundCorrection(8.5f, 8.0f, 1.0f, 2.0f, 1.0f / 60.0f), 1.0f / 60.0f, 1e-6f);
	// Hanging 10 above: put 1 below the step-up limit.
	EXPECT_FLOAT_EQ(ComputeGroundCorrection(19.0f, 8.0f, 1.0f, 2.0f, 1.0f / 60.0f), (1.0f + 2.0f) - 11.0f - 1.0f);
	// Within the step: eases toward resting on the node.
	EXPECT_NEAR(ComputeGroundCorrection(10.0f, 8.0f, 1.0f, 2.0f, 0.5f), 2.0f * 0.5f * (1.0f + 8.0f - 10.0f), 1e-6f);
}
