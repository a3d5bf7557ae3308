#include "ChunkTestWorld.h"

#include "core/platform/rendering/RenderContext.h"

#include <gtest/gtest.h>

using namespace tes::test;

namespace
{
constexpr glm::uvec3 kChunk(8, 4, 8);

glm::vec3 InChunk(int x, int z) { return glm::vec3(float(x) * 8.0f + 4.0f, 0.0f, float(z) * 8.0f + 4.0f); }

uint32_t GridColour(VoxelGrid& grid, uint32_t x, uint32_t y, uint32_t z)
{
	const Voxel* pVoxel = grid.GetVoxel(x, y, z);
	return pVoxel ? pVoxel->m_uiColor : 0;
}
}

TEST(ChunkStreaming, CrossingABoundaryLoadsTheNewColumnAndUnloadsTheOld)
{
	ChunkTestWorld world(glm::uvec2(5, 3), kChunk, InChunk(1, 1));
	VoxelGrid& grid = world.Grid();
	ASSERT_EQ(grid.m_vOrigin, glm::vec3(0.0f));
	for (int z = 0; z < 3; ++z)
	{
		EXPECT_TRUE(world.At(0, z)->m_bLoaded);
		EXPECT_FALSE(world.At(3, z)->m_bLoaded);
	}
	EXPECT_EQ(GridColour(grid, 1, 1, 1), MarkOf(0, 0));
	EXPECT_EQ(GridColour(grid, 1, 0, 1), 0xff323232u); // the ground layer

	world.MoveCamera(InChunk(2, 1));
	ASSERT_TRUE(world.Settle());

	EXPECT_EQ(grid.m_vOrigin, glm::vec3(8.0f, 0.0f, 0.0f));
	EXPECT_EQ(world.m_pWorld->m_pMainCamera->m_vGridOrigin, glm::vec3(8.0f, 0.0f, 0.0f));
	EXPECT_EQ(world.m_pHalves->m_iFlips, 1);
	for (int z = 0; z < 3; ++z)
	{
		const Chunk* pOld = world.At(0, z);
		EXPECT_FALSE(pOld->m_bLoaded);
		EXPECT_TRUE(pOld->m_Voxels.empty());
		EXPECT_FALSE(pOld->m_EncodedVoxels.empty());
		EXPECT_TRUE(world.At(3, z)->m_bLoaded);
		EXPECT_EQ(world.At(3, z)->m_vWindowSlot, glm::ivec2(2, z));
		EXPECT_EQ(world.At(1, z)->m_vWindowSlot, glm::ivec2(0, z));
		for (int sx = 0; sx < 3; ++sx)
		{
			// Physics grid and render grid both show chunk (1 + sx, z) in slot (sx, z).
			EXPECT_EQ(GridColour(grid, sx * 8 + 1, 1, z * 8 + 1), MarkOf(1 + sx, z));
			EXPECT_EQ(world.RenderCell(sx * 8 + 1, 1, z * 8 + 1), MarkOf(1 + sx, z));
			EXPECT_EQ(world.RenderCell(sx * 8 + 5, 0, z * 8 + 2), 0xff323232u);
		}
	}
	EXPECT_TRUE(world.Logged("Chunk loaded at X: 3 Y: 2"));
	EXPECT_TRUE(world.Logged("Chunk unloaded at X: 0 Y: 1"));

	// Back again: the old column is decoded from its runs, the other one goes.
	world.MoveCamera(InChunk(1, 1));
	ASSERT_TRUE(world.Settle());
	EXPECT_EQ(grid.m_vOrigin, glm::vec3(0.0f));
	EXPECT_EQ(GridColour(grid, 1, 1, 1), MarkOf(0, 0));
	EXPECT_EQ(world.RenderCell(1, 1, 17), MarkOf(0, 2));
	EXPECT_FALSE(world.At(3, 0)->m_bLoaded);
	EXPECT_TRUE(world.At(0, 0)->m_EncodedVoxels.empty());
}

TEST(ChunkStreaming, WindowStaysInsideTheWorld)
{
	ChunkTestWorld wide(glm::uvec2(10, 1), kChunk, InChunk(0, 0));
	ChunkSystem& chunks = *wide.m_pChunks;
	EXPECT_EQ(chunks.ComputeWindowOrigin(InChunk(9, 0)), glm::vec3(56.0f, 0.0f, 0.0f));
	EXPECT_EQ(chunks.ComputeWindowOrigin(InChunk(5, 0)), glm::vec3(32.0f, 0.0f, 0.0f));
	EXPECT_EQ(chunks.ComputeWindowOrigin(glm::vec3(-1.0e30f, 0.0f, 4.0f)), glm::vec3(0.0f));
	// With fewer than three rows the window spans them all, wherever the camera is.
	EXPECT_EQ(chunks.ComputeWindowOrigin(glm::vec3(4.0f, 0.0f, 100.0f)), glm::vec3(0.0f));
	EXPECT_EQ(chunks.ComputeWindowOrigin(glm::vec3(1.0e30f, 0.0f, 0.0f)), glm::vec3(56.0f, 0.0f, 0.0f));

	// A camera past the last column queues nothing.
	wide.MoveCamera(glm::vec3(10 * 8 + 3, 0, 4));
	wide.Frame();
	EXPECT_EQ(chunks.m_CameraChunk, glm::ivec2(10, 0));
	EXPECT_TRUE(chunks.m_UpdateGroups.empty());
}

TEST(ChunkStreaming, OneChunkWorldNeverMoves)
{
	ChunkTestWorld single(glm::uvec2(1, 1), kChunk, glm::vec3(500.0f, 0.0f, 900.0f));
	EXPECT_EQ(single.Grid().m_vOrigin, glm::vec3(0.0f));
	EXPECT_EQ(single.At(0, 0)->m_vWindowSlot, glm::ivec2(0, 0));
	EXPECT_NE(single.Grid().m_ChunkSlots[0].load(), nullptr);
	single.Frame();
	EXPECT_TRUE(single.m_pChunks->m_UpdateGroups.empty());
}

TEST(ChunkStreaming, TwoChunksOnAnAxisLeaveNoEmptySlot)
{
	ChunkTestWorld world(glm::uvec2(2, 2), kChunk, InChunk(1, 1));
	VoxelGrid& grid = world.Grid();
	ASSERT_EQ(grid.GetChunkSlotCount(), 4u);
	for (size_t i = 0; i < grid.GetChunkSlotCount(); ++i)
		EXPECT_NE(grid.m_ChunkSlots[i].load(), nullptr) << i;
	EXPECT_EQ(GridColour(grid, 9, 1, 9), MarkOf(1, 1));
}

TEST(ChunkStreaming, ReturningBeforeTheChangeIsAppliedQueuesNothing)
{
	ChunkTestWorld world(glm::uvec2(6, 1), kChunk, InChunk(1, 0));
	ChunkSystem& chunks = *world.m_pChunks;
	world.MoveCamera(InChunk(2, 0));
	RunWorldFrame(*world.m_pWorld, 1.0f / 60.0f, world.m_Timer); // no completions: B stays pending
	ASSERT_EQ(chunks.m_UpdateGroups.size(), 1u);
	world.MoveCamera(InChunk(1, 0));
	RunWorldFrame(*world.m_pWorld, 1.0f / 60.0f, world.m_Timer);
	EXPECT_EQ(chunks.m_UpdateGroups.size(), 1u); // the grid still shows A
	EXPECT_EQ(world.Grid().m_vOrigin, glm::vec3(0.0f));

	// B is applied; only then is the way back to A queued.
	while (chunks.m_UpdateGroups.size() == 1 && chunks.m_UpdateGroups.front().m_iWindowIndex == 1)
		world.Frame();
	EXPECT_EQ(world.Grid().m_vOrigin, glm::vec3(8.0f, 0.0f, 0.0f));
	ASSERT_TRUE(world.Settle());
	EXPECT_EQ(world.Grid().m_vOrigin, glm::vec3(0.0f));
}

TEST(ChunkStreaming, LeavingAPendingWindowDropsItAndItsPlanning)
{
	ChunkTestWorld world(glm::uvec2(6, 1), kChunk, InChunk(1, 0));
	ChunkSystem& chunks = *world.m_pChunks;
	auto frameWithoutCompletions = [&world] { RunWorldFrame(*world.m_pWorld, 1.0f / 60.0f, world.m_Timer); };
	world.MoveCamera(InChunk(2, 0)); // B: chunks 1 to 3
	frameWithoutCompletions();
	world.MoveCamera(InChunk(3, 0)); // C: chunks 2 to 4
	frameWithoutCompletions();
	ASSERT_EQ(chunks.m_UpdateGroups.size(), 2u);
	world.MoveCamera(InChunk(2, 0)); // back to B, still pending: C goes
	frameWithoutCompletions();
	ASSERT_EQ(chunks.m_UpdateGroups.size(), 1u);
	ASSERT_TRUE(world.Settle());
	EXPECT_EQ(world.Grid().m_vOrigin, glm::vec3(8.0f, 0.0f, 0.0f));
	EXPECT_FALSE(world.At(4, 0)->m_bLoaded);
	EXPECT_FALSE(world.At(4, 0)->m_bInWindow);
	EXPECT_TRUE(world.At(1, 0)->m_bInWindow);

	// Planning from here is right again: C loads chunk 4 and unloads chunk 1.
	world.MoveCamera(InChunk(3, 0));
	ASSERT_TRUE(world.Settle());
	EXPECT_TRUE(world.At(4, 0)->m_bLoaded);
	EXPECT_FALSE(world.At(1, 0)->m_bLoaded);
	EXPECT_EQ(GridColour(world.Grid(), 17, 1, 1), MarkOf(4, 0));
}

TEST(ChunkStreaming, SingleBufferedGridIsRepaintedByTheApply)
{
	ChunkTestWorld world(glm::uvec2(4, 1), kChunk, InChunk(1, 0), false);
	world.MoveCamera(InChunk(3, 0));
	ASSERT_TRUE(world.Settle());
	EXPECT_EQ(world.m_pHalves->m_iFlips, 1);
	EXPECT_EQ(world.RenderCell(1, 1, 1), MarkOf(1, 0));
	EXPECT_EQ(world.RenderCell(17, 1, 1), MarkOf(3, 0));
}

TEST(ChunkStreaming, CorruptRunsLoadAnEmptyChunkWithAnError)
{
	ChunkTestWorld world(glm::uvec2(4, 1), kChunk, InChunk(1, 0));
	Chunk* pChunk = world.At(3, 0);
	pChunk->m_EncodedVoxels.resize(pChunk->m_EncodedVoxels.size() - 3);
	world.MoveCamera(InChunk(3, 0));
	ASSERT_TRUE(world.Settle());
	EXPECT_TRUE(pChunk->m_bLoaded);
	EXPECT_EQ(GridColour(world.Grid(), 17, 1, 1), 0u);
	EXPECT_EQ(GridColour(world.Grid(), 17, 0, 1), 0xff323232u); // the ground is painted again
	EXPECT_TRUE(world.Logged("Chunk voxels could not be decoded at X: 3 Y: 0"));
}

TEST(ChunkStreaming, PublishingWaitsForAWindowRepaintOfTheRunningWorldOnly)
{
	ChunkTestWorld world(glm::uvec2(4, 1), kChunk, InChunk(1, 0));
	RenderContext context;
	world.m_App.GetPlatform().m_pRenderContext = &context;
	world.MoveCamera(InChunk(3, 0));
	// World frames until the repaint jobs are queued; their completions wait for the next job pump, so the flag
	// is up until then.
	FakeGameTimer timer;
	for (int i = 0; i < 20000; ++i)
	{
		RunWorldFrame(*world.m_pWorld, 1.0f / 60.0f, timer);
		if (context.IsVoxelRepaintInFlight())
			break;
		world.m_App.GetJobManager().ProcessFinishedJobs();
		std::this_thread::sleep_for(std::chrono::microseconds(100));
	}
	ASSERT_TRUE(context.IsVoxelRepaintInFlight());

	// A world pushed on top pauses this one with its jobs: the world on top must be free to publish.
	world.m_pWorld->Pause();
	EXPECT_FALSE(context.IsVoxelRepaintInFlight());
	world.m_pWorld->Resume();
	EXPECT_TRUE(context.IsVoxelRepaintInFlight());

	ASSERT_TRUE(world.Settle());
	EXPECT_FALSE(context.IsVoxelRepaintInFlight());
	EXPECT_EQ(world.RenderCell(17, 1, 1), MarkOf(3, 0));
	world.m_App.GetPlatform().m_pRenderContext = nullptr;
}
