// Baking and unbaking 64 solid models of 32 x 32 x 32 voxels into a 256 x 64 x 256 render grid, laid out 8 x 8
// so that none overlap. "us_per_model" is the time of one model's bake (or unbake). Argument 1: the models are
// static and also claim their physics voxels.
#include "core/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/ecs/systems/render/VoxelBaker.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/resources/VoxModel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr glm::uvec3 kGrid(256, 64, 256);
constexpr uint32_t kSide = 32;
constexpr int kModels = 64;

// Drives the baker directly: the entities are never added to the world and no system is
// initialized or ticked. Members are destroyed in reverse order, so the renderers go before their
// entities, and the baker before the physics system and the buffers it writes to.
struct BakeScene
{
	explicit BakeScene(bool bStatic)
		: m_Cells(size_t(kGrid.x) * kGrid.y * kGrid.z), m_Grid(m_Cells.size(), 0u), m_Model("bench-box")
	{
		// The context borrows the storage of m_Grid, so that vector must not be resized while the
		// scene lives.
		m_Render.m_pVoxelData = m_Grid.data();
		m_Render.m_GridSize = kGrid;
		m_pPhysics = std::make_unique<PhysicsSystem>(&m_World, glm::vec3(kGrid), 1, 16, kGrid);
		m_pPhysics->m_VoxelGrid.SetChunkSlot(0, &m_Cells);
		m_pBaker = std::make_unique<VoxelBaker>(&m_Render, nullptr, m_pPhysics.get());

		VoxFrame& frame = m_Model.m_Frames.emplace_back();
		frame.m_pModel = &m_Model;
		frame.m_Size = glm::vec3(float(kSide));
		frame.m_uiVoxelCount = frame.m_uiVisibleCount = kSide * kSide * kSide;
		frame.m_pColors = std::make_unique<uint32_t[]>(frame.m_uiVisibleCount);
		frame.m_pPositions = std::make_unique<uint32_t[]>(frame.m_uiVisibleCount);
		uint32_t i = 0;
		for (uint32_t z = 0; z < kSide; ++z)
			for (uint32_t y = 0; y < kSide; ++y)
				for (uint32_t x = 0; x < kSide; ++x, ++i)
				{
					// The factor 8 spreads 0 to 31 over 0 to 248, so each channel stays within its
					// byte. Cell (1, 2, 3) gets 0xff181008 as its colour and 0x030201 as its
					// position.
					frame.m_pColors[i] = 0xff000000u | (x * 8) | (y * 8) << 8 | (z * 8) << 16;
					frame.m_pPositions[i] = x | y << 8 | z << 16;
				}

		for (int m = 0; m < kModels; ++m)
		{
			Entity* pEntity = new Entity(&m_World);
			pEntity->m_bStatic = bStatic;
			// Eight steps of 32 span the grid's 256 cells exactly in x and z: m = 10 is placed at
			// x = 2 * 32 + 16 = 80 and z = 1 * 32 + 16 = 48.
			pEntity->GetTransform()->SetPosition(glm::vec3(float(m % 8) * 32.0f + 16.0f, 32.0f, float(m / 8) * 32.0f + 16.0f), false);
			auto pRenderer = std::make_unique<VoxRenderer>(pEntity);
			pRenderer->m_pFrame = &frame;
			// The scene takes ownership of the entity here; the renderer holds only a plain
			// pointer to it.
			m_Entities.emplace_back(pEntity);
			m_Renderers.push_back(std::move(pRenderer));
		}
	}

	// The frame belongs to m_Model, so the renderers let go of it before they are destroyed.
	~BakeScene()
	{
		for (auto& pRenderer : m_Renderers)
			pRenderer->m_pFrame = nullptr;
	}

	Application m_App;
	World m_World{&m_App};
	// Must stay declared before m_Grid, whose initializer reads m_Cells.size().
	std::vector<Voxel> m_Cells;
	std::vector<uint32_t> m_Grid;
	RenderContext m_Render;
	VoxModel m_Model;
	std::unique_ptr<PhysicsSystem> m_pPhysics;
	std::unique_ptr<VoxelBaker> m_pBaker;
	std::vector<std::unique_ptr<Entity>> m_Entities;
	std::vector<std::unique_ptr<VoxRenderer>> m_Renderers;
};

// Each pass starts and ends with an unbaked grid. To time Unbake, the models are first baked off
// the clock; to time Bake, they are unbaked afterwards off the clock. Without this, later passes
// would measure work on a grid in the wrong state.
template <bool bBake>
void BM_Voxel(benchmark::State& state)
{
	BakeScene scene(state.range(0) != 0);
	double dTotal = 0.0;
	for (auto _ : state)
	{
		if (!bBake)
			for (auto& pRenderer : scene.m_Renderers)
				scene.m_pBaker->Bake(pRenderer.get());
		// The clock surrounds only the loop over all 64 models. The result goes to
		// SetIterationTime, which is why the registrations below need UseManualTime.
		const auto start = std::chrono::steady_clock::now();
		for (auto& pRenderer : scene.m_Renderers)
		{
			if (bBake)
				benchmark::DoNotOptimize(scene.m_pBaker->Bake(pRenderer.get()));
			else
				scene.m_pBaker->Unbake(pRenderer.get());
		}
		const auto end = std::chrono::steady_clock::now();
		const double dSeconds = std::chrono::duration<double>(end - start).count();
		state.SetIterationTime(dSeconds);
		dTotal += dSeconds;
		if (bBake)
			for (auto& pRenderer : scene.m_Renderers)
				scene.m_pBaker->Unbake(pRenderer.get());
		benchmark::ClobberMemory();
	}
	// The total covers every model in every pass: 0.64 s over 100 iterations is 640,000 us / 6,400
	// = 100 us per model.
	state.counters["us_per_model"] = dTotal * 1e6 / (double(state.iterations()) * kModels);
}

void BM_VoxelBake(benchmark::State& state) { BM_Voxel<true>(state); }
void BM_VoxelUnbake(benchmark::State& state) { BM_Voxel<false>(state); }
} // namespace

// The argument reaches BakeScene as bStatic: 0 for non-static models, 1 for static ones.
BENCHMARK(BM_VoxelBake)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoxelUnbake)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
