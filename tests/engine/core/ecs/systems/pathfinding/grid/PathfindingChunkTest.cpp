// Building navigation chunks from a voxel grid: where nodes stand, how cells link, how removal keeps the cell
// lists consistent.
#include "engine/core/ecs/systems/pathfinding/grid/NavTestWorld.h"

#include "core/ecs/systems/pathfinding/grid/PathfindingChunk.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pathfinding;
using tes::test::ExpectConsistent;
using tes::test::NavTestWorld;

namespace
{
// One chunk at the origin built straight from the test world's voxels, owned by the world's grid entity.
struct ChunkFixture
{
	explicit ChunkFixture(glm::uvec3 size, glm::ivec3 origin = glm::ivec3(0)) : world(size)
	{
		chunk.m_vOrigin = origin;
		chunk.m_pGrid = world.m_pGrid;
	}
	void Build(bool bVertical = true)
	{
		chunk.m_bVerticalGeneration = bVertical;
		requests.clear();
		chunk.Rebuild(world.Voxels(), &requests);
	}
	std::vector<int> Heights(int x, int z) const
	{
		std::vector<int> heights;
		for (const CellEntry& entry : chunk.GetCell(x, z))
			heights.push_back(entry.m_iHeight);
		return heights;
	}
	PathfindingNode* At(int x, int y, int z) { return chunk.FindNode(glm::ivec3(x, y, z)); }

	NavTestWorld world;
	PathfindingChunk chunk;
	std::vector<LinkRequest> requests;
};
} // namespace

TEST(PathfindingChunk, FlatGroundHasOneNodePerCellLinkedToItsNeighbours)
{
	ChunkFixture f(glm::uvec3(192, 40, 192));
	f.world.Ground();
	f.Build();

	// Every cell but two: the corners (0, 11) and (11, 0) have both probe corners on the grid's outside rim
	// (coordinate 0 counts as outside, 192 is past the size).
	ASSERT_EQ(f.chunk.m_Nodes.size(), 142u);
	for (int z = 0; z < 12; ++z)
		for (int x = 0; x < 12; ++x)
			ASSERT_EQ(f.Heights(x, z), ((x == 0 && z == 11) || (x == 11 && z == 0)) ? std::vector<int>{} : std::vector<int>{1})
				<< x << "," << z;

	// An inner node links all four ways with no height step.
	PathfindingNode* pInner = f.At(80, 1, 80);
	ASSERT_NE(pInner, nullptr);
	for (int d = 0; d < 4; ++d)
	{
		EXPECT_TRUE(pInner->m_Links[d].IsLinked());
		EXPECT_EQ(pInner->m_Links[d].GetHeightDelta(), 0.0f);
		EXPECT_EQ(pInner->m_Links[d].GetPosition(), glm::ivec3(80, 1, 80) + DirectionOffset(d));
	}
	// Links leaving the chunk became requests: one per border cell side, 4 x 11.
	EXPECT_EQ(f.requests.size(), 44u);
	const auto isRequest = [&](glm::ivec3 p, int d) {
		return std::any_of(f.requests.begin(), f.requests.end(),
		                   [&](const LinkRequest& r) { return r.m_vPosition == p && r.m_iDirection == d; });
	};
	EXPECT_TRUE(isRequest(glm::ivec3(176, 1, 32), 1));
	EXPECT_TRUE(isRequest(glm::ivec3(0, 1, 32), 3));
	EXPECT_TRUE(isRequest(glm::ivec3(32, 1, 0), 2));
	EXPECT_FALSE(f.At(176, 1, 32)->m_Links[1].IsLinked());
	ExpectConsistent(*f.world.m_pGrid, f.chunk);
}

TEST(PathfindingChunk, FloorAboveGroundGivesASecondNodeOnlyWithVerticalGeneration)
{
	ChunkFixture f(glm::uvec3(192, 64, 192));
	f.world.Ground();
	f.world.Fill(glm::uvec3(0, 40, 0), glm::uvec3(96, 41, 192));
	f.Build(true);
	EXPECT_EQ(f.Heights(2, 2), (std::vector<int>{1, 41}));
	EXPECT_EQ(f.Heights(8, 2), (std::vector<int>{1}));
	// Under the floor's edge the lower nodes still link, and the upper floor links along itself.
	EXPECT_TRUE(f.At(80, 1, 32)->m_Links[1].IsLinked());
	EXPECT_EQ(f.At(80, 41, 32)->m_Links[3].GetPosition(), glm::ivec3(64, 41, 32));
	ExpectConsistent(*f.world.m_pGrid, f.chunk);

	f.Build(false);
	EXPECT_EQ(f.Heights(2, 2), (std::vector<int>{1}));
	ExpectConsistent(*f.world.m_pGrid, f.chunk);
}

TEST(PathfindingChunk, NoNodeUnderAWallOrWhereBothProbeCornersLieOutsideTheVoxelGrid)
{
	{
		ChunkFixture f(glm::uvec3(192, 40, 192));
		f.world.Ground();
		f.world.Fill(glm::uvec3(32, 0, 32), glm::uvec3(48, 40, 48));
		f.Build();
		EXPECT_TRUE(f.Heights(2, 2).empty());
		EXPECT_FALSE(f.At(16, 1, 32)->m_Links[1].IsLinked());
		EXPECT_FALSE(f.At(48, 1, 32)->m_Links[3].IsLinked());
		EXPECT_FALSE(f.At(32, 1, 16)->m_Links[0].IsLinked());
		// Column x = 0 counts as outside, but the far corner of the first cell is inside.
		EXPECT_EQ(f.Heights(0, 0), std::vector<int>{1});
	}
	ChunkFixture outside(glm::uvec3(192, 40, 192), glm::ivec3(-192, 0, 0));
	outside.world.Ground();
	outside.Build();
	EXPECT_TRUE(outside.chunk.m_Nodes.empty());
}

TEST(PathfindingChunk, StepsLinkWhenTheSampledColumnAboveTheLowerNodeIsFree)
{
	struct Case
	{
		const char* szName;
		int iBlockY; // a solid voxel over the lower node's column, or -1
		bool bLinked;
	};
	const Case cases[] = {{"open", -1, true}, {"sampled blocker", 18, false}, {"unsampled blocker", 17, true}};
	for (const Case& c : cases)
	{
		ChunkFixture f(glm::uvec3(192, 40, 192));
		f.world.Ground();
		// Cell (3, 2) stands two voxels higher: its node is at 3, next to the node at 1 of cell (2, 2).
		f.world.Fill(glm::uvec3(48, 1, 32), glm::uvec3(64, 3, 48));
		if (c.iBlockY >= 0)
			f.world.Fill(glm::uvec3(32, c.iBlockY, 32), glm::uvec3(33, c.iBlockY + 1, 33));
		f.Build();
		PathfindingNode* pLow = f.At(32, 1, 32);
		PathfindingNode* pHigh = f.At(48, 3, 32);
		ASSERT_NE(pLow, nullptr) << c.szName;
		ASSERT_NE(pHigh, nullptr) << c.szName;
		EXPECT_EQ(pLow->m_Links[1].IsLinked(), c.bLinked) << c.szName;
		if (c.bLinked)
		{
			EXPECT_EQ(pLow->m_Links[1].GetHeightDelta(), 2.0f);
			EXPECT_EQ(pHigh->m_Links[3].GetHeightDelta(), -2.0f);
			EXPECT_EQ(pHigh->m_Links[3].GetPosition(), glm::ivec3(32, 1, 32));
		}
		ExpectConsistent(*f.world.m_pGrid, f.chunk);
	}
}

TEST(PathfindingChunk, LinkEndsOnTheSmallestHeightDifferenceHigherOnATie)
{
	ChunkFixture f(glm::uvec3(192, 128, 192));
	const auto addNode = [&](glm::ivec3 p) {
		f.chunk.m_Nodes.emplace_back(p);
		auto& cell = f.chunk.GetCell(p.x / 16, p.z / 16);
		cell.push_back(CellEntry{p.y, int(f.chunk.m_Nodes.size()) - 1});
		std::sort(cell.begin(), cell.end(), [](const CellEntry& a, const CellEntry& b) { return a.m_iHeight < b.m_iHeight; });
	};
	addNode(glm::ivec3(32, 40, 32));
	addNode(glm::ivec3(48, 30, 32));
	addNode(glm::ivec3(48, 50, 32));
	f.chunk.m_Nodes.reserve(8);
	f.chunk.LinkNeighbour(f.world.Voxels(), &f.chunk.m_Nodes[0], 1, nullptr);
	EXPECT_EQ(f.chunk.m_Nodes[0].m_Links[1].GetPosition(), glm::ivec3(48, 50, 32));
	EXPECT_EQ(f.chunk.m_Nodes[0].m_Links[1].GetHeightDelta(), 10.0f);
	EXPECT_FALSE(f.At(48, 30, 32)->m_Links[3].IsLinked());
	EXPECT_TRUE(f.At(48, 50, 32)->m_Links[3].IsLinked());

	addNode(glm::ivec3(48, 40, 32));
	f.chunk.Unlink(&f.chunk.m_Nodes[0], 1);
	f.chunk.LinkNeighbour(f.world.Voxels(), &f.chunk.m_Nodes[0], 1, nullptr);
	EXPECT_EQ(f.chunk.m_Nodes[0].m_Links[1].GetPosition(), glm::ivec3(48, 40, 32));
	EXPECT_FALSE(f.At(48, 50, 32)->m_Links[3].IsLinked());
	ExpectConsistent(*f.world.m_pGrid, f.chunk);
}

TEST(PathfindingChunk, RemovingNodesKeepsCellsAndIndicesConsistent)
{
	ChunkFixture f(glm::uvec3(192, 64, 192));
	f.world.Ground();
	f.world.Fill(glm::uvec3(0, 40, 0), glm::uvec3(192, 41, 32));
	f.Build();
	const size_t uiCount = f.chunk.m_Nodes.size();

	// A node followed by another in its cell, then the vector's last node, then one from the middle.
	f.chunk.RemoveNode(f.At(16, 1, 16));
	EXPECT_EQ(f.Heights(1, 1), std::vector<int>{41});
	ExpectConsistent(*f.world.m_pGrid, f.chunk);
	f.chunk.RemoveNode(&f.chunk.m_Nodes.back());
	ExpectConsistent(*f.world.m_pGrid, f.chunk);
	f.chunk.RemoveNode(f.At(96, 1, 96));
	ExpectConsistent(*f.world.m_pGrid, f.chunk);
	EXPECT_EQ(f.chunk.m_Nodes.size(), uiCount - 3);
	EXPECT_FALSE(f.At(80, 1, 96)->m_Links[1].IsLinked());

	// Down to the only node of the chunk, then none.
	while (f.chunk.m_Nodes.size() > 1)
		f.chunk.RemoveNode(&f.chunk.m_Nodes[f.chunk.m_Nodes.size() / 2]);
	ExpectConsistent(*f.world.m_pGrid, f.chunk);
	f.chunk.RemoveNode(&f.chunk.m_Nodes[0]);
	EXPECT_TRUE(f.chunk.m_Nodes.empty());
	ExpectConsistent(*f.world.m_pGrid, f.chunk);
}

TEST(PathfindingChunk, GridCoarsenessChoosesWhichVoxelsTheClearanceTestSamples)
{
	struct Case
	{
		int iCoarseness;
		int iLowest; // lowest node of the cell with a voxel at offset (1, 8, 1) above the ground
	};
	const Case cases[] = {{1, 9}, {2, 1}, {16, 1}, {0, 9}};
	for (const Case& c : cases)
	{
		ChunkFixture f(glm::uvec3(192, 40, 192));
		f.world.Ground();
		f.world.Fill(glm::uvec3(33, 8, 33), glm::uvec3(34, 9, 34));
		f.world.m_pGrid->m_iGridCoarseness = c.iCoarseness;
		int iStep = 0;
		EXPECT_EQ(f.chunk.IsColumnFree(f.world.Voxels(), glm::ivec3(32, 1, 32), 16, iStep), c.iLowest == 1) << c.iCoarseness;
		f.Build();
		ASSERT_FALSE(f.Heights(2, 2).empty()) << c.iCoarseness;
		EXPECT_EQ(f.Heights(2, 2).front(), c.iLowest) << c.iCoarseness;
	}
}

TEST(PathfindingChunk, BlockedProbeStepsToJustAboveTheHighestBlockingSample)
{
	// No height at all is free at once.
	ChunkFixture f(glm::uvec3(192, 40, 192));
	f.world.Fill(glm::uvec3(32, 5, 32), glm::uvec3(48, 6, 48));
	int iStep = 0;
	EXPECT_FALSE(f.chunk.IsColumnFree(f.world.Voxels(), glm::ivec3(32, 0, 32), 16, iStep));
	EXPECT_EQ(iStep, 6);
	EXPECT_TRUE(f.chunk.IsColumnFree(f.world.Voxels(), glm::ivec3(32, 5, 32), 0, iStep));
}

TEST(PathfindingChunkDeathTest, RemovingANodeWithoutACellEntryAsserts)
{
	ChunkFixture f(glm::uvec3(192, 40, 192));
	PathfindingNode stray(glm::ivec3(32, 7, 32));
	EXPECT_DEATH(f.chunk.RemoveNode(&stray), "nodeId != -1");
}
