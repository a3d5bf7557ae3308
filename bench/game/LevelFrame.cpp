// One whole frame of a level with its monsters in play, the way the game runs it: the real game application
// (TesApp) in its window on a private X server, drawing through Vulkan (Mesa's lavapipe without a GPU) at
// 1280 x 720, one fixed step per frame. The frame is Application::RunFrame's order, timed by stage:
//   world_ms    input, the game's update, finished jobs, PreTick and every entity's and system's passes except
//               those below (players, monsters with their pathfinders, HUD, scripts, audio, chunks)
//   physics_ms  the physics system's passes (bodies, colliders, particles)
//   crowds_ms   the pathfinding grid and crowd groups' passes on the main thread (their jobs run on the workers)
//   render_ms   the render system's passes, the camera and World::Render (change detection, bakes, submission)
//   gpu_ms      the present and the wait for the GPU to finish the frame
//   frame_ms    the whole frame
// The level is "Content/Worlds/Levels/Level_01.wld" (TES_BENCH_LEVEL=<path> picks another). Arg(0) runs it as
// shipped; Arg(n) adds n monsters of the six kinds (spiders, long necks, ogres, umbrellas, hordes, casters) at
// random places of the level, awake and on the level's crowd group, to show how the frame grows with a crowd. The
// runs share one game (one per process): Arg(120) comes after Arg(0) in the same level.
// Before measuring, the level runs 10 s of game time so that its waves are out and the crowd is moving; the shared
// health is kept up so that the level is never lost (the players stand still). "monsters" is the mean number of
// monsters alive while measuring.
#include "TesApp.h"
#include "core/FakeClock.h"
#include "core/GameTimer.h"
#include "core/PrivateXvfb.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldManager.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGroup.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/window/WindowContext.h"
#include "general/managers/GameManager.h"
#include "humanoids/enemies/Monster.h"
#include "humanoids/enemies/MonsterKinds.h"
#include "humanoids/enemies/OgreMonster.h"
#include "humanoids/enemies/RangeMonster.h"
#include "humanoids/enemies/UmbrellaMonster.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 600;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
	return std::chrono::duration<double, std::milli>(to - from).count();
}

// A scratch working folder for the game's own files, with the project's Content and Engine folders linked in.
class ScratchFolder
{
public:
	explicit ScratchFolder(const std::string& sLevel)
	{
		m_Previous = fs::current_path();
		std::string sTemplate = (fs::temp_directory_path() / "tes_bench_level.XXXXXX").string();
		m_Path = mkdtemp(sTemplate.data());
		for (const char* pFolder : {"Content", "Engine"})
			fs::create_directory_symlink(fs::path(TES_SOURCE_DIR) / pFolder, m_Path / pFolder);
		std::ofstream(m_Path / "ProjectSettings.tsps") << R"({"Type": "ProjectSettings", "Data": {"DefaultMap": ")"
													   << sLevel << R"(", "ContentFolderPath": "Content"}})";
		fs::current_path(m_Path);
	}
	~ScratchFolder()
	{
		fs::current_path(m_Previous);
		std::error_code error;
		fs::remove_all(m_Path, error);
	}

private:
	fs::path m_Previous;
	fs::path m_Path;
};

struct StageTimes
{
	double m_dWorld = 0.0, m_dPhysics = 0.0, m_dCrowds = 0.0, m_dRender = 0.0, m_dGpu = 0.0, m_dFrame = 0.0;
};

bool IsCrowdEntity(Entity* pEntity)
{
	return dynamic_cast<pathfinding::ChunkGrid*>(pEntity) || dynamic_cast<pathfinding::PathfinderGroup*>(pEntity);
}

// One pass over the world's entities and systems in World's order, the crowd entities, the physics system and
// the render system timed apart from the rest.
template <typename EntityPass, typename SystemPass>
void TimedPass(World& world, StageTimes& times, EntityPass entityPass, SystemPass systemPass)
{
	const Clock::time_point start = Clock::now();
	const double dCrowdsBefore = times.m_dCrowds, dPhysicsBefore = times.m_dPhysics;
	const size_t uiCount = world.m_Entities.size();
	for (size_t i = 0; i < uiCount; ++i)
	{
		Entity* pEntity = world.m_Entities[i];
		if (!IsCrowdEntity(pEntity))
		{
			entityPass(pEntity);
			continue;
		}
		const Clock::time_point crowdStart = Clock::now();
		entityPass(pEntity);
		times.m_dCrowds += Milliseconds(crowdStart, Clock::now());
	}
	for (ComponentSystem* pSystem : world.m_Systems)
	{
		if (pSystem != world.m_pPhysicsSystem)
		{
			systemPass(pSystem);
			continue;
		}
		const Clock::time_point physicsStart = Clock::now();
		systemPass(pSystem);
		times.m_dPhysics += Milliseconds(physicsStart, Clock::now());
	}
	const Clock::time_point renderStart = Clock::now();
	if (world.m_pRenderSystem)
		systemPass(world.m_pRenderSystem);
	times.m_dRender += Milliseconds(renderStart, Clock::now());
	times.m_dWorld +=
		Milliseconds(start, renderStart) - (times.m_dCrowds - dCrowdsBefore) - (times.m_dPhysics - dPhysicsBefore);
}

class LevelRun
{
public:
	explicit LevelRun(const std::string& sLevel) : m_Folder(sLevel)
	{
		m_App.GetPlatform().m_TimerClock = MakeFakeClock(m_pClock);
	}
	~LevelRun()
	{
		if (m_bStarted)
			m_App.ShutDown();
	}

	// True once the game runs in its window with the Vulkan render context (not the one that draws nothing).
	bool Start()
	{
		if (!m_Xvfb.Start())
			return false;
		m_App.StartUp();
		m_bStarted = true;
		return dynamic_cast<DX12RenderContext*>(m_App.GetPlatform().m_pRenderContext) != nullptr;
	}

	World* GetWorld()
	{
		const auto& worlds = m_App.GetWorldManager().m_Worlds;
		return worlds.empty() ? nullptr : worlds.back();
	}

	// One frame: the clock moves on by one fixed period, so that every frame runs exactly one fixed step.
	StageTimes Frame()
	{
		StageTimes times;
		Platform& platform = m_App.GetPlatform();
		const uint64_t uiTicks = platform.m_pFixedTimer->m_uiTargetElapsedTicks;
		const uint64_t uiTicksPerSecond = platform.m_pFixedTimer->GetTicksPerSecond();
		m_pClock->m_iCounter +=
			static_cast<int64_t>(uiTicks * static_cast<uint64_t>(m_pClock->m_iFrequency) / uiTicksPerSecond);
		platform.m_pFrameTimer->Tick([&] { times = TimedFrame(); });
		return times;
	}

	int CountMonsters()
	{
		World* pWorld = GetWorld();
		int iCount = 0;
		if (pWorld)
		{
			for (Entity* pEntity : pWorld->m_Entities)
				iCount += dynamic_cast<Monster*>(pEntity) && pEntity->IsEnabled(true) ? 1 : 0;
		}
		return iCount;
	}

	// Monsters of every kind at random places of the level's ground, awake, on the level's crowd group.
	void AddMonsters(int iCount)
	{
		World* pWorld = GetWorld();
		if (!pWorld || iCount <= 0)
			return;
		pathfinding::ContinuumCrowdsGroup* pGroup = nullptr;
		for (Entity* pEntity : pWorld->m_Entities)
			pGroup = pGroup ? pGroup : dynamic_cast<pathfinding::ContinuumCrowdsGroup*>(pEntity);
		const glm::vec3 size =
			pWorld->m_pPhysicsSystem ? glm::vec3(pWorld->m_pPhysicsSystem->m_VoxelGrid.m_Size) : glm::vec3(64.0f);
		const std::vector<std::function<Monster*()>> kinds = {[&] { return new SpiderMonster(pWorld); },
			[&] { return new LongNeckMonster(pWorld); }, [&] { return new OgreMonster(pWorld); },
			[&] { return new UmbrellaMonster(pWorld); }, [&] { return new HordeMonster(pWorld); },
			[&] { return new RangeMonster(pWorld); }};
		std::mt19937 random(7);
		std::uniform_real_distribution<float> x(8.0f, size.x - 8.0f), z(8.0f, size.z - 8.0f);
		for (int i = 0; i < iCount; ++i)
		{
			Monster* pMonster = kinds[static_cast<size_t>(i) % kinds.size()]();
			pMonster->GetTransform()->SetPosition(glm::vec3(x(random), 2.0f, z(random)), false);
			pMonster->m_fWakeUpRange = 1000.0f;
			if (pGroup)
				pMonster->AddComponent<pathfinding::Pathfinder>()->m_pPathfinderGroup = pGroup;
			pWorld->AddEntity(pMonster);
		}
	}

private:
	// Application::RunFrame's order, stage by stage.
	StageTimes TimedFrame()
	{
		StageTimes times;
		const Clock::time_point frameStart = Clock::now();
		Platform& platform = m_App.GetPlatform();
		RenderContext* pRender = platform.m_pRenderContext;
		GameTimer& fixedTimer = *platform.m_pFixedTimer;
		const float fDeltaTime = static_cast<float>(platform.m_pFrameTimer->GetElapsedSeconds());
		if (m_App.GetWorldManager().HasPendingOperations())
		{
			pRender->WaitForGpu();
			m_App.GetWorldManager().SwapWorlds();
		}
		if (platform.m_pWindowContext)
			platform.m_pWindowContext->Poll();
		if (platform.m_pInputContext)
			platform.m_pInputContext->Update();
		platform.m_ImguiSystem.Update();
		pRender->Clear();
		KeepPlayersAlive();
		m_App.GetJobManager().ProcessFinishedJobs();
		World* pWorld = GetWorld();
		if (pWorld)
			pWorld->PreTick();
		times.m_dWorld += Milliseconds(frameStart, Clock::now());
		if (!pWorld)
			return times;

		TimedPass(
			*pWorld, times, [&](Entity* p) { p->Tick(fDeltaTime); }, [&](ComponentSystem* p) { p->Tick(fDeltaTime); });
		bool bFixedStep = false;
		fixedTimer.Tick([&] {
			bFixedStep = true;
			TimedPass(
				*pWorld, times, [&](Entity* p) { p->FixedTick(fixedTimer); },
				[&](ComponentSystem* p) { p->FixedTick(fixedTimer); });
			TimedPass(
				*pWorld, times, [&](Entity* p) { p->PostFixedTick(fixedTimer); },
				[&](ComponentSystem* p) { p->PostFixedTick(fixedTimer); });
		});
		TimedPass(
			*pWorld, times, [&](Entity* p) { p->PostTick(fDeltaTime); },
			[&](ComponentSystem* p) { p->PostTick(fDeltaTime); });

		const Clock::time_point renderStart = Clock::now();
		pRender->SetCameraData(pWorld->m_pMainCamera);
		if (bFixedStep)
			pWorld->Render(fixedTimer);
		const Clock::time_point gizmoStart = Clock::now();
		times.m_dRender += Milliseconds(renderStart, gizmoStart);
		pWorld->OnDrawGizmos(fDeltaTime);
		const Clock::time_point gpuStart = Clock::now();
		times.m_dWorld += Milliseconds(gizmoStart, gpuStart);

		pRender->Present();
		pRender->WaitForGpu();
		const Clock::time_point frameEnd = Clock::now();
		times.m_dGpu = Milliseconds(gpuStart, frameEnd);
		times.m_dFrame = Milliseconds(frameStart, frameEnd);
		return times;
	}

	// The players stand still; the shared invincibility keeps the level from being lost while it is measured.
	void KeepPlayersAlive()
	{
		if (World* pWorld = GetWorld())
		{
			if (auto* pManager = dynamic_cast<GameManager*>(pWorld->FindEntity("GameManager")))
				pManager->m_fInvincibilityTimer = 1000.0f;
		}
	}

	ScratchFolder m_Folder;
	std::shared_ptr<FakeClockState> m_pClock = std::make_shared<FakeClockState>();
	tes::test::PrivateXvfb m_Xvfb;
	TesApp m_App;
	bool m_bStarted = false;
};

std::unique_ptr<LevelRun> s_pRun;
bool s_bStarted = false;
int s_iAddedMonsters = 0;

void BM_LevelFrame(benchmark::State& state)
{
	const char* pLevel = std::getenv("TES_BENCH_LEVEL");
	const std::string sLevel = pLevel ? pLevel : "Content/Worlds/Levels/Level_01.wld";
	if (!fs::is_regular_file(fs::path(TES_SOURCE_DIR) / sLevel))
	{
		state.SkipWithError(("no level at " + sLevel).c_str());
		return;
	}
	// One game per process (the window system keeps its connection to the first X server): the runs share it,
	// and each adds the monsters it has beyond the runs before.
	if (!s_pRun)
	{
		s_pRun = std::make_unique<LevelRun>(sLevel);
		s_bStarted = s_pRun->Start();
		// The level is swapped in by the first frame and initialized by the second.
		s_pRun->Frame();
		s_pRun->Frame();
	}
	if (!s_bStarted)
	{
		state.SkipWithError("no Xvfb, or the game started without its Vulkan render context");
		return;
	}
	LevelRun& run = *s_pRun;
	const int iMonsters = static_cast<int>(state.range(0));
	run.AddMonsters(iMonsters - s_iAddedMonsters);
	s_iAddedMonsters = std::max(s_iAddedMonsters, iMonsters);
	for (int i = 0; i < kWarmUpFrames; ++i)
		run.Frame();
	if (!run.GetWorld() || !run.GetWorld()->FindEntity("GameManager"))
	{
		state.SkipWithError("the level is not the world on top after the warm-up");
		return;
	}

	StageTimes total;
	double dMonsters = 0.0;
	for (auto _ : state)
	{
		const StageTimes times = run.Frame();
		total.m_dWorld += times.m_dWorld;
		total.m_dPhysics += times.m_dPhysics;
		total.m_dCrowds += times.m_dCrowds;
		total.m_dRender += times.m_dRender;
		total.m_dGpu += times.m_dGpu;
		total.m_dFrame += times.m_dFrame;
		dMonsters += run.CountMonsters();
	}
	using benchmark::Counter;
	state.counters["world_ms"] = Counter(total.m_dWorld, Counter::kAvgIterations);
	state.counters["physics_ms"] = Counter(total.m_dPhysics, Counter::kAvgIterations);
	state.counters["crowds_ms"] = Counter(total.m_dCrowds, Counter::kAvgIterations);
	state.counters["render_ms"] = Counter(total.m_dRender, Counter::kAvgIterations);
	state.counters["gpu_ms"] = Counter(total.m_dGpu, Counter::kAvgIterations);
	state.counters["frame_ms"] = Counter(total.m_dFrame, Counter::kAvgIterations);
	state.counters["monsters"] = Counter(dMonsters, Counter::kAvgIterations);
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
} // namespace

// The shared game shuts down after the last run, before the process's static objects go.
int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	s_pRun.reset();
	benchmark::Shutdown();
	return 0;
}
