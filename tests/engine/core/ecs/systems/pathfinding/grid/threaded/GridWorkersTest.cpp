// The grid's phases on real workers, with crowd groups, agents, goals and obstacles changing on the main thread
// and the terrain changing under the builders. Run under ThreadSanitizer in CI.
#include "engine/core/ecs/systems/pathfinding/grid/NavTestWorld.h"

#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"
#include "core/ecs/systems/pathfinding/navigation/PathfindingObstacle.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace pathfinding;
using tes::test::ExpectConsistent;
using tes::test::NavTestWorld;

namespace
{
struct CrowdOnWorkers
{
	CrowdOnWorkers() : world(glm::uvec3(256, 40, 128), false, true, 6)
	{
		// Terrain goes in before the grid is added, so the first build already finds the ground
		// and the wall. The wall fills cell (2, 1) to the full height of 40, leaving no room for a
		// node.
		world.Ground();
		world.Fill(glm::uvec3(32, 0, 16), glm::uvec3(48, 40, 32));
		world.AddGrid(glm::vec3(200.0f, 0.0f, 60.0f));
		// The group is created first because the goal and the agents store its pointer.
		pGroup = new ContinuumCrowdsGroup(world.m_pWorld.get());
		world.m_pWorld->AddEntity(pGroup);
		Entity* pGoal = new Entity(world.m_pWorld.get());
		pGoal->GetTransform()->SetPosition(glm::vec3(220.0f, 9.0f, 60.0f), false);
		pGoal->AddComponent<PathfinderGoal>()->m_pPathfinderGroup = pGroup;
		world.m_pWorld->AddEntity(pGoal);
		Entity* pObstacle = new Entity(world.m_pWorld.get());
		pObstacle->GetTransform()->SetPosition(glm::vec3(120.0f, 9.0f, 60.0f), false);
		// The box around (120, 60) covers cell (7, 3), whose node (112, 1, 48) is checked for
		// discomfort later.
		pObstacle->AddComponent<PathfindingObstacle>()->m_vBoxSize = glm::vec3(16.0f);
		world.m_pWorld->AddEntity(pObstacle);
		for (int i = 0; i < 6; ++i)
			agents.push_back(AddAgent(glm::vec2(20.0f + 12.0f * float(i), 80.0f)));
	}

	Entity* AddAgent(glm::vec2 xz)
	{
		Entity* pEntity = new Entity(world.m_pWorld.get());
		pEntity->GetTransform()->SetPosition(glm::vec3(xz.x, 9.0f, xz.y), false);
		pEntity->AddComponent<BoxCollider>()->SetSize(glm::vec3(8.0f, 16.0f, 8.0f));
		pEntity->AddComponent<PhysicsBody>();
		// Set before AddEntity, so the world never runs this agent without its group.
		pEntity->AddComponent<Pathfinder>()->m_pPathfinderGroup = pGroup;
		world.m_pWorld->AddEntity(pEntity);
		return pEntity;
	}

	// Frames until the grid has started that many more link phases, toggling a pillar under the builders.
	void RunCycles(int iCycles)
	{
		ChunkGrid& grid = *world.m_pGrid;
		int iSeen = 0;
		int iLastPhase = grid.m_iPhase;
		// The frame limit turns a stalled grid into a failure instead of a hang.
		for (int iFrame = 0; iFrame < 20000 && iSeen < iCycles; ++iFrame)
		{
			// Solid on odd frames, empty on even ones. The column stands in cell (12, 6), so
			// voxels change while workers may be reading them.
			world.Fill(glm::uvec3(200, 1, 100), glm::uvec3(201, 30, 101), (iFrame & 1) != 0);
			world.Frame();
			// The phase is sampled once per frame, and the wrap from 3 to 0 counts as one cycle.
			if (iLastPhase == 3 && grid.m_iPhase == 0)
				++iSeen;
			iLastPhase = grid.m_iPhase;
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		}
		// A fatal assertion leaves only this method; the calling test carries on.
		ASSERT_EQ(iSeen, iCycles);
	}

	NavTestWorld world;
	ContinuumCrowdsGroup* pGroup = nullptr;
	std::vector<Entity*> agents;
};
} // namespace

TEST(PathfindingGridWorkers, PhasesOnWorkersBuildTheSameGraphAsInline)
{
	CrowdOnWorkers crowd;
	crowd.RunCycles(3);
	ChunkGrid& grid = *crowd.world.m_pGrid;
	// Read the graph on the main thread once the links and the density pass after them have completed.
	for (int i = 0; i < 20000 && (grid.m_iPhase != 1 || grid.IsBuilding()); ++i)
	{
		// Once phase 1 is reached no more frames are run, since another frame could start the next
		// phase and put workers back on the graph. Only finished jobs are collected until the grid
		// is idle.
		if (grid.m_iPhase != 1)
			crowd.world.Frame();
		else
			crowd.world.m_App.GetJobManager().ProcessFinishedJobs();
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	// The loop also ends when its tries run out, and reading the nodes then would race with the
	// workers, so the test stops here.
	ASSERT_EQ(grid.m_iPhase, 1);
	ASSERT_FALSE(grid.IsBuilding());
	EXPECT_EQ(crowd.world.Node(32, 1, 16), nullptr) << "under the wall";
	PathfindingNode* pWest = crowd.world.Node(176, 1, 64);
	ASSERT_NE(pWest, nullptr);
	// x = 176 is the last cell of its chunk and 192 the first of the next, so this link exists
	// only if the request across the border was resolved.
	EXPECT_EQ(grid.GetNode(pWest->m_Links[1]), crowd.world.Node(192, 1, 64));
	for (PathfindingChunk& chunk : grid.m_Chunks)
		ExpectConsistent(grid, chunk);
	ASSERT_EQ(grid.m_Groups.size(), 1u);
	EXPECT_GT(crowd.world.Node(112, 1, 48)->m_fDiscomfort, 0.5f) << "the obstacle's discomfort";
	for (Entity* pAgent : crowd.agents)
	{
		// A NaN or infinity from the density pass or the velocity field would end up in the
		// agents' positions.
		const glm::vec3 p = pAgent->GetTransform()->GetPosition();
		EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
	}
}

TEST(PathfindingGridWorkers, CrowdObjectsAndTheGridMayBeDestroyedWhileJobsAreOut)
{
	CrowdOnWorkers crowd;
	crowd.RunCycles(1);
	// The agents list keeps the pointers of both destroyed agents, so they must not be used after
	// this.
	crowd.agents[0]->Destroy();
	crowd.agents[3]->Destroy();
	crowd.AddAgent(glm::vec2(60.0f, 100.0f));
	crowd.RunCycles(1);
	// The goal and the remaining agents outlive their group here. The cycle that follows gives the
	// grid time to process the removal.
	crowd.pGroup->Destroy();
	crowd.RunCycles(1);
	EXPECT_TRUE(crowd.world.m_pGrid->m_Groups.empty());

	// The grid goes while its jobs are out: running ones are waited for, queued ones do nothing.
	crowd.world.m_pGrid->RebuildChunks(glm::ivec2(100, 60));
	crowd.world.m_pGrid->Destroy();
	// RunCycles reads this pointer, so from here on the frames are stepped by hand.
	crowd.world.m_pGrid = nullptr;
	// The rounds give leftover jobs time to finish and be collected after their grid is gone.
	for (int i = 0; i < 50; ++i)
	{
		crowd.world.m_pWorld->PreTick();
		crowd.world.m_pWorld->Tick(1.0f / 60.0f);
		crowd.world.m_App.GetJobManager().ProcessFinishedJobs();
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	EXPECT_EQ(crowd.world.m_pWorld->FindEntity("PathfindingGrid"), nullptr);
}
