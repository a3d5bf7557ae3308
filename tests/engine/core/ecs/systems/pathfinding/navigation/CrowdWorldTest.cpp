// Groups, agents, goals and obstacles in a world with physics and a real navigation grid (jobs inline).
#include "NavTestWorld.h"

#include "core/ecs/systems/pathfinding/navigation/PathfindingObstacle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace pathfinding;
using namespace tes::test;

namespace
{
float DistanceXZ(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
} // namespace

TEST(CrowdWorld, AgentsReachAGoalAroundAWall)
{
	NavTestWorld world;
	// A wall 40 high across x = 96..112, from z = 0 to z = 128: the way from west to east goes round its north end.
	world.Fill(glm::uvec3(96, 1, 0), glm::uvec3(112, 40, 128));
	ContinuumCrowdsGroup* pGroup = world.AddGroup();
	const glm::vec3 goal(150.0f, 9.0f, 40.0f);
	world.AddGoal(pGroup, goal);
	std::vector<Pathfinder*> agents;
	for (glm::vec2 start : {glm::vec2(40.0f, 24.0f), glm::vec2(24.0f, 72.0f), glm::vec2(56.0f, 120.0f)})
		agents.push_back(world.AddAgent(pGroup, start));

	std::vector<float> closest(agents.size(), 1e9f);
	float fHighestZ = 0.0f;
	for (int iFrame = 0; iFrame < 900; ++iFrame)
	{
		world.Frame();
		for (size_t i = 0; i < agents.size(); ++i)
		{
			const glm::vec3 p = NavTestWorld::PositionOf(agents[i]);
			ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
			closest[i] = std::min(closest[i], DistanceXZ(p, goal));
			fHighestZ = std::max(fHighestZ, p.z);
		}
	}
	for (size_t i = 0; i < agents.size(); ++i)
	{
		EXPECT_LT(closest[i], 24.0f) << "agent " << i;
		EXPECT_TRUE(agents[i]->m_bOnField);
	}
	// They went round the wall's open end, not through it.
	EXPECT_GT(fHighestZ, 128.0f);
	EXPECT_EQ(pGroup->m_Pathfinders.size(), agents.size());
	EXPECT_GT(pGroup->m_fSeparationStrength, 0.0f);
}

TEST(CrowdWorld, AgentsGoAroundAnImmovableObstacle)
{
	NavTestWorld world;
	// An immovable obstacle square on the straight line from the agents to the goal.
	Entity* pObstacleEntity = new Entity(world.m_pWorld.get());
	pObstacleEntity->GetTransform()->SetPosition(glm::vec3(104.0f, 9.0f, 88.0f), false);
	PathfindingObstacle* pObstacle = pObstacleEntity->AddComponent<PathfindingObstacle>();
	pObstacle->m_vBoxSize = glm::vec3(48.0f, 16.0f, 48.0f);
	pObstacle->SetInmovable(true);
	world.m_pWorld->AddEntity(pObstacleEntity);
	ContinuumCrowdsGroup* pGroup = world.AddGroup();
	const glm::vec3 goal(170.0f, 9.0f, 88.0f);
	world.AddGoal(pGroup, goal);
	std::vector<Pathfinder*> agents;
	for (float z : {76.0f, 100.0f})
		agents.push_back(world.AddAgent(pGroup, glm::vec2(30.0f, z)));

	std::vector<float> closest(agents.size(), 1e9f);
	bool bEnteredCore = false;
	for (int iFrame = 0; iFrame < 900; ++iFrame)
	{
		world.Frame();
		for (size_t i = 0; i < agents.size(); ++i)
		{
			const glm::vec3 p = NavTestWorld::PositionOf(agents[i]);
			closest[i] = std::min(closest[i], DistanceXZ(p, goal));
			// The obstacle marks cells 4..7 in x and z (64..128); its middle cells are never walked through.
			bEnteredCore = bEnteredCore || (p.x >= 88.0f && p.x < 112.0f && p.z >= 80.0f && p.z < 104.0f);
		}
	}
	for (size_t i = 0; i < agents.size(); ++i)
		EXPECT_LT(closest[i], 24.0f) << "agent " << i;
	EXPECT_FALSE(bEnteredCore);
	PathfindingChunk* pChunk = world.m_pGrid->GetChunk(glm::ivec2(0, 0));
	ASSERT_NE(pChunk, nullptr);
	const PathfindingNode* pInside = pChunk->FindNode(glm::ivec3(96, 1, 80));
	ASSERT_NE(pInside, nullptr);
	EXPECT_EQ(pInside->m_fDiscomfort, std::numeric_limits<float>::max());
}

TEST(CrowdWorld, AnUnreachableGoalLeavesAgentsStanding)
{
	NavTestWorld world;
	// The goal stands inside a closed box of walls.
	world.Fill(glm::uvec3(120, 1, 120), glm::uvec3(176, 40, 124));
	world.Fill(glm::uvec3(120, 1, 172), glm::uvec3(176, 40, 176));
	world.Fill(glm::uvec3(120, 1, 120), glm::uvec3(124, 40, 176));
	world.Fill(glm::uvec3(172, 1, 120), glm::uvec3(176, 40, 176));
	ContinuumCrowdsGroup* pGroup = world.AddGroup();
	world.AddGoal(pGroup, glm::vec3(148.0f, 9.0f, 148.0f));
	Pathfinder* pAgent = world.AddAgent(pGroup, glm::vec2(40.0f, 40.0f));
	world.Frames(120);
	const glm::vec3 start = NavTestWorld::PositionOf(pAgent);
	world.Frames(240);
	const glm::vec3 end = NavTestWorld::PositionOf(pAgent);
	ASSERT_TRUE(std::isfinite(end.x) && std::isfinite(end.z));
	EXPECT_TRUE(pAgent->m_bOnField);
	EXPECT_LT(DistanceXZ(start, end), 1.0f);
	EXPECT_EQ(pAgent->m_vDesiredVelocity, glm::vec3(0.0f));
}

TEST(CrowdWorld, TwoGroupsPassEachOtherInACorridor)
{
	NavTestWorld world;
	// A corridor z = 64..128 (four cells wide) between two walls, running the whole length in x. Each group's
	// goal is a line of goals across the corridor's far end, so its field runs along the corridor.
	world.Fill(glm::uvec3(0, 1, 48), glm::uvec3(192, 40, 64));
	world.Fill(glm::uvec3(0, 1, 128), glm::uvec3(192, 40, 144));
	ContinuumCrowdsGroup* pEast = world.AddGroup();
	ContinuumCrowdsGroup* pWest = world.AddGroup();
	for (float z : {72.0f, 88.0f, 104.0f, 120.0f})
	{
		world.AddGoal(pEast, glm::vec3(180.0f, 9.0f, z));
		world.AddGoal(pWest, glm::vec3(12.0f, 9.0f, z));
	}
	// Interleaved lanes: every eastbound agent meets westbound ones on both sides.
	std::vector<Pathfinder*> eastbound;
	std::vector<Pathfinder*> westbound;
	for (float z : {70.0f, 94.0f, 118.0f})
		eastbound.push_back(world.AddAgent(pEast, glm::vec2(30.0f, z)));
	for (float z : {82.0f, 106.0f})
		westbound.push_back(world.AddAgent(pWest, glm::vec2(162.0f, z)));

	int iFramesPassed = -1;
	for (int iFrame = 0; iFrame < 900 && iFramesPassed < 0; ++iFrame)
	{
		world.Frame();
		bool bAllPassed = true;
		for (Pathfinder* pAgent : eastbound)
			bAllPassed = bAllPassed && NavTestWorld::PositionOf(pAgent).x > 150.0f;
		for (Pathfinder* pAgent : westbound)
			bAllPassed = bAllPassed && NavTestWorld::PositionOf(pAgent).x < 42.0f;
		if (bAllPassed)
			iFramesPassed = iFrame;
	}
	EXPECT_GE(iFramesPassed, 0) << "the groups did not get past each other";
	// Both fields live side by side in the same nodes.
	PathfindingChunk* pChunk = world.m_pGrid->GetChunk(glm::ivec2(0, 0));
	ASSERT_NE(pChunk, nullptr);
	const PathfindingNode* pNode = pChunk->FindNode(glm::ivec3(96, 1, 96));
	ASSERT_NE(pNode, nullptr);
	EXPECT_GT(pNode->m_GroupData.at(pEast->m_iGroupId).m_vVelocity.Load().x, 0.0f);
	EXPECT_LT(pNode->m_GroupData.at(pWest->m_iGroupId).m_vVelocity.Load().x, 0.0f);
}

// The agent keeps its body and collider lookups between steps: a removed body is let go of at once (no write
// into freed memory), and a body added later is found and driven.
TEST(CrowdWorld, AnAgentFollowsItsBodyBeingRemovedAndAddedAgain)
{
	NavTestWorld world;
	ContinuumCrowdsGroup* pGroup = world.AddGroup();
	world.AddGoal(pGroup, glm::vec3(150.0f, 9.0f, 96.0f));
	Pathfinder* pAgent = world.AddAgent(pGroup, glm::vec2(40.0f, 96.0f));
	Entity* pOwner = pAgent->GetOwner();
	world.Frames(60);
	PhysicsBody* pBody = pOwner->GetComponent<PhysicsBody>();
	ASSERT_NE(pBody, nullptr);
	EXPECT_GT(pBody->m_Velocity.x, 0.0f);

	pOwner->RemoveComponent(pBody);
	world.Frames(10);
	ASSERT_EQ(pOwner->GetComponentAll<PhysicsBody>(), nullptr);
	const float fStandingX = NavTestWorld::PositionOf(pAgent).x;
	world.Frames(10);
	EXPECT_FLOAT_EQ(NavTestWorld::PositionOf(pAgent).x, fStandingX);

	PhysicsBody* pNewBody = pOwner->AddComponent<PhysicsBody>();
	ASSERT_NE(pNewBody, nullptr);
	world.Frames(30);
	EXPECT_GT(pNewBody->m_Velocity.x, 0.0f);
	EXPECT_GT(NavTestWorld::PositionOf(pAgent).x, fStandingX);
}
