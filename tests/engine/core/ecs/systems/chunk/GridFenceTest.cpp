/*
 * Exercises the fence that keeps voxel readers out while the grid is changed, first alone with
 * plain threads and then inside an integrity job. Readers hold a scope and poll for a yield
 * request; Close blocks until they have left, and newcomers wait until Open.
 */
#include "core/ecs/systems/chunk/GridFence.h"
#include "core/ecs/systems/physics/IntegrityJob.h"
#include "core/ecs/systems/physics/VoxelGrid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(GridFence, CloseWaitsForOpenScopesAndHoldsNewOnesBack)
{
	GridFence fence;
	std::atomic<bool> bInside{false};
	std::atomic<bool> bYieldSeen{false};
	std::atomic<bool> bLeft{false};
	std::thread reader([&] {
		GridFence::ReadScope scope(fence);
		bInside = true;
		while (!fence.ShouldYield())
			std::this_thread::sleep_for(100us);
		bYieldSeen = true;
		// Still inside the scope: if Close returned without waiting, bLeft would most likely be
		// false when the main thread checks it.
		std::this_thread::sleep_for(5ms);
		bLeft = true;
	});
	while (!bInside)
		std::this_thread::yield();
	fence.Close();
	EXPECT_TRUE(bYieldSeen);
	EXPECT_TRUE(bLeft);
	EXPECT_TRUE(fence.IsClosed());
	// The request to yield lasts while Close is waiting, not while the fence stays closed.
	EXPECT_FALSE(fence.ShouldYield());
	reader.join();

	std::atomic<bool> bEntered{false};
	std::thread late([&] {
		GridFence::ReadScope scope(fence);
		bEntered = true;
	});
	std::this_thread::sleep_for(10ms);
	EXPECT_FALSE(bEntered);
	fence.Open();
	late.join();
	EXPECT_TRUE(bEntered);
	EXPECT_EQ(fence.GetCloseCount(), 1u);
}

TEST(GridFence, IntegrityFillGivesWayAndFinishesAfterTheFenceOpens)
{
	// A floating 24^3 block in a 32^3 grid: one fill long enough to be caught in the middle.
	const glm::uvec3 size(32);
	std::vector<Voxel> cells(size_t(size.x) * size.y * size.z, Voxel{});
	VoxelGrid grid(glm::vec3(size), 1, size);
	grid.SetChunkSlot(0, &cells);
	for (uint32_t z = 4; z < 28; ++z)
		for (uint32_t y = 4; y < 28; ++y)
			for (uint32_t x = 4; x < 28; ++x)
				grid.GetVoxel(x, y, z)->SetActive(true);

	IntegrityJob job(&grid);
	std::thread worker([&job] { job.Execute(); });
	job.m_InputQueue.enqueue({IntegrityPosition{4, 4, 4, 0}});
	// A counted message shows that the worker has taken the input, so Close has a fill to
	// interrupt.
	while (job.GetMessageCount() == 0)
		std::this_thread::yield();

	// While the fence is closed no fill runs, and nothing half-filled is reported.
	job.m_GridFence.Close();
	const uint64_t uiFills = job.GetFillCount();
	std::vector<IntegrityPosition> island;
	// The fill may have finished before Close took hold; its island is then taken out here, so the
	// queue must stay empty in either case.
	const bool bEarly = job.m_OutputQueue.try_dequeue(island);
	std::this_thread::sleep_for(20ms);
	EXPECT_EQ(job.GetFillCount(), uiFills);
	EXPECT_EQ(job.m_OutputQueue.size_approx(), 0u);
	job.m_GridFence.Open();

	if (!bEarly)
	{
		const auto deadline = std::chrono::steady_clock::now() + 20s;
		while (!job.m_OutputQueue.try_dequeue(island) && std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_for(1ms);
	}
	EXPECT_EQ(island.size(), size_t(24) * 24 * 24);
	job.Stop();
	worker.join();
}
