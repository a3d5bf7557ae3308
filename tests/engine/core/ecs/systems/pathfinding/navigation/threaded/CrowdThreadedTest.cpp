// The crowd phases on real job workers while agents move, join and leave, and a group is destroyed mid-run.
// Run under ThreadSanitizer in CI.
#include "engine/core/ecs/systems/pathfinding/navigation/NavTestWorld.h"

#include "core/ecs/systems/pathfinding/navigation/PathfindingObstacle.h"
#include "core/threading/JobManager.h"
#include "threading/TsanSuppressions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

TES_TSAN_SUPPRESSIONS()

using namespace pathfinding;
using namespace tes::test;

TEST(CrowdThreaded, PhasesRunOnWorkersWhileAgentsMove)
{
	NavTestWorld world(false);
	JobManager& jobs = world.m_App.GetJobManager();
	jobs.Start();

	ContinuumCrowdsGroup* pMain = world.AddGroup();
	ContinuumCrowdsGroup* pDoomed = world.AddGroup();
	const glm::vec3 goal(150.0f, 9.0f, 150.0f);
	world.AddGoal(pMain, goal);
	world.AddGoal(pDoomed, glm::vec3(30.0f, 9.0f, 150.0f));
	std::vector<Pathfinder*> agents;
	for (int i = 0; i < 12; ++i)
		agents.push_back(world.AddAgent(pMain, glm::vec2(20.0f + 12.0f * (i % 4), 20.0f + 12.0f * (i / 4))));
	std::vector<Pathfinder*> doomedAgents;
	for (int i = 0; i < 6; ++i)
		doomedAgents.push_back(world.AddAgent(pDoomed, glm::vec2(150.0f, 20.0f + 14.0f * i)));

	std::set<int> phases;
	float fClosest = 1e9f;
	for (int iFrame = 0; iFrame < 900; ++iFrame)
	{
		jobs.ProcessFinishedJobs();
		world.Frame();
		phases.insert(world.m_pGrid->m_iPhase);
		if (iFrame == 100)
		{
			// Agents leave while a pass or a density copy of them may be out.
			agents[3]->GetOwner()->Destroy();
			agents[7]->GetOwner()->Destroy();
		}
		if (iFrame == 150)
		{
			for (int i = 0; i < 3; ++i)
				agents.push_back(world.AddAgent(pMain, glm::vec2(20.0f, 90.0f + 12.0f * i)));
		}
		if (iFrame == 250)
		{
			// A whole group goes while its field job or agent pass may be running.
			pDoomed->Destroy();
			Entity* pObstacle = new Entity(world.m_pWorld.get());
			pObstacle->GetTransform()->SetPosition(glm::vec3(100.0f, 9.0f, 100.0f), false);
			pObstacle->AddComponent<PathfindingObstacle>()->m_vBoxSize = glm::vec3(32.0f);
			world.m_pWorld->AddEntity(pObstacle);
		}
		for (size_t i = 0; i < agents.size(); ++i)
		{
			if (i == 3 || i == 7)
				continue;
			const glm::vec3 p = NavTestWorld::PositionOf(agents[i]);
			ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
			fClosest = std::min(fClosest, glm::length(glm::vec2(p.x - goal.x, p.z - goal.z)));
		}
		std::this_thread::sleep_for(std::chrono::microseconds(300));
	}
	EXPECT_EQ(phases.size(), 4u) << "the grid cycled through its phases";
	EXPECT_LT(fClosest, 24.0f) << "agents reached the goal";
	for (Pathfinder* pAgent : doomedAgents)
		EXPECT_EQ(pAgent->m_pPathfinderGroup, nullptr);
}
