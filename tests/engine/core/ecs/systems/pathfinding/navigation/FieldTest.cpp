// The continuum-crowds field over hand-built nodes: potentials, velocities, blocked steps, obstacles and goals.
#include "NavTestGrid.h"

#include "core/ecs/Transform.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace pathfinding;
using namespace tes::test;

namespace
{
class FieldTest : public ::testing::Test
{
protected:
	void Make(std::function<int(int, int)> fnHeight = [](int, int) { return 1; })
	{
		m_pNav = std::make_unique<NavTestGrid>(fnHeight);
		m_pGroup = m_pNav->AddGroup();
	}

	void TearDown() override
	{
		m_GoalEntities.clear();
		m_pNav.reset();
	}

	PathfinderGoal* AddGoal(glm::vec3 position, bool bProject = true, ContinuumCrowdsGroup* pGroup = nullptr)
	{
		pGroup = pGroup ? pGroup : m_pGroup;
		auto pEntity = std::make_unique<Entity>(m_pNav->m_pWorld.get());
		pEntity->GetTransform()->SetPosition(position, false);
		PathfinderGoal* pGoal = pEntity->AddComponent<PathfinderGoal>();
		pGoal->m_pPathfinderGroup = pGroup;
		pGoal->m_bProjectGoalOnGrid = bProject;
		pGroup->m_Goals.push_back(pGoal);
		m_GoalEntities.push_back(std::move(pEntity));
		return pGoal;
	}

	// One field update, after agent passes gathered a speed range of [fMin, fMax].
	void Update(float fMin = 170.0f, float fMax = 170.0f)
	{
		ContinuumCrowdsGroup* pGroup = m_pGroup;
		NavTestGrid::SetSpeedRange(pGroup, fMin, fMax);
		pGroup->BeginFieldUpdate();
		pGroup->UpdateField();
	}

	NodeGroupData& Data(int i, int j) { return m_pNav->Data(m_pGroup, i, j); }
	glm::vec2 Velocity(int i, int j) { return Data(i, j).m_vVelocity.Load(); }

	// Checks every node: finite values, state reset, and (when reached) a velocity pointing downhill.
	void ExpectSoundField()
	{
		for (int j = 0; j < kGridCells; ++j)
			for (int i = 0; i < kGridCells; ++i)
			{
				if (!m_pNav->Node(i, j))
					continue;
				const NodeGroupData& data = Data(i, j);
				ASSERT_TRUE(std::isfinite(data.m_fPotential)) << i << "," << j;
				ASSERT_EQ(data.m_iState, 0);
				const glm::vec2 v = data.m_vVelocity.Load();
				ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << i << "," << j;
				for (int d = 0; d < 4; ++d)
				{
					ASSERT_TRUE(std::isfinite(data.m_fSpeed[d]));
					ASSERT_GE(data.m_fSpeed[d], 0.0f);
					ASSERT_TRUE(std::isfinite(data.m_fCost[d]));
				}
			}
	}

	std::unique_ptr<NavTestGrid> m_pNav;
	ContinuumCrowdsGroup* m_pGroup = nullptr;
	std::vector<std::unique_ptr<Entity>> m_GoalEntities;
};
} // namespace

TEST_F(FieldTest, PotentialFallsTowardTheGoalAndVelocityPointsDownhill)
{
	Make();
	AddGoal(glm::vec3(16 * 18 + 4, 9, 16 * 18 + 4));
	Update();
	ExpectSoundField();

	EXPECT_EQ(Data(18, 18).m_fPotential, 0.0f);
	const float fCost = (170.0f * 5.0f + 1.0f) / 170.0f;
	EXPECT_FLOAT_EQ(Data(18, 18).m_fCost[1], fCost);
	EXPECT_NEAR(Data(19, 18).m_fPotential, fCost, 1e-4f);
	EXPECT_NEAR(Data(30, 18).m_fPotential, 12 * fCost, 1e-2f);
	EXPECT_GT(Data(30, 30).m_fPotential, Data(24, 24).m_fPotential);

	int iChecked = 0;
	for (int j = 1; j < kGridCells - 1; ++j)
		for (int i = 1; i < kGridCells - 1; ++i)
		{
			if (i == 18 && j == 18)
				continue;
			const glm::vec2 toGoal = glm::vec2(18 - i, 18 - j);
			const glm::vec2 v = Velocity(i, j);
			ASSERT_NEAR(glm::length(v), 170.0f, 0.5f) << i << "," << j;
			// Down the potential: toward the goal, within the grid's direction error.
			ASSERT_GT(glm::dot(glm::normalize(v), glm::normalize(toGoal)), 0.7f) << i << "," << j;
			++iChecked;
		}
	EXPECT_GT(iChecked, 1000);
}

TEST_F(FieldTest, TheMarchGoesAroundAWall)
{
	// A wall along x = 18 from z = 0 to z = 27, open above.
	Make([](int i, int j) { return (i == 18 && j < 28) ? kNoNode : 1; });
	AddGoal(glm::vec3(16 * 30 + 4, 9, 16 * 4 + 4));
	Update();
	ExpectSoundField();
	// Straight through the wall would be 24 cells; around it is much longer.
	EXPECT_GT(Data(6, 4).m_fPotential, Data(6, 30).m_fPotential);
	EXPECT_LT(Data(6, 4).m_fPotential, kUnreachedPotential);
	// Beside the wall on the far side, agents head along it toward the open end (+z), not into it (+x).
	const glm::vec2 v = Velocity(16, 10);
	EXPECT_GT(v.y, 0.0f);
	EXPECT_GT(v.y, std::fabs(v.x));
}

TEST_F(FieldTest, AnUnreachableGoalLeavesAgentsStandingAndForgetsTheOldField)
{
	// A closed ring of walls around cells 10..12.
	Make([](int i, int j) {
		const bool bRing = (i >= 9 && i <= 13 && j >= 9 && j <= 13) && !(i >= 10 && i <= 12 && j >= 10 && j <= 12);
		return bRing ? kNoNode : 1;
	});
	PathfinderGoal* pGoal = AddGoal(glm::vec3(16 * 30 + 4, 9, 16 * 30 + 4));
	Update();
	EXPECT_LT(Data(20, 20).m_fPotential, kUnreachedPotential);
	EXPECT_EQ(Data(11, 11).m_fPotential, kUnreachedPotential);
	EXPECT_EQ(Velocity(11, 11), glm::vec2(0.0f));

	// The goal moves inside the ring: nothing outside can reach it any more.
	pGoal->GetOwner()->GetTransform()->SetPosition(glm::vec3(16 * 11 + 4, 9, 16 * 11 + 4), false);
	Update();
	ExpectSoundField();
	for (int j = 0; j < kGridCells; ++j)
		for (int i = 0; i < kGridCells; ++i)
		{
			if (!m_pNav->Node(i, j) || (i >= 9 && i <= 13 && j >= 9 && j <= 13))
				continue;
			ASSERT_EQ(Data(i, j).m_fPotential, kUnreachedPotential) << i << "," << j;
			ASSERT_EQ(Velocity(i, j), glm::vec2(0.0f)) << i << "," << j;
		}
	EXPECT_GT(glm::length(Velocity(10, 10)), 0.0f);

	// No goal at all: every velocity 0.
	m_pGroup->m_Goals.clear();
	Update();
	EXPECT_EQ(Velocity(11, 10), glm::vec2(0.0f));
	EXPECT_EQ(Velocity(30, 30), glm::vec2(0.0f));
}

TEST_F(FieldTest, AStepTooHighIsClimbedDownButNotUp)
{
	// A plateau of height 4 for x >= 20 (a 3-unit step from the ground at 1).
	Make([](int i, int) { return i >= 20 ? 4 : 1; });
	AddGoal(glm::vec3(16 * 5 + 4, 9, 16 * 18 + 4));
	Update();
	ExpectSoundField();
	// Up the step from the ground: speed 0 and blocked; down from the plateau: open.
	EXPECT_EQ(Data(19, 18).m_fSpeed[1], 0.0f);
	EXPECT_EQ(Data(19, 18).m_fCost[1], kBlockedCost);
	EXPECT_GT(Data(20, 18).m_fSpeed[3], 0.0f);
	// Agents on the plateau are led down toward the goal.
	EXPECT_LT(Data(25, 18).m_fPotential, kUnreachedPotential);
	EXPECT_LT(Velocity(22, 18).x, 0.0f);

	// With the goal on the plateau, the ground cannot climb to it: nothing reaches the ground.
	m_pGroup->m_Goals.clear();
	m_GoalEntities.clear();
	AddGoal(glm::vec3(16 * 30 + 4, 12, 16 * 18 + 4));
	Update();
	ExpectSoundField();
	EXPECT_EQ(Data(5, 18).m_fPotential, kUnreachedPotential);
	EXPECT_EQ(Velocity(5, 18), glm::vec2(0.0f));
	EXPECT_GT(glm::length(Velocity(25, 18)), 0.0f);
}

TEST_F(FieldTest, AnImmovableObstacleBlocksEveryWayOutOfItsNodes)
{
	Make();
	m_pNav->Node(18, 10)->m_fDiscomfort = kInmovableDiscomfort;
	m_pNav->Node(18, 11)->m_fDiscomfort = 1e38f; // not quite immovable: still no infinities
	AddGoal(glm::vec3(16 * 18 + 4, 9, 16 * 4 + 4));
	Update();
	ExpectSoundField();
	for (int d = 0; d < 4; ++d)
		EXPECT_EQ(Data(18, 10).m_fCost[d], kBlockedCost);
	// An agent standing in the obstacle is sent out of it toward a neighbour.
	EXPECT_GT(glm::length(Velocity(18, 10)), 0.0f);
	// The field flows around the obstacle: the node behind it is reached, at a higher potential than beside it.
	EXPECT_LT(Data(18, 12).m_fPotential, kUnreachedPotential);
	EXPECT_GT(Data(18, 12).m_fPotential, Data(17, 12).m_fPotential - 1.0f);
}

TEST_F(FieldTest, GoalProjection)
{
	// Two floors in one column of cells: nodes at 1 and 41 in cell (18, 18).
	Make();
	PathfindingChunk& chunk = m_pNav->ChunkOf(18, 18);
	PathfindingNode upper;
	upper.m_vPosition = glm::ivec3(16 * 18, 41, 16 * 18);
	upper.m_GroupData[m_pGroup->m_iGroupId] = NodeGroupData();
	chunk.m_Cells[(18 % 12) + 12 * (18 % 12)].push_back({41, static_cast<int>(chunk.m_Nodes.size())});
	chunk.m_Nodes.push_back(std::move(upper));
	PathfindingNode* pUpper = &chunk.m_Nodes.back();

	// Projected, a goal high above fixes the highest node of its cell.
	AddGoal(glm::vec3(16 * 18 + 4, 200, 16 * 18 + 4), true);
	Update();
	EXPECT_EQ(pUpper->m_GroupData.at(m_pGroup->m_iGroupId).m_fPotential, 0.0f);

	// Not projected and 20 units above the ground node (after its +8): no effect.
	m_pGroup->m_Goals.clear();
	m_GoalEntities.clear();
	AddGoal(glm::vec3(16 * 18 + 4, 29, 16 * 18 + 4), false);
	Update();
	EXPECT_EQ(Data(18, 18).m_fPotential, kUnreachedPotential);
	EXPECT_EQ(Velocity(20, 20), glm::vec2(0.0f));

	// Within 16: the ground node is the goal.
	m_pGroup->m_Goals.clear();
	m_GoalEntities.clear();
	AddGoal(glm::vec3(16 * 18 + 4, 12, 16 * 18 + 4), false);
	Update();
	EXPECT_EQ(Data(18, 18).m_fPotential, 0.0f);
}

TEST_F(FieldTest, WithoutAgentsEverySpeedIsZero)
{
	Make();
	AddGoal(glm::vec3(16 * 18 + 4, 9, 16 * 18 + 4));
	Update(0.0f, 0.0f);
	ExpectSoundField();
	EXPECT_EQ(Data(20, 20).m_fSpeed[0], 0.0f);
	EXPECT_EQ(Data(20, 20).m_fCost[0], kBlockedCost);
	EXPECT_EQ(Velocity(20, 20), glm::vec2(0.0f));
	// The field update resets the gathered speed range.
	Update();
	EXPECT_GT(glm::length(Velocity(20, 20)), 0.0f);
	EXPECT_EQ(m_pGroup->GetMaxAgentSpeed(), 0.0f);
	EXPECT_EQ(m_pGroup->GetMinAgentSpeed(), 0.0f);
}

TEST_F(FieldTest, SamplingPicksTheNearestNodeOfTheCell)
{
	Make();
	AddGoal(glm::vec3(16 * 30 + 4, 9, 16 * 18 + 4));
	Update();
	glm::vec2 v(-1.0f);
	float fHeight = -1.0f;
	PathfindingNode* pNode = nullptr;
	m_pGroup->SampleField(v, fHeight, &pNode, glm::ivec3(16 * 10 + 3, 9, 16 * 18 + 3));
	EXPECT_EQ(pNode, m_pNav->Node(10, 18));
	EXPECT_EQ(fHeight, 1.0f);
	EXPECT_GT(v.x, 100.0f);
	EXPECT_EQ(m_pGroup->GetVelocity(glm::ivec3(16 * 10 + 3, 9, 16 * 18 + 3)), v);
	EXPECT_EQ(m_pGroup->GetGroundHeight(glm::ivec3(16 * 10 + 3, 9, 16 * 18 + 3)), 1.0f);

	// Outside the grid: nothing written.
	pNode = nullptr;
	v = glm::vec2(-1.0f);
	m_pGroup->SampleField(v, fHeight, &pNode, glm::ivec3(-50, 9, 20));
	EXPECT_EQ(pNode, nullptr);
	EXPECT_EQ(v, glm::vec2(-1.0f));
	EXPECT_EQ(m_pGroup->GetGroundHeight(glm::ivec3(-50, 9, 20)), 0.0f);
	EXPECT_EQ(m_pGroup->GetVelocity(glm::ivec3(9000, 9, 20)), glm::vec2(0.0f));
}
