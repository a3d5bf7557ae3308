// Rebuilding the navigation grid's nine chunks (576 x 576 units) from the voxel grid on general workers, through
// to the swaps on the main thread: flat ground (one node per cell) and three floors (three nodes per cell).
// Arguments: general worker threads, terrain (0 flat, 1 three floors).
#include "core/Application.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/threading/JobManager.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <new>
#include <vector>

namespace
{
using tes::bench::BenchApplication;

constexpr uint32_t kChunk = 192;
constexpr uint32_t kHeight = 64;

void BM_RebuildNineChunks(benchmark::State& state)
{
	const uint32_t uiWorkers = static_cast<uint32_t>(state.range(0));
	const bool bFloors = state.range(1) != 0;

	// Every chunk column of the 3 x 3 voxel window shares one cell array: the same terrain under each chunk.
	std::vector<Voxel> cells(static_cast<size_t>(kChunk) * kHeight * kChunk);
	const auto fill = [&](uint32_t y) {
		for (uint32_t z = 0; z < kChunk; ++z)
			for (uint32_t x = 0; x < kChunk; ++x)
				cells[x + kChunk * (y + static_cast<size_t>(kHeight) * z)].m_bActive = 1;
	};
	fill(0);
	if (bFloors)
	{
		fill(20);
		fill(40);
	}

	// The chosen number of general threads: the job manager adds one physics and one file thread to the first one.
	BenchApplication app(uiWorkers + 2, 1);
	app.GetJobManager().Start();
	{
		World world(&app);
		PhysicsSystem* pPhysics = new PhysicsSystem(&world, glm::vec3(3 * kChunk, kHeight, 3 * kChunk), 1, 16,
		                                            glm::uvec3(kChunk, kHeight, kChunk));
		for (size_t i = 0; i < pPhysics->m_VoxelGrid.GetChunkSlotCount(); ++i)
			pPhysics->m_VoxelGrid.SetChunkSlot(i, &cells);
		world.m_pPhysicsSystem = pPhysics;
		world.PreLoad();
		world.Initialize();
		{
			auto pGrid = std::make_unique<pathfinding::ChunkGrid>(&world);
			const glm::ivec2 center(288, 288);
			pGrid->m_vCenter = center;
			size_t uiNodes = 0;
			for (auto _ : state)
			{
				pGrid->RebuildChunks(center);
				while (pGrid->IsBuilding())
					app.GetJobManager().ProcessFinishedJobs();
				uiNodes = 0;
				for (const pathfinding::PathfindingChunk& chunk : pGrid->m_Chunks)
					uiNodes += chunk.m_Nodes.size();
				benchmark::DoNotOptimize(uiNodes);
			}
			state.counters["nodes"] = static_cast<double>(uiNodes);
		}
		world.Unload();
	}
	app.GetJobManager().Stop();
}
} // namespace

BENCHMARK(BM_RebuildNineChunks)
	->ArgsProduct({{1, 8}, {0, 1}})
	->ArgNames({"workers", "floors"})
	->Unit(benchmark::kMillisecond)
	->UseRealTime();
