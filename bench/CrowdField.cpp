// Continuum crowds: one field update over nine built chunks (one floor, or three stacked floors) for 1 and 8
// groups, and one fixed step of 1,000 and 10,000 agents: the main thread's part (every agent's fixed step and
// cache refresh, the agent pass's copy and hand-back, the density copy) and the workers' part (agent pass,
// density splat, one group's field update). Times are per step.
#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace pathfinding;

namespace
{
using tes::bench::BenchApplication;
using tes::bench::FixedStepTimer;

constexpr int kCells = 36;

// Nine chunks around (288, 288) (world 0..576 in x and z), each cell holding iFloors nodes at 1, 41, 81 linked
// to their neighbours on the same floor, as the chunk builder makes them for open floors.
void BuildNodes(ChunkGrid& grid, int iFloors)
{
	grid.m_vCenter = glm::ivec2(288, 288);
	for (int c = 0; c < 9; ++c)
	{
		PathfindingChunk& chunk = grid.m_Chunks[c];
		chunk.m_pGrid = &grid;
		chunk.m_vOrigin = glm::ivec3((c % 3) * 192, 0, (c / 3) * 192);
		for (int z = 0; z < 12; ++z)
			for (int x = 0; x < 12; ++x)
				for (int f = 0; f < iFloors; ++f)
				{
					const int h = 1 + 40 * f;
					chunk.m_Cells[x + 12 * z].push_back({h, static_cast<int>(chunk.m_Nodes.size())});
					chunk.m_Nodes.emplace_back(glm::ivec3(chunk.m_vOrigin.x + 16 * x, h, chunk.m_vOrigin.z + 16 * z));
				}
	}
	for (PathfindingChunk& chunk : grid.m_Chunks)
		for (PathfindingNode& node : chunk.m_Nodes)
			for (int d = 0; d < 4; ++d)
			{
				const glm::ivec3 target = node.m_vPosition + DirectionOffset(d);
				if (target.x < 0 || target.z < 0 || target.x >= 16 * kCells || target.z >= 16 * kCells)
					continue;
				node.m_Links[d].Set(target, 0.0f);
			}
}

struct CrowdScene
{
	explicit CrowdScene(int iFloors, int iGroups)
	{
		m_pWorld = std::make_unique<World>(&m_App);
		m_pGrid = new ChunkGrid(m_pWorld.get());
		BuildNodes(*m_pGrid, iFloors);
		m_pGrid->m_iPhase = 1;
		for (int g = 0; g < iGroups; ++g)
		{
			auto* pGroup = new ContinuumCrowdsGroup(m_pWorld.get());
			pGroup->m_pGrid = m_pGrid;
			pGroup->m_fSeparationStrength = 5.0f;
			pGroup->m_fSeparationDistance = 15.0f;
			pGroup->m_fSeparationCoefficient = 4.0f;
			pGroup->m_bStarted = true;
			m_pGrid->m_Groups.push_back(pGroup);
			for (PathfindingChunk& chunk : m_pGrid->m_Chunks)
				for (PathfindingNode& node : chunk.m_Nodes)
					node.m_GroupData[pGroup->m_iGroupId] = NodeGroupData();
			auto pGoalEntity = std::make_unique<Entity>(m_pWorld.get());
			pGoalEntity->GetTransform()->SetPosition(glm::vec3(40.0f + 60.0f * g, 200.0f, 500.0f - 50.0f * g), false);
			PathfinderGoal* pGoal = pGoalEntity->AddComponent<PathfinderGoal>();
			pGoal->m_pPathfinderGroup = pGroup;
			pGroup->m_Goals.push_back(pGoal);
			pGroup->BeginFieldUpdate();
			m_Goals.push_back(std::move(pGoalEntity));
			m_Groups.push_back(pGroup);
		}
	}

	~CrowdScene()
	{
		m_Agents.clear();
		m_Goals.clear();
		for (ContinuumCrowdsGroup* pGroup : m_Groups)
			delete pGroup;
		delete m_pGrid;
	}

	void AddAgents(int iCount)
	{
		std::mt19937 random(11);
		std::uniform_real_distribution<float> coordinate(8.0f, 568.0f);
		for (int i = 0; i < iCount; ++i)
		{
			auto pEntity = std::make_unique<Entity>(m_pWorld.get());
			pEntity->GetTransform()->SetPosition(glm::vec3(coordinate(random), 9.0f, coordinate(random)), false);
			pEntity->AddComponent<BoxCollider>()->SetSize(glm::vec3(8.0f, 16.0f, 8.0f));
			pEntity->AddComponent<PhysicsBody>();
			Pathfinder* pAgent = pEntity->AddComponent<Pathfinder>();
			pAgent->m_pPathfinderGroup = m_Groups[0];
			m_Groups[0]->AddPathfinder(pAgent);
			pAgent->Refresh();
			m_AgentList.push_back(pAgent);
			m_Agents.push_back(std::move(pEntity));
		}
	}

	void Field(ContinuumCrowdsGroup* pGroup)
	{
		pGroup->m_fMinAgentSpeed = 170.0f;
		pGroup->m_fMinFlowSpeed = 170.0f;
		pGroup->m_fMaxAgentSpeed = 170.0f;
		pGroup->UpdateField();
	}

	BenchApplication m_App;
	std::unique_ptr<World> m_pWorld;
	ChunkGrid* m_pGrid = nullptr;
	std::vector<ContinuumCrowdsGroup*> m_Groups;
	std::vector<std::unique_ptr<Entity>> m_Goals;
	std::vector<std::unique_ptr<Entity>> m_Agents;
	std::vector<Pathfinder*> m_AgentList;
};

// Args: floors, groups. All groups one after another on this thread.
void BM_FieldUpdate(benchmark::State& state)
{
	CrowdScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
	for (auto _ : state)
	{
		for (ContinuumCrowdsGroup* pGroup : scene.m_Groups)
			scene.Field(pGroup);
	}
	size_t uiNodes = 0;
	for (const PathfindingChunk& chunk : scene.m_pGrid->m_Chunks)
		uiNodes += chunk.m_Nodes.size();
	state.counters["nodes"] = static_cast<double>(uiNodes);
}
BENCHMARK(BM_FieldUpdate)->Args({1, 1})->Args({3, 1})->Args({1, 8})->Args({3, 8})->Unit(benchmark::kMillisecond);

// Args: floors, groups. One thread per group, as the grid's field phase runs one job per group.
void BM_FieldUpdateParallel(benchmark::State& state)
{
	CrowdScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
	for (auto _ : state)
	{
		std::vector<std::thread> threads;
		for (ContinuumCrowdsGroup* pGroup : scene.m_Groups)
			threads.emplace_back([&scene, pGroup] { scene.Field(pGroup); });
		for (std::thread& thread : threads)
			thread.join();
	}
}
BENCHMARK(BM_FieldUpdateParallel)->Args({1, 8})->Args({3, 8})->Unit(benchmark::kMillisecond)->UseRealTime();

// The main thread's share of one fixed step of N agents.
void BM_CrowdStepMainThread(benchmark::State& state)
{
	CrowdScene scene(1, 1);
	scene.Field(scene.m_Groups[0]);
	scene.AddAgents(static_cast<int>(state.range(0)));
	FixedStepTimer timer;
	std::vector<AgentSplat> splats;
	for (auto _ : state)
	{
		for (Pathfinder* pAgent : scene.m_AgentList)
			pAgent->FixedTick(timer);
		for (Pathfinder* pAgent : scene.m_AgentList)
			pAgent->PostTick(1.0f / 60.0f);
		std::shared_ptr<AgentPass> pPass = scene.m_Groups[0]->BeginAgentPass();
		PathfinderGroup::EndAgentPass(*pPass);
		splats.clear();
		scene.m_Groups[0]->CollectAgentSplats(splats);
	}
}
BENCHMARK(BM_CrowdStepMainThread)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The workers' share: the agent pass (every step), and the density splat (one step in four).
void BM_CrowdStepAgentPass(benchmark::State& state)
{
	CrowdScene scene(1, 1);
	scene.AddAgents(static_cast<int>(state.range(0)));
	for (auto _ : state)
	{
		state.PauseTiming();
		std::shared_ptr<AgentPass> pPass = scene.m_Groups[0]->BeginAgentPass();
		state.ResumeTiming();
		PathfinderGroup::RunAgentPass(*pPass);
		benchmark::DoNotOptimize(pPass->m_Samples.data());
		state.PauseTiming();
		pPass.reset();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_CrowdStepAgentPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CrowdStepDensity(benchmark::State& state)
{
	CrowdScene scene(1, 1);
	scene.AddAgents(static_cast<int>(state.range(0)));
	std::vector<AgentSplat> splats;
	scene.m_Groups[0]->CollectAgentSplats(splats);
	for (auto _ : state)
		scene.m_pGrid->UpdateDensity(splats, {});
}
BENCHMARK(BM_CrowdStepDensity)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
