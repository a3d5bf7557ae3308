// The field arithmetic alone: speeds, costs, the potential update, the gradient and the candidate heap.
#include "core/ecs/systems/pathfinding/navigation/CrowdMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace pathfinding;

namespace
{
SpeedLimits Limits(float fMin, float fMax)
{
	SpeedLimits limits;
	limits.m_fMinAgentSpeed = fMin;
	limits.m_fMaxAgentSpeed = fMax;
	limits.m_fMinFlowSpeed = fMin;
	return limits;
}
} // namespace

TEST(CrowdMath, TerrainSpeedFollowsTheStep)
{
	struct Case
	{
		float fDelta, fMin, fMax, fExpected;
	};
	const Case cases[] = {
		{0.0f, 170.0f, 170.0f, 170.0f}, // no speed range: the agents' speed on any walkable step
		{3.0f, 170.0f, 170.0f, 0.0f},	// above the step up
		{2.0f, 100.0f, 220.0f, 220.0f}, // the highest step up is the fastest
		{-10.0f, 100.0f, 220.0f, 100.0f},
		{-4.0f, 100.0f, 220.0f, 160.0f},
		{-40.0f, 100.0f, 220.0f, 0.0f}, // the line would go negative: clamped, never backwards
	};
	for (const Case& c : cases)
		EXPECT_FLOAT_EQ(TerrainSpeed(c.fDelta, Limits(c.fMin, c.fMax)), c.fExpected) << "delta " << c.fDelta;
}

TEST(CrowdMath, DensityBlendsTerrainAndFlowSpeed)
{
	EXPECT_FLOAT_EQ(BlendSpeed(170.0f, 50.0f, 0.1f, 0.1f, 5.0f), 170.0f);
	EXPECT_FLOAT_EQ(BlendSpeed(170.0f, 50.0f, 5.0f, 0.1f, 5.0f), 50.0f);
	EXPECT_FLOAT_EQ(BlendSpeed(170.0f, 50.0f, 2.55f, 0.1f, 5.0f), 110.0f);
	EXPECT_FLOAT_EQ(BlendSpeed(0.0f, 50.0f, 5.0f, 0.1f, 5.0f), 0.0f);
}

TEST(CrowdMath, UnitCostIsFiniteAndBlocksWhatCannotBeWalked)
{
	const CrowdWeights weights;
	EXPECT_FLOAT_EQ(UnitCost(170.0f, 0.0f, weights), (170.0f * 5.0f + 1.0f) / 170.0f);
	EXPECT_FLOAT_EQ(UnitCost(170.0f, 2.0f, weights), (170.0f * 5.0f + 1.0f + 10.0f) / 170.0f);
	EXPECT_EQ(UnitCost(0.0f, 0.0f, weights), kBlockedCost);
	EXPECT_EQ(UnitCost(170.0f, kInmovableDiscomfort, weights), kBlockedCost);
	// Almost immovable, or almost no speed: the sum overflows or explodes; blocked rather than infinite.
	EXPECT_EQ(UnitCost(170.0f, 1e38f, weights), kBlockedCost);
	EXPECT_EQ(UnitCost(1e-30f, 1.0f, weights), kBlockedCost);
}

TEST(CrowdMath, PotentialUpdateTakesTheLargerRootOrTheLowerNeighbour)
{
	// Equal neighbours at 0 with cost 1: p = 1/sqrt(2) * ... the eikonal solution sqrt(2)/2 per unit cost.
	EXPECT_NEAR(SolvePotential(0.0f, 1.0f, 0.0f, 1.0f), std::sqrt(0.5f), 1e-6f);
	// Neighbours far apart: the quadratic's root lies below the higher one, so the one-sided value is used.
	EXPECT_FLOAT_EQ(SolvePotential(0.0f, 1.0f, 10.0f, 1.0f), 1.0f);
	EXPECT_FLOAT_EQ(SolvePotential(10.0f, 2.0f, 0.0f, 3.0f), 3.0f);
	// A tie: from the z neighbour.
	EXPECT_FLOAT_EQ(PotentialFrom(4.0f, -2.0f), 6.0f);
	const float fBoth = SolvePotential(5.0f, 5.0f, 5.5f, 5.0f);
	EXPECT_GE(fBoth, 5.5f);
	EXPECT_LT(fBoth, 10.0f);
}

TEST(CrowdMath, GradientIsAUnitDirectionOrNothing)
{
	const std::array<float, 4> flat = NormaliseGradient({0.0f, 0.0f, 0.0f, 0.0f});
	for (float f : flat)
		EXPECT_EQ(f, 0.0f);
	// Rising toward +x by 3 and toward +z by 4 (each side): unit (0.6, 0.8).
	const std::array<float, 4> g = NormaliseGradient({2.0f, 1.5f, -2.0f, -1.5f});
	EXPECT_NEAR(g[1] - g[3], 0.6f, 1e-6f);
	EXPECT_NEAR(g[0] - g[2], 0.8f, 1e-6f);

	const float speeds[4] = {170.0f, 170.0f, 170.0f, 170.0f};
	const bool linked[4] = {true, true, true, true};
	const glm::vec2 v = FieldVelocity(g, speeds, linked);
	EXPECT_NEAR(v.x, -0.6f * 170.0f, 1e-3f);
	EXPECT_NEAR(v.y, -0.8f * 170.0f, 1e-3f);
	const bool noPlusX[4] = {true, false, true, true};
	EXPECT_NEAR(FieldVelocity(g, speeds, noPlusX).x, g[3] * 170.0f, 1e-3f);
}

TEST(CrowdMath, HeapPopsInPotentialOrder)
{
	std::mt19937 random(7);
	std::uniform_real_distribution<float> potential(0.0f, 100.0f);
	std::vector<NodeCandidate> heap;
	std::vector<float> pushed;
	for (int i = 0; i < 200; ++i)
	{
		const float f = std::floor(potential(random)); // many ties
		pushed.push_back(f);
		PushCandidate(heap, NodeCandidate{f, nullptr});
	}
	std::sort(pushed.begin(), pushed.end());
	for (float f : pushed)
		ASSERT_EQ(PopCandidate(heap).m_fPotential, f);
	EXPECT_TRUE(heap.empty());

	std::vector<NodeCandidate> unordered;
	for (float f : {5.0f, 3.0f, 9.0f, 1.0f, 7.0f, 1.0f})
		unordered.push_back(NodeCandidate{f, nullptr});
	MakeCandidateHeap(unordered);
	float fLast = -1.0f;
	while (!unordered.empty())
	{
		const float f = PopCandidate(unordered).m_fPotential;
		EXPECT_GE(f, fLast);
		fLast = f;
	}
}
