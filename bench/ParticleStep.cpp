// The particle part of the physics step: 100,000 live particles of one system with the particle-corpse modules
// (collision, gravity, timer) against a 256 x 64 x 256 grid with ground and pillars, their records written into
// the render context's particle mapper (offscreen, on the software adapter). Reports nanoseconds per particle
// per step ("ns_per_particle").
// Two scenes: "Scattered" spreads the particles uniformly over the whole grid in random order (every cell
// lookup a cache and TLB miss: the worst case); "Bursts" is the game's case, 100 voxel models of 10 x 10 x 10
// voxels burst into particles at random places, each emitted in the model's cell order.
#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldManager.h"
#include "core/ecs/systems/particles/AttractorModule.h"
#include "core/ecs/systems/particles/BasicTimerModule.h"
#include "core/ecs/systems/particles/BoxEmitter.h"
#include "core/ecs/systems/particles/CollisionModule.h"
#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/physics/DebrisParticle.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
using tes::bench::BenchApplication;
using tes::bench::FixedStepTimer;

constexpr uint32_t kParticles = 100000;
constexpr glm::uvec3 kGrid(256, 64, 256);
// Steps between refills, so the particles keep flying and colliding instead of all coming to rest.
constexpr int kStepsPerScene = 120;

float Random(float fLow, float fHigh) { return fLow + (fHigh - fLow) * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX); }

enum E_Scene
{
	SCENE_SCATTERED,
	SCENE_BURSTS,
};

void Refill(ParticleSystem& system, E_Scene eScene)
{
	system.m_Data.m_uiAliveCount = 0;
	system.Emit(kParticles);
	ParticleData& data = system.m_Data;
	if (eScene == SCENE_SCATTERED)
	{
		for (uint32_t i = 0; i < data.m_uiAliveCount; ++i)
			data.m_pVelocities[i] = glm::vec3(Random(-20, 20), Random(-30, 10), Random(-20, 20));
		return;
	}
	for (uint32_t uiBurst = 0; uiBurst < kParticles / 1000; ++uiBurst)
	{
		const glm::vec3 corner(Random(8, 238), Random(24, 52), Random(8, 238));
		const glm::vec3 push(Random(-15, 15), Random(5, 15), Random(-15, 15));
		for (uint32_t k = 0; k < 1000; ++k)
		{
			const uint32_t i = uiBurst * 1000 + k;
			data.m_pPositions[i] = corner + glm::vec3(float(k % 10), float(k / 10 % 10), float(k / 100));
			data.m_pLastCells[i] = data.m_pPositions[i];
			data.m_pVelocities[i] = push + glm::vec3(Random(-8, 8), Random(0, 8), Random(-8, 8));
		}
	}
}

void BM_ParticleStep(benchmark::State& state)
{
	const E_Scene eScene = static_cast<E_Scene>(state.range(0));
	state.SetLabel(eScene == SCENE_SCATTERED ? "Scattered" : "Bursts");
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path(TES_SOURCE_DIR);
	std::srand(7);
	Settings settings;
	DX12RenderContext context;
	context.InitializeOffscreen(&settings, 64, 64);

	BenchApplication app;
	app.GetPlatform().m_pRenderContext = &context;
	std::vector<Voxel> cells(static_cast<size_t>(kGrid.x) * kGrid.y * kGrid.z);
	World* pWorld = new World(&app);
	PhysicsSystem* pPhysics = new PhysicsSystem(pWorld, glm::vec3(kGrid), 1, 150000, kGrid);
	pPhysics->m_VoxelGrid.SetChunkSlot(0, &cells);
	// Ground four cells deep, and a pillar of 4 x 4 cells every 16 cells up to y = 20.
	for (uint32_t z = 0; z < kGrid.z; ++z)
		for (uint32_t x = 0; x < kGrid.x; ++x)
		{
			const uint32_t uiTop = (x % 16 < 4 && z % 16 < 4) ? 20 : 4;
			for (uint32_t y = 0; y < uiTop; ++y)
				pPhysics->m_VoxelGrid.GetVoxel(x, y, z)->m_bActive = 1;
		}
	pWorld->m_pPhysicsSystem = pPhysics;
	pWorld->PreLoad();
	app.GetWorldManager().PushWorld(pWorld);
	app.GetWorldManager().SwapWorlds();

	Entity* pEntity = new Entity(pWorld);
	pEntity->GetTransform()->SetPosition(glm::vec3(128, 40, 128), false);
	ParticleSystem* pSystem = pEntity->AddComponent<ParticleSystem>();
	pSystem->m_bSkipDefaultSetup = true;
	pSystem->m_uiMaxParticles = kParticles + 1;
	pSystem->m_uiEmissionRate = 0;
	pSystem->m_fParticleLifeTime = 1.0e9f;
	BoxEmitter* pBox = new BoxEmitter(pSystem);
	pBox->m_vHalfSize = glm::vec3(126, 22, 126);
	pSystem->SetEmitter(pBox);
	pSystem->AddModule(new CollisionModule(pSystem));
	pSystem->AddModule(new AttractorModule(pSystem, g_vParticleGravity));
	pSystem->AddModule(new BasicTimerModule(pSystem));
	pWorld->AddEntity(pEntity);
	pWorld->PreTick();
	pWorld->Tick(1.0f / 60.0f);
	Refill(*pSystem, eScene);

	FixedStepTimer timer;
	int iStep = 0;
	double dNanoseconds = 0.0;
	for (auto _ : state)
	{
		if (++iStep % kStepsPerScene == 0)
		{
			state.PauseTiming();
			Refill(*pSystem, eScene);
			state.ResumeTiming();
		}
		const auto start = std::chrono::steady_clock::now();
		pPhysics->m_uiParticleCount = 0;
		pPhysics->TickParticleSystems(timer);
		benchmark::DoNotOptimize(pPhysics->m_uiParticleCount);
		dNanoseconds += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
	}
	state.counters["ns_per_particle"] = dNanoseconds / (static_cast<double>(state.iterations()) * kParticles);
	state.counters["records"] = static_cast<double>(pPhysics->m_uiParticleCount);

	app.GetWorldManager().Clear();
	app.GetPlatform().m_pRenderContext = nullptr;
	std::filesystem::current_path(previous);
}
}

BENCHMARK(BM_ParticleStep)->Arg(SCENE_SCATTERED)->Arg(SCENE_BURSTS)->Unit(benchmark::kMillisecond);
