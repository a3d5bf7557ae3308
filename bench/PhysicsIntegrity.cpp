// Time from a blast of about 1,000 voxels to the integrity check's islands being reported, on a 256 x 128 x 256
// grid: once in solid terrain (nothing comes loose) and once cutting off a 1,000-voxel overhang. The blast runs
// on this thread and the integrity job on the physics worker, as in the game; the clock stops when the job has
// taken every start position and, for the overhang, the island is in the output queue.
#include "core/ecs/systems/physics/DebrisParticle.h"
#include "core/ecs/systems/physics/IntegrityJob.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace
{
const glm::uvec3 kSize(256, 128, 256);
const glm::vec3 kTerrainBlast(128.5f, 40.5f, 128.5f);
// The overhang: an arm 50 x 5 x 5 sticking out of a cliff face at x = 128; the blast cuts it at its root.
const glm::uvec3 kArmLo(128, 50, 126), kArmHi(178, 55, 131);
const glm::vec3 kOverhangBlast(131.5f, 52.5f, 128.5f);
constexpr float kRadius = 6.0f;

struct Scene
{
	explicit Scene(bool bOverhang)
		: m_Cells(static_cast<size_t>(kSize.x) * kSize.y * kSize.z),
		  m_Physics(nullptr, glm::vec3(kSize), 1, 150000, kSize),
		  m_Job(&m_Physics.m_VoxelGrid),
		  m_bOverhang(bOverhang)
	{
		m_Physics.m_VoxelGrid.SetChunkSlot(0, &m_Cells);
		Restore(glm::uvec3(0), kSize);
		m_Physics.m_pIntegrityJob = &m_Job;
		m_Worker = std::thread([this] { m_Job.Execute(); });
	}
	~Scene()
	{
		m_Job.Stop();
		m_Worker.join();
		m_Physics.m_pIntegrityJob = nullptr;
	}

	bool Solid(uint32_t x, uint32_t y, uint32_t z) const
	{
		if (!m_bOverhang)
			return y <= 64;
		if (x < 128)
			return y <= 64;
		return y == 0 || (x >= kArmLo.x && x < kArmHi.x && y >= kArmLo.y && y < kArmHi.y && z >= kArmLo.z && z < kArmHi.z);
	}
	// Puts the terrain back in a box and drops all debris (between measurements).
	void Restore(glm::uvec3 lo, glm::uvec3 hi)
	{
		for (uint32_t z = lo.z; z < hi.z; ++z)
			for (uint32_t y = lo.y; y < hi.y; ++y)
				for (uint32_t x = lo.x; x < hi.x; ++x)
				{
					Voxel* v = m_Physics.m_VoxelGrid.GetVoxel(x, y, z);
					v->m_uiOwnerID = 0;
					v->m_uiColor = 0xff808080u;
					v->SetActive(Solid(x, y, z));
				}
		while (DebrisParticle* p = m_Physics.m_DebrisPool.m_pLiveHead)
			m_Physics.m_DebrisPool.Free(p, m_Physics.m_VoxelGrid);
	}

	std::vector<Voxel> m_Cells;
	PhysicsSystem m_Physics;
	IntegrityJob m_Job;
	bool m_bOverhang;
	std::thread m_Worker;
};

void RunBlasts(benchmark::State& state, bool bOverhang)
{
	Scene scene(bOverhang);
	const glm::vec3 blast = bOverhang ? kOverhangBlast : kTerrainBlast;
	size_t uiBlasted = 0;
	size_t uiIslandCells = 0;
	for (auto _ : state)
	{
		const uint64_t uiMessagesBefore = scene.m_Job.GetMessageCount();
		scene.m_Physics.CreateExplosion(blast, kRadius, 10.0f, 20.0f);
		// The blast is one message of starts; done when the job has taken it and finished every start.
		std::vector<IntegrityPosition> island;
		uiIslandCells = 0;
		for (;;)
		{
			if (scene.m_Job.m_OutputQueue.try_dequeue(island))
				uiIslandCells += island.size();
			const bool bDone =
				scene.m_Job.GetMessageCount() > uiMessagesBefore && scene.m_Job.GetFillCount() == scene.m_Job.GetQueuedCount();
			if (bDone)
				break;
			std::this_thread::yield();
		}
		state.PauseTiming();
		while (scene.m_Job.m_OutputQueue.try_dequeue(island))
			uiIslandCells += island.size();
		uiBlasted = 0;
		const glm::uvec3 lo = glm::uvec3(glm::max(blast - glm::vec3(8.0f), glm::vec3(0.0f)));
		const glm::uvec3 hi = glm::min(glm::uvec3(blast + glm::vec3(8.0f)), kSize);
		for (uint32_t z = lo.z; z < hi.z; ++z)
			for (uint32_t y = lo.y; y < hi.y; ++y)
				for (uint32_t x = lo.x; x < hi.x; ++x)
					uiBlasted += scene.Solid(x, y, z) && !scene.m_Physics.m_VoxelGrid.GetVoxel(x, y, z)->IsActive();
		scene.Restore(lo, hi);
		state.ResumeTiming();
	}
	state.counters["blasted_voxels"] = static_cast<double>(uiBlasted);
	state.counters["island_voxels"] = static_cast<double>(uiIslandCells);
}

void BM_IntegritySolidTerrain(benchmark::State& state) { RunBlasts(state, false); }
void BM_IntegrityOverhang(benchmark::State& state) { RunBlasts(state, true); }
} // namespace

BENCHMARK(BM_IntegritySolidTerrain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_IntegrityOverhang)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
