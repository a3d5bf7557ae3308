// The render system's CPU work per frame in a 256 x 32 x 256 world with 256 small models (4 x 4 x 4 voxels):
// change detection and boxes (PostTick) and the render step's re-bakes, with Arg(0) of the models moving one
// cell each frame. "GroundLayer" paints the ground layer of the render and physics grids.
#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/resources/VoxModel.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using tes::bench::FixedStepTimer;

constexpr glm::uvec3 kGrid(256, 32, 256);
constexpr int kModels = 256;

// A world with its own application, render context and voxel storage. The members declared before
// m_pWorld are the ones it points into, so they must outlive it; the destructor also takes the
// world down first by hand.
struct Scene
{
	Scene() : m_Cells(size_t(kGrid.x) * kGrid.y * kGrid.z), m_Model("bench-cube")
	{
		// The render context has to be in the platform before the world is created and initialized
		// below, because the render system draws into it.
		m_App.GetPlatform().m_pRenderContext = &m_Render;
		VoxFrame& frame = m_Model.m_Frames.emplace_back();
		frame.m_pModel = &m_Model;
		frame.m_Size = glm::vec3(4.0f);
		frame.m_uiVoxelCount = frame.m_uiVisibleCount = 64;
		frame.m_pColors = std::make_unique<uint32_t[]>(64);
		frame.m_pPositions = std::make_unique<uint32_t[]>(64);
		// Packs x, y and z into one byte each, lowest byte first. For i = 27, x = 3, y = 2 and z =
		// 1, which gives 0x010203. The 64 values of i cover each cell of the cube once.
		for (uint32_t i = 0; i < 64; ++i)
		{
			frame.m_pColors[i] = 0xff2040e0u;
			frame.m_pPositions[i] = (i & 3) | ((i >> 2) & 3) << 8 | (i >> 4) << 16;
		}
		m_pWorld = std::make_unique<World>(&m_App);
		PhysicsSystem* pPhysics = new PhysicsSystem(m_pWorld.get(), glm::vec3(kGrid), 1, 16, kGrid);
		pPhysics->m_VoxelGrid.SetChunkSlot(0, &m_Cells);
		m_pWorld->m_pPhysicsSystem = pPhysics;
		m_pWorld->PreLoad();
		m_pWorld->Initialize();
		// Read only after Initialize. The cast is unchecked, so the world's render system must
		// really be a RenderSystem.
		m_pSystem = static_cast<RenderSystem*>(m_pWorld->m_pRenderSystem);
		for (int m = 0; m < kModels; ++m)
		{
			Entity* pEntity = new Entity(m_pWorld.get());
			// 16 models per row, 16 cells apart: m = 37 lands at x = 5 * 16 + 8 = 88 and z = 2 *
			// 16 + 8 = 40. The models are 4 cells wide, so a one-cell move cannot make neighbours
			// overlap.
			pEntity->GetTransform()->SetPosition(glm::vec3(float(m % 16) * 16.0f + 8.0f, 8.0f, float(m / 16) * 16.0f + 8.0f), false);
			pEntity->AddComponent<VoxRenderer>()->SetFrame(&frame, false);
			m_pWorld->AddEntity(pEntity);
			m_Entities.push_back(pEntity);
		}
		// Activates the entities and renders once, so the first-frame work for new models is not
		// charged to the benchmark loops.
		m_pWorld->PreTick();
		m_pWorld->Render(m_Timer);
	}
	~Scene()
	{
		m_pWorld->Unload();
		m_pWorld.reset();
		// m_Render is declared after m_App and is destroyed before it, so the platform must not
		// keep the pointer.
		m_App.GetPlatform().m_pRenderContext = nullptr;
	}

	Application m_App;
	RenderContext m_Render;
	FixedStepTimer m_Timer;
	std::vector<Voxel> m_Cells;
	VoxModel m_Model;
	std::unique_ptr<World> m_pWorld;
	RenderSystem* m_pSystem = nullptr;
	std::vector<Entity*> m_Entities;
};

// The argument is used as an index bound into m_Entities without a check, so it must not exceed
// kModels.
void RenderSystemFrame(benchmark::State& state)
{
	Scene scene;
	const int iMoving = int(state.range(0));
	float fStep = 1.0f;
	for (auto _ : state)
	{
		for (int m = 0; m < iMoving; ++m)
		{
			Transform* pTransform = scene.m_Entities[size_t(m)]->GetTransform();
			pTransform->SetPosition(pTransform->GetPosition() + glm::vec3(fStep, 0.0f, 0.0f), false);
		}
		// Flipping the step sends the models forth and back: x = 88 becomes 89, then 88 again.
		// They change cell every frame but never drift out of the grid, however many iterations
		// run.
		fStep = -fStep;
		// Cleared every frame, so boxes do not pile up and the counter after the loop shows those
		// of the last frame.
		scene.m_Render.Clear();
		scene.m_pSystem->PostTick(1.0f / 60.0f);
		scene.m_pSystem->Render();
		benchmark::DoNotOptimize(scene.m_Render.GetAABBs().data());
	}
	state.counters["boxes"] = double(scene.m_Render.GetAABBs().size());
}
BENCHMARK(RenderSystemFrame)->Arg(0)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

void GroundLayer(benchmark::State& state)
{
	Scene scene;
	for (auto _ : state)
		scene.m_pSystem->ApplyGroundTexture("");
}
BENCHMARK(GroundLayer)->Unit(benchmark::kMicrosecond);
} // namespace
