// One whole change of the chunk window: the camera crosses into the next column of a 4 x 3 world of
// 128 x 64 x 128 chunks, so three chunks are decoded, the render grid's next half is repainted, and three
// chunks are saved and encoded; timed from the move until the change is finished. Argument: the job
// manager's worker count (1 general worker, or every hardware thread).
#include "core/Application.h"
#include "core/ecs/Camera.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/Chunk.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/chunk/RenderGridHalves.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/threading/JobManager.h"
#include "core/GameTimer.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace
{
using tes::bench::BenchApplication;
using tes::bench::FixedStepTimer;

constexpr glm::uvec3 kChunk(128, 64, 128);
constexpr glm::uvec2 kGrid(4, 3);

// Two equally large buffers in main memory serve as the render grid. Flip only swaps which one
// each getter returns, so no cells are copied and the write and next halves are never the same
// buffer.
class Halves : public RenderGridHalves
{
public:
	explicit Halves(uint64_t uiCells) : m_A(uiCells), m_B(uiCells) {}
	uint32_t* GetWriteHalf() override { return m_bFlipped ? m_B.data() : m_A.data(); }
	uint32_t* GetNextHalf() override { return m_bFlipped ? m_A.data() : m_B.data(); }
	uint64_t GetCellCount() const override { return m_A.size(); }
	void Flip() override { m_bFlipped = !m_bFlipped; }
	std::vector<uint32_t> m_A, m_B;
	bool m_bFlipped = false;
};

void FillTerrain(Chunk& chunk)
{
	chunk.CreateCells();
	chunk.FillGroundLayer();
	for (uint32_t z = 0; z < kChunk.z; ++z)
		for (uint32_t x = 0; x < kChunk.x; ++x)
		{
			// Tops stay between 8 and 24, below the chunk height of 64. At x = 0, z = 0 the top is
			// 16, so cells 1 to 15 are filled; y = 0 is left to the ground layer.
			const uint32_t uiTop = uint32_t(16.0 + 8.0 * std::sin(x / 11.0) * std::cos(z / 13.0));
			for (uint32_t y = 1; y < uiTop; ++y)
			{
				// x runs fastest, then y, then z: cell (1, 2, 3) is at 1 + 128 * (2 + 64 * 3) =
				// 24833.
				Voxel& cell = chunk.m_Voxels[x + kChunk.x * (y + size_t(kChunk.y) * z)];
				cell.m_bActive = 1;
				cell.m_uiColor = 0xff204080u + y / 4;
			}
		}
	chunk.EncodeVoxels();
}

void BM_ChunkWindowChange(benchmark::State& state)
{
	BenchApplication app(uint32_t(state.range(0)), 1);
	app.GetJobManager().Start();
	{
		World world(&app);
		// The window is three chunks wide in a world of four columns, which leaves room to shift
		// by one column in x.
		const glm::vec3 gridSize(3 * kChunk.x, kChunk.y, 3 * kChunk.z);
		world.m_pPhysicsSystem = new PhysicsSystem(&world, gridSize, 1, 100, kChunk);
		ChunkSystem::ChunkMap chunks;
		const rapidjson::Value noEntities(rapidjson::kArrayType);
		for (uint32_t x = 0; x < kGrid.x; ++x)
			for (uint32_t z = 0; z < kGrid.y; ++z)
			{
				Chunk* pChunk = new Chunk(&app, &world, glm::ivec2(x, z), kChunk, noEntities);
				FillTerrain(*pChunk);
				chunks[int(x + kGrid.x * z)] = pChunk;
			}
		ChunkSystem* pSystem = new ChunkSystem(&world, std::move(chunks), glm::uvec2(kChunk.x, kChunk.z),
		                                       glm::uvec2(kGrid.x * kChunk.x, kGrid.y * kChunk.z));
		world.m_pChunkSystem = pSystem;
		Halves halves(world.m_pPhysicsSystem->m_VoxelGrid.m_uiVoxelCount);
		pSystem->SetRenderGridHalves(&halves);
		pSystem->m_vCameraOffset = glm::vec3(1.5f * kChunk.x, 0.0f, 1.5f * kChunk.z);
		world.PreLoad();
		world.Initialize();

		FixedStepTimer timer;
		bool bForward = true;
		for (auto _ : state)
		{
			// x moves between 320 (column 2) and 192 (column 1). The camera starts at 192, so each
			// iteration crosses one column border, in alternating directions.
			pSystem->m_vCameraOffset.x = (bForward ? 2.5f : 1.5f) * float(kChunk.x);
			bForward = !bForward;
			// The body runs before the first test because the groups are still empty until a tick
			// notices the move.
			do
			{
				world.PreTick();
				world.FixedTick(timer);
				app.GetJobManager().ProcessFinishedJobs();
				if (!pSystem->m_UpdateGroups.empty())
					std::this_thread::yield();
			} while (!pSystem->m_UpdateGroups.empty());
		}
		// halves is declared after world and so dies first; unloading here happens while its
		// buffers still exist.
		world.Unload();
	}
	app.GetJobManager().Stop();
}
} // namespace

// Wall-clock time is the measure, as the work is spread over worker threads.
BENCHMARK(BM_ChunkWindowChange)
	->ArgName("workers")
	->Arg(1)
	->Arg(int64_t(std::max(1u, std::thread::hardware_concurrency() - 1)))
	->Unit(benchmark::kMillisecond)
	->UseRealTime();
