// The navigation grid entity: chunk geometry, the phase cycle, following its centre entity, the links across
// chunks, and what it does without a job group.
#include "engine/core/ecs/systems/pathfinding/grid/NavTestWorld.h"

#include "core/ecs/systems/pathfinding/navigation/PathfindingObstacle.h"
#include "core/threading/JobManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pathfinding;
using tes::test::ExpectConsistent;
using tes::test::NavTestWorld;

namespace
{
// Voxels cover chunks (0, 0) and (1, 0) partly: x 0..255, z 0..63. With the grid at (288, 100) its nine chunks
// are x 0..2, z -1..1; only cells x 0..15, z 0..3 have ground under both probe corners.
NavTestWorld* MakeGroundWorld()
{
	// The caller owns the returned world. The single ground layer at y 0 puts the nodes at y 1,
	// one for each 16 x 16 cell that qualifies.
	NavTestWorld* pWorld = new NavTestWorld(glm::uvec3(256, 40, 64));
	pWorld->Ground();
	return pWorld;
}
} // namespace

TEST(PathfindingChunkGrid, ChunkIndicesFollowTheLowerCornerOfTheCentre)
{
	NavTestWorld world(glm::uvec3(16, 8, 16));
	ChunkGrid& grid = *world.m_pGrid;
	// A chunk is 192 units wide, so (200, 100) lies in chunk (1, 0) and the lower corner is one
	// chunk less on both axes.
	grid.m_vCenter = glm::ivec2(200, 100);
	EXPECT_EQ(ChunkGrid::LowerCorner(grid.m_vCenter), glm::ivec2(0, -1));
	EXPECT_EQ(grid.GetChunk(glm::ivec2(1, 0)), nullptr) << "never built";
	grid.RebuildChunks(grid.m_vCenter);
	// The nine slots run x fastest from the lower corner: chunk (1, 0) is offset (1, 1), giving 1
	// + 3 * 1 = 4. Slot 5 is therefore chunk (2, 0), with its origin at x = 384.
	EXPECT_EQ(grid.GetChunk(glm::ivec2(1, 0)), &grid.m_Chunks[4]);
	EXPECT_EQ(grid.GetChunk(glm::ivec2(0, -1)), &grid.m_Chunks[0]);
	EXPECT_EQ(grid.GetChunk(glm::ivec2(2, 1)), &grid.m_Chunks[8]);
	EXPECT_EQ(grid.GetChunk(glm::ivec2(3, 0)), nullptr);
	EXPECT_EQ(grid.m_Chunks[5].m_vOrigin, glm::ivec3(384, 0, 0));

	// Negative coordinates must round down: -1 belongs to chunk -1, whereas plain integer division
	// by 192 would put it in chunk 0.
	grid.m_vCenter = glm::ivec2(-1, -1);
	EXPECT_EQ(ChunkGrid::LowerCorner(grid.m_vCenter), glm::ivec2(-2, -2));
	grid.RebuildChunks(grid.m_vCenter);
	EXPECT_EQ(grid.m_Chunks[0].m_vOrigin, glm::ivec3(-384, 0, -384));
	EXPECT_EQ(grid.m_Chunks[8].m_vOrigin, glm::ivec3(0, 0, 0));
	EXPECT_EQ(grid.GetChunk(glm::ivec2(-1, -1)), &grid.m_Chunks[4]);
}

TEST(PathfindingChunkGrid, StartsNamedAndPersistentAndRunsTheCycleFromTheRebuildPhase)
{
	std::unique_ptr<NavTestWorld> pWorld(MakeGroundWorld());
	ChunkGrid& grid = *pWorld->m_pGrid;
	EXPECT_TRUE(grid.m_bPersistent);
	EXPECT_EQ(grid.m_iPhase, 2);
	// The fractions tell truncation from flooring: -100.9 becomes -100, where flooring would give
	// -101.
	pWorld->AddGrid(glm::vec3(288.9f, 5.0f, -100.9f));
	pWorld->Frame();
	EXPECT_EQ(grid.GetName(), "PathfindingGrid");
	EXPECT_EQ(pWorld->m_pWorld->FindEntity("PathfindingGrid"), &grid);
	// The centre is truncated toward zero; the first tick built and then ran phase 2 (rebuild) at once.
	EXPECT_EQ(grid.m_vCenter, glm::ivec2(288, -100));
	EXPECT_EQ(grid.m_iPhase, 3);
	// The rebuild leaves one pending entry for each of the nine chunks, to be handled by the link
	// phase in the next frame.
	EXPECT_EQ(grid.m_PendingLinks.size(), 9u);
	pWorld->Frame();
	EXPECT_EQ(grid.m_iPhase, 0);
	EXPECT_EQ(grid.m_fRebuildTimer, 0.0f);
}

TEST(PathfindingChunkGrid, LinksNodesAcrossCellsAndChunksAndNotIntoAWall)
{
	std::unique_ptr<NavTestWorld> pWorld(MakeGroundWorld());
	// The wall fills exactly one cell up to the full grid height of 40, so no node can stand on
	// top of it either.
	pWorld->Fill(glm::uvec3(32, 0, 16), glm::uvec3(48, 40, 32));
	ChunkGrid& grid = *pWorld->m_pGrid;
	pWorld->AddGrid(glm::vec3(288.0f, 0.0f, 100.0f));
	// The first frame rebuilds and the second links; links across chunks can be checked only after
	// both.
	pWorld->Frames(2);
	ASSERT_EQ(grid.m_iPhase, 0);

	// 16 x 4 cells, less the wall's and the two corner cells whose probe corners both fall on the grid's
	// outside rim (x or z = 0 counts as outside, 256 and 64 are past the size).
	EXPECT_EQ(pWorld->NodeCount(), 16u * 4u - 3u);
	EXPECT_EQ(pWorld->Node(0, 1, 48), nullptr);
	EXPECT_EQ(pWorld->Node(240, 1, 0), nullptr);
	EXPECT_EQ(pWorld->Node(32, 1, 16), nullptr) << "under the wall";
	// x = 176 is the last cell of chunk 0 and x = 192 the first of chunk 1, so this pair straddles
	// the border.
	PathfindingNode* pWest = pWorld->Node(176, 1, 32);
	PathfindingNode* pEast = pWorld->Node(192, 1, 32);
	ASSERT_NE(pWest, nullptr);
	ASSERT_NE(pEast, nullptr);
	EXPECT_NE(grid.GetChunk(glm::ivec2(0, 0)), grid.GetChunk(glm::ivec2(1, 0)));
	// Link 1 leads towards +x and link 3 back towards -x; link 0, used further down, leads towards
	// +z.
	EXPECT_EQ(grid.GetNode(pWest->m_Links[1]), pEast);
	EXPECT_EQ(grid.GetNode(pEast->m_Links[3]), pWest);
	EXPECT_EQ(pEast->m_Links[3].GetHeightDelta(), 0.0f);
	EXPECT_EQ(grid.GetNode(pWorld->Node(16, 1, 16)->m_Links[1]), nullptr);
	EXPECT_FALSE(pWorld->Node(16, 1, 16)->m_Links[1].IsLinked());
	EXPECT_FALSE(pWorld->Node(16, 1, 48)->m_Links[0].IsLinked()) << "no ground beyond z 63";
	for (PathfindingChunk& chunk : grid.m_Chunks)
		ExpectConsistent(grid, chunk);

	// Another full cycle rebuilds and relinks to the same graph.
	pWorld->Frames(4);
	EXPECT_EQ(pWorld->NodeCount(), 16u * 4u - 3u);
	// Nodes are looked up again because the rebuild replaces the chunks' nodes, so pWest and pEast
	// from before it must not be used here.
	EXPECT_EQ(grid.GetNode(pWorld->Node(176, 1, 32)->m_Links[1]), pWorld->Node(192, 1, 32));
	for (PathfindingChunk& chunk : grid.m_Chunks)
		ExpectConsistent(grid, chunk);
}

TEST(PathfindingChunkGrid, FollowsItsCentreEntityAndForgetsItWhenDestroyed)
{
	std::unique_ptr<NavTestWorld> pWorld(MakeGroundWorld());
	ChunkGrid& grid = *pWorld->m_pGrid;
	Entity* pCenter = new Entity(pWorld->m_pWorld.get());
	pCenter->GetTransform()->SetPosition(glm::vec3(-700.5f, 0.0f, 100.0f), false);
	pWorld->m_pWorld->AddEntity(pCenter);
	grid.m_pCenterEntity = pCenter;
	pWorld->AddGrid(glm::vec3(288.0f, 0.0f, 100.0f));
	pWorld->Frame();
	// Phase 2 of the first tick rebuilt around the entity; the lookups move at phase 3.
	EXPECT_EQ(grid.m_vNextCenter, glm::ivec2(-700, 100));
	EXPECT_EQ(grid.m_vCenter, glm::ivec2(288, 100));
	pWorld->Frame();
	EXPECT_EQ(grid.m_vCenter, glm::ivec2(-700, 100));
	// Slot 4 is the centre chunk: -700 / 192 rounds down to -4, and -4 * 192 = -768. The
	// neighbours reach no further than x = -385, far from the voxels, so no nodes exist.
	EXPECT_EQ(grid.m_Chunks[4].m_vOrigin, glm::ivec3(-768, 0, 0));
	EXPECT_EQ(pWorld->NodeCount(), 0u);

	pCenter->GetTransform()->SetPosition(glm::vec3(100.0f, 0.0f, 10.0f), false);
	// Starting from phase 0, four frames pass density, fields, rebuild and links, so the new
	// centre is in force at the end.
	pWorld->Frames(4);
	EXPECT_EQ(grid.m_vCenter, glm::ivec2(100, 10));
	EXPECT_NE(pWorld->Node(96, 1, 32), nullptr);
	// One chunk over: the swapped-in chunks drop the links into the slots they replace.
	pCenter->GetTransform()->SetPosition(glm::vec3(300.0f, 0.0f, 10.0f), false);
	pWorld->Frame();
	for (PathfindingChunk& chunk : grid.m_Chunks)
		ExpectConsistent(grid, chunk);
	pWorld->Frames(3);
	EXPECT_EQ(grid.m_vCenter, glm::ivec2(300, 10));
	EXPECT_EQ(grid.GetNode(pWorld->Node(176, 1, 32)->m_Links[1]), pWorld->Node(192, 1, 32));
	for (PathfindingChunk& chunk : grid.m_Chunks)
		ExpectConsistent(grid, chunk);

	pCenter->Destroy();
	pWorld->Frames(4);
	EXPECT_EQ(grid.m_pCenterEntity, nullptr);
	// The grid keeps the last followed centre and does not fall back to its own position at (288,
	// 100).
	EXPECT_EQ(grid.m_vCenter, glm::ivec2(300, 10));
}

TEST(PathfindingChunkGrid, ZeroFrameTimesPassTheRebuildAndLinkPhasesWithoutWork)
{
	std::unique_ptr<NavTestWorld> pWorld(MakeGroundWorld());
	ChunkGrid& grid = *pWorld->m_pGrid;
	pWorld->AddGrid(glm::vec3(288.0f, 0.0f, 100.0f));
	pWorld->Frames(2);
	ASSERT_NE(pWorld->Node(32, 1, 32), nullptr);

	pWorld->Fill(glm::uvec3(32, 0, 32), glm::uvec3(48, 40, 48));
	// Eight frames are two whole cycles, so the phase returns to 0 although the rebuild and link
	// phases did nothing.
	pWorld->Frames(8, 0.0f);
	EXPECT_EQ(grid.m_iPhase, 0);
	EXPECT_EQ(grid.m_fRebuildTimer, 0.0f);
	EXPECT_NE(pWorld->Node(32, 1, 32), nullptr) << "not rebuilt";

	// One cycle with real frame time is enough: the third frame rebuilds and the fourth links.
	pWorld->Frames(4);
	EXPECT_EQ(pWorld->Node(32, 1, 32), nullptr) << "rebuilt under the new wall";
}

TEST(PathfindingChunkGrid, LongerRebuildIntervalRepeatsOnlyDensityAndFields)
{
	std::unique_ptr<NavTestWorld> pWorld(MakeGroundWorld());
	ChunkGrid& grid = *pWorld->m_pGrid;
	// The interval is set before the grid starts, so it already applies to the first pass through
	// phase 2.
	grid.m_fRebuildInterval = 0.5f;
	pWorld->AddGrid(glm::vec3(288.0f, 0.0f, 100.0f));
	pWorld->Frame(0.125f);
	// The start's rebuild happened; phase 2 waited for the interval.
	EXPECT_EQ(grid.m_iPhase, 3);
	pWorld->Fill(glm::uvec3(32, 0, 32), glm::uvec3(48, 40, 48));
	pWorld->Frames(3, 0.125f);
	EXPECT_EQ(grid.m_iPhase, 2);
	// Four frames of 0.125 s make 0.5, and both values are exact in binary, so equality is
	// reliable. The skipped rebuild also means that passing phase 3 has not reset the timer.
	EXPECT_EQ(grid.m_fRebuildTimer, 0.5f);
	EXPECT_NE(pWorld->Node(32, 1, 32), nullptr);
	// The first of these frames finds the interval reached and rebuilds; the second passes the
	// link phase and resets the timer.
	pWorld->Frames(2, 0.125f);
	EXPECT_EQ(grid.m_fRebuildTimer, 0.0f);
	EXPECT_EQ(pWorld->Node(32, 1, 32), nullptr);
}

TEST(PathfindingChunkGrid, PhaseWaitsWhileCountedJobsAreOut)
{
	// Real job group, but no workers started: the start's rebuild stays queued.
	NavTestWorld world(glm::uvec3(64, 40, 64), false);
	world.Ground();
	ChunkGrid& grid = *world.m_pGrid;
	world.AddGrid(glm::vec3(32.0f, 0.0f, 32.0f));
	world.Frames(5);
	EXPECT_EQ(grid.m_iRunningJobs.load(), 1);
	EXPECT_TRUE(grid.IsBuilding());
	// Without the wait, five frames would have ended at phase 3 (3, 0, 1, 2, 3), so 2 shows that
	// the outstanding job holds the cycle.
	EXPECT_EQ(grid.m_iPhase, 2);
}

TEST(PathfindingChunkGrid, WithoutAJobGroupNothingIsQueuedAndThePhaseStillAdvances)
{
	NavTestWorld orphan(glm::uvec3(64, 40, 64), false);
	// The group goes before the grid is added, so even the rebuild at the start finds none.
	orphan.m_App.GetJobManager().RemoveJobGroup(orphan.m_pWorld->m_iJobGroupId);
	orphan.AddGrid(glm::vec3(32.0f, 0.0f, 32.0f));
	orphan.Frames(6);
	EXPECT_EQ(orphan.m_pGrid->m_iRunningJobs.load(), 0);
	// The counter never rises, so nothing holds the cycle: six frames go through 3, 0, 1, 2, 3 and
	// back to 0.
	EXPECT_EQ(orphan.m_pGrid->m_iPhase, 0);
	EXPECT_EQ(orphan.NodeCount(), 0u);
}

TEST(PathfindingChunkGridDeathTest, RebuildingWithoutAPhysicsSystemAsserts)
{
	NavTestWorld world(glm::uvec3(16, 8, 16));
	world.m_pWorld->m_pPhysicsSystem = nullptr;
	// The text is matched against the failing assertion's output. The rebuild runs in a child
	// process, so the parent's grid is left as it was.
	EXPECT_DEATH(world.m_pGrid->RebuildChunks(glm::ivec2(0)), "voxelGrid");
	// The pointer is put back so that the fixture is torn down with the physics system it set up.
	world.m_pWorld->m_pPhysicsSystem = world.m_pPhysics;
}

namespace
{
// A group whose field update only counts.
class CountingGroup : public PathfinderGroup
{
	// Naming the base lets rttr casts see that this type derives from PathfinderGroup.
	RTTR_ENABLE(PathfinderGroup)
public:
	explicit CountingGroup(World* pWorld) : PathfinderGroup(pWorld) {}
	void UpdateField() override { ++m_iFieldUpdates; }
	// The stub leaves its output arguments untouched; the test reads nothing but the counter.
	void SampleField(glm::vec2&, float&, PathfindingNode**, const glm::ivec3&) override {}
	glm::vec2 GetVelocity(const glm::ivec3&) override { return glm::vec2(0.0f); }
	float GetGroundHeight(const glm::ivec3&) override { return 0.0f; }

	// A plain int is enough because the fixture runs the grid's jobs inline by default, not on a
	// worker.
	int m_iFieldUpdates = 0;
};
} // namespace

TEST(PathfindingChunkGrid, RegistersStartedGroupsAtTheFieldPhaseAndReleasesGroupsAndObstaclesWhenDestroyed)
{
	std::unique_ptr<NavTestWorld> pWorld(MakeGroundWorld());
	ChunkGrid& grid = *pWorld->m_pGrid;
	pWorld->AddGrid(glm::vec3(288.0f, 0.0f, 100.0f));
	CountingGroup* pGroup = new CountingGroup(pWorld->m_pWorld.get());
	pWorld->m_pWorld->AddEntity(pGroup);
	Entity* pObstacleOwner = new Entity(pWorld->m_pWorld.get());
	PathfindingObstacle* pObstacle = pObstacleOwner->AddComponent<PathfindingObstacle>();
	pWorld->m_pWorld->AddEntity(pObstacleOwner);

	// Frame 1: start and rebuild; 2: links; 3: density; 4: registration and the field job.
	pWorld->Frames(3);
	// A started group waits in m_GroupsToAdd until the field phase, while an obstacle is listed
	// directly.
	EXPECT_EQ(grid.m_GroupsToAdd, std::vector<PathfinderGroup*>{pGroup});
	EXPECT_EQ(grid.m_Obstacles, std::vector<PathfindingObstacle*>{pObstacle});
	EXPECT_EQ(pGroup->m_iFieldUpdates, 0);
	pWorld->Frame();
	EXPECT_EQ(grid.m_Groups, std::vector<PathfinderGroup*>{pGroup});
	EXPECT_EQ(pGroup->m_iFieldUpdates, 1);
	// Registration must give each node an entry for the new group, keyed by its id.
	for (const PathfindingChunk& chunk : grid.m_Chunks)
		for (const PathfindingNode& node : chunk.m_Nodes)
			ASSERT_EQ(node.m_GroupData.count(pGroup->m_iGroupId), 1u);

	grid.Destroy();
	pWorld->Frame();
	// The frame above removes the destroyed grid, so the fixture's pointer is cleared.
	// m_bGridAdded stays true, which keeps the destructor from deleting the grid again.
	pWorld->m_pGrid = nullptr;
	EXPECT_EQ(pGroup->m_pGrid, nullptr);
	EXPECT_EQ(pObstacle->m_pGrid, nullptr);
	// The group and the obstacle outlive the grid, so they have to get through further frames with
	// a null m_pGrid.
	pWorld->Frames(2);
}
