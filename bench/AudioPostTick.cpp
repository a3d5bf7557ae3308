// One audio post-tick (listener, channel placement, finished checks) with many playing 3D sources, on the
// sound library's loopback output so that no device is needed. The mix itself is not rendered.
#include "core/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/platform/audio/FMODContext.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace
{
void BM_AudioPostTick(benchmark::State& state)
{
	// Taken from this source file's path as the compiler saw it, so the source tree must still be
	// there when the benchmark runs.
	const std::filesystem::path dataDir = std::filesystem::path(__FILE__).parent_path() / ".." / "tests" / "data";
	// Declared outside the block below so that the context outlives the Application and World that
	// use it.
	auto pContext = std::make_unique<FMODContext>(nullptr, nullptr, fmodcore::OUTPUTTYPE_LOOPBACK_NRT);
	{
		Application app;
		Platform& platform = app.GetPlatform();
		platform.m_sWorkingDirectory = dataDir.string() + "/";
		pContext->m_pPlatform = &platform;
		pContext->Initialize();
		platform.m_pAudioContext = pContext.get();

		World world(&app);
		world.Initialize();
		for (int64_t i = 0; i < state.range(0); ++i)
		{
			Entity* pEntity = new Entity(&world);
			// Rows of 16 sources, 100 units apart: source 37 lands at x = 500, z = 200.
			pEntity->GetTransform()->SetPosition(glm::vec3(float(i % 16) * 100.0f, 0.0f, float(i / 16) * 100.0f), false);
			world.AddEntity(pEntity);
			AudioSource* pSource = pEntity->AddComponent<AudioSource>();
			pSource->SetFile("audio/Tone440_1s.ogg");
			// Endless looping keeps the sources playing however many iterations the library picks;
			// sources that ended would leave later ticks with less to do.
			pSource->m_bLooping = true;
			pSource->SetLoopCount(-1);
			pSource->m_bAutoPlay = true;
		}
		world.PreTick();
		AudioSystem* pSystem = world.GetSystem<AudioSystem>();
		for (auto _ : state)
			pSystem->PostTick(1.0f / 60.0f);
		state.SetItemsProcessed(state.iterations() * state.range(0));
		world.Unload();
		// The platform holds a plain pointer; pContext stays the owner.
		platform.m_pAudioContext = nullptr;
	}
}
BENCHMARK(BM_AudioPostTick)->Arg(16)->Arg(256);
} // namespace
