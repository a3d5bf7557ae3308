// 200 monsters of mixed kinds with their state machines chasing two players over a crowd field of nine built
// chunks, the grid's jobs on the job system's workers: the main thread's share of one frame with one fixed step
// (CPU time of this thread; the workers' agent passes, density and field updates run beside it).
#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "general/managers/GameManager.h"
#include "humanoids/Player.h"
#include "humanoids/enemies/MonsterKinds.h"
#include "humanoids/enemies/OgreMonster.h"
#include "humanoids/enemies/RangeMonster.h"
#include "humanoids/enemies/UmbrellaMonster.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <utility>
#include <random>
#include <vector>

namespace
{
// Clears the world stack while the Application members are still alive; the base destructor would
// run only after this body. StartUp is never called, so the benchmark starts the job manager
// itself.
class BenchApplication : public Application
{
public:
	~BenchApplication() override { GetWorldManager().Clear(); }
};

// A clock that never waits: its elapsed time is fixed at one sixtieth of a second, and Tick runs
// its callback exactly once per call.
class FixedTimer : public GameTimer
{
public:
	FixedTimer() { m_uiElapsedTicks = GetTicksPerSecond() / 60; }
	const TimeOfDay* GetTimeOfDay() override { return &m_TimeOfDay; }
	void Tick(const StepCallback& callback) override { callback(); }
};

constexpr uint32_t kSize = 576;
constexpr uint32_t kHeight = 64;

void BM_MonsterCrowdStepMainThread(benchmark::State& state)
{
	const int iMonsters = static_cast<int>(state.range(0));
	BenchApplication app;
	app.GetJobManager().Start();
	// One voxel per unit cell, 576 x 64 x 576 = 21,233,664 in all. The voxel grid is handed the
	// address of this vector, so it has to outlive the world deleted at the end.
	std::vector<Voxel> cells(static_cast<size_t>(kSize) * kHeight * kSize);
	World* pWorld = new World(&app);
	auto* pPhysics =
		new PhysicsSystem(pWorld, glm::vec3(kSize, kHeight, kSize), 1, 100, glm::uvec3(kSize, kHeight, kSize));
	pPhysics->m_VoxelGrid.SetChunkSlot(0, &cells);
	pWorld->m_pPhysicsSystem = pPhysics;
	pWorld->PreLoad();
	pWorld->Initialize();
	// Only the bottom layer is made solid, a flat floor laid before the pathfinding grid is added.
	for (uint32_t z = 0; z < kSize; ++z)
		for (uint32_t x = 0; x < kSize; ++x)
			pPhysics->m_VoxelGrid.GetVoxel(x, 0, z)->SetActive(true);

	auto* pGrid = new pathfinding::ChunkGrid(pWorld);
	// 288 is half of kSize, which puts the grid's position at the middle of the floor.
	pGrid->GetTransform()->SetPosition(glm::vec3(288.0f, 0.0f, 288.0f), false);
	pWorld->AddEntity(pGrid);
	auto* pGroup = new pathfinding::ContinuumCrowdsGroup(pWorld);
	pWorld->AddEntity(pGroup);
	auto* pGameManager = new GameManager(pWorld);
	pWorld->AddEntity(pGameManager);
	for (const auto& [sName, position] : {std::pair<const char*, glm::vec3>{"Player", {200.0f, 9.0f, 300.0f}},
			 std::pair<const char*, glm::vec3>{"Player1", {380.0f, 9.0f, 260.0f}}})
	{
		Player* pPlayer = new Player(pWorld);
		pPlayer->SetName(sName);
		pPlayer->GetTransform()->SetPosition(position, false);
		// The goals join the same group as the monsters' pathfinders below, which ties the crowd
		// to the two players.
		pPlayer->AddComponent<pathfinding::PathfinderGoal>()->m_pPathfinderGroup = pGroup;
		pWorld->AddEntity(pPlayer);
	}
	const std::vector<std::function<Monster*()>> kinds = {[&] { return new SpiderMonster(pWorld); },
		[&] { return new LongNeckMonster(pWorld); }, [&] { return new OgreMonster(pWorld); },
		[&] { return new UmbrellaMonster(pWorld); }, [&] { return new HordeMonster(pWorld); },
		[&] { return new RangeMonster(pWorld); }};
	// The fixed seed gives the same sequence on each call, so repeated runs start from the same
	// crowd.
	std::mt19937 random(7);
	// Keeps monsters 20 units inside the floor's edges: 576 - 20 = 556.
	std::uniform_real_distribution<float> coordinate(20.0f, 556.0f);
	for (int i = 0; i < iMonsters; ++i)
	{
		// Kinds take turns by index: 200 monsters over six kinds give 34 each of the first two and
		// 33 of the others.
		Monster* pMonster = kinds[static_cast<size_t>(i) % kinds.size()]();
		pMonster->GetTransform()->SetPosition(glm::vec3(coordinate(random), 9.0f, coordinate(random)), false);
		pMonster->GetTransform()->SetScale(glm::vec3(1.0f), false);
		// Longer than the floor's diagonal of about 815 units, so distance keeps no monster
		// asleep.
		pMonster->m_fWakeUpRange = 1000.0f;
		pMonster->AddComponent<pathfinding::Pathfinder>()->m_pPathfinderGroup = pGroup;
		pWorld->AddEntity(pMonster);
	}

	FixedTimer timer;
	const float fDeltaTime = 1.0f / 60.0f;
	// Follows the order of Application::RunFrame without window, input or rendering, and with
	// exactly one fixed step per frame.
	auto frame = [&] {
		pGameManager->m_bIsPlaying = true;
		app.GetJobManager().ProcessFinishedJobs();
		pWorld->PreTick();
		pWorld->Tick(fDeltaTime);
		pWorld->FixedTick(timer);
		pWorld->PostFixedTick(timer);
		pWorld->PostTick(fDeltaTime);
	};
	// Build the grid, wake everyone and let the crowd get going before measuring.
	for (int i = 0; i < 240; ++i)
		frame();
	for (auto _ : state)
	{
		frame();
		benchmark::ClobberMemory();
	}
	// The workers stop before the world goes, since grid jobs may still be using its data.
	app.GetJobManager().Stop();
	pWorld->Unload();
	delete pWorld;
}
BENCHMARK(BM_MonsterCrowdStepMainThread)->Arg(200)->Unit(benchmark::kMillisecond);
} // namespace
