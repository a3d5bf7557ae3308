// One frame of the shipped first level with its monsters in play: the real game application run by the game
// harness (manual clock, one fixed step a frame) on the shipped Content/, after the level has run long enough for
// its waves to come out. Reports milliseconds per frame and the monsters alive:
// - Headless: the render context that draws nothing, so the frame is the CPU's (world tick, physics, the crowd
//   grid's main-thread share, the render system's submission);
// - OnLavapipe: the same frame with the real render context (Direct3D 12 over Vulkan, lavapipe) drawing the
//   1280 x 720 window on an X server of its own, so the difference is the GPU frame.
// SDL picks its video driver once per process: run each in a process of its own
// (--benchmark_filter=Headless, --benchmark_filter=Lavapipe).
#include "core/PrivateXvfb.h"
#include "game/GameHarness.h"

#include "core/ecs/World.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "humanoids/enemies/Monster.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
int LiveMonsters(World& world)
{
	int iCount = 0;
	for (Entity* pEntity : world.m_Entities)
	{
		if (const Monster* pMonster = dynamic_cast<Monster*>(pEntity); pMonster && pMonster->IsAlive())
			++iCount;
	}
	return iCount;
}

void RunLevelFrames(benchmark::State& state, tes::test::GameHarness& game)
{
	game.UseShippedContent();
	World* pWorld = game.OpenWorldFile("Content/Worlds/Levels/Level_01.wld");
	if (!pWorld)
	{
		state.SkipWithError("Level_01 does not load");
		return;
	}
	// Ten seconds of play: the spawners release their waves and the portal its monsters.
	game.RunFrames(600);
	for (auto _ : state)
	{
		const auto start = std::chrono::steady_clock::now();
		game.RunFrame();
		const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
		state.SetIterationTime(elapsed.count());
	}
	state.counters["monsters"] = LiveMonsters(*pWorld);
	state.counters["real_render_context"] =
		dynamic_cast<DX12RenderContext*>(game.App().GetPlatform().m_pRenderContext) != nullptr ? 1.0 : 0.0;
	state.counters["entities"] = static_cast<double>(pWorld->m_Entities.size());
}
void BM_Level01FrameHeadless(benchmark::State& state)
{
	tes::test::GameHarness game;
	RunLevelFrames(state, game);
}
BENCHMARK(BM_Level01FrameHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

void BM_Level01FrameOnLavapipe(benchmark::State& state)
{
	tes::test::PrivateXvfb display;
	if (!display.Start())
	{
		state.SkipWithError("Xvfb did not start");
		return;
	}
	tes::test::GameHarness game(tes::test::GameHarness::Render::kRealRenderContext);
	RunLevelFrames(state, game);
}
BENCHMARK(BM_Level01FrameOnLavapipe)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
} // namespace
