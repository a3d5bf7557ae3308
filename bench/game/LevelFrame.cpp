// One frame of the shipped first level with its monsters in play: the real game application run by the game
// harness (headless render kind, manual clock, one fixed step a frame) on the shipped Content/, after the level
// has run long enough for its waves to come out. Reports milliseconds per frame (world tick, physics, the crowd
// grid's main-thread share and the render system's submission, together) and the monsters alive.
#include "game/GameHarness.h"

#include "core/ecs/World.h"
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

void BM_Level01FrameWithMonsters(benchmark::State& state)
{
	tes::test::GameHarness game;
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
	state.counters["entities"] = static_cast<double>(pWorld->m_Entities.size());
}
BENCHMARK(BM_Level01FrameWithMonsters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);
} // namespace
