// A world of 10,000 scripted entities (a Transform and one BehaviorScript each) ticked through one whole frame:
// PreTick, Tick, FixedTick, PostFixedTick and PostTick. Reports nanoseconds per entity per frame.
#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/BehaviorScript.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{
using tes::bench::BenchApplication;
using tes::bench::FixedStepTimer;

// A script with a little work in each pass, like a simple game behaviour.
class SpinScript : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	using BehaviorScript::BehaviorScript;
	void Tick(float fDeltaTime) override { m_fAngle += fDeltaTime; }
	void FixedTick(const GameTimer& timer) override { m_fAngle += static_cast<float>(timer.GetElapsedSeconds()); }
	void PostFixedTick(const GameTimer&) override { ++m_uiFixedSteps; }
	void PostTick(float) override { ++m_uiFrames; }

	float m_fAngle = 0.0f;
	unsigned m_uiFixedSteps = 0;
	unsigned m_uiFrames = 0;
};

void BM_WorldTick(benchmark::State& state)
{
	const int iEntityCount = static_cast<int>(state.range(0));
	BenchApplication app;
	World* pWorld = new World(&app);
	pWorld->Initialize();
	for (int i = 0; i < iEntityCount; ++i)
	{
		Entity* pEntity = new Entity(pWorld);
		pEntity->m_pTransform->SetPosition(glm::vec3(static_cast<float>(i), 0.0f, 0.0f), false);
		pEntity->AddComponent<SpinScript>();
		pWorld->AddEntity(pEntity);
	}
	FixedStepTimer timer;
	const float fDeltaTime = 1.0f / 60.0f;
	// Activate, initialize and start everything before measuring steady frames.
	for (int i = 0; i < 2; ++i)
	{
		pWorld->PreTick();
		pWorld->Tick(fDeltaTime);
		pWorld->PostTick(fDeltaTime);
	}

	for (auto _ : state)
	{
		pWorld->PreTick();
		pWorld->Tick(fDeltaTime);
		pWorld->FixedTick(timer);
		pWorld->PostFixedTick(timer);
		pWorld->PostTick(fDeltaTime);
		benchmark::ClobberMemory();
	}

	state.counters["ns_per_entity_frame"] = benchmark::Counter(
		static_cast<double>(state.iterations()) * iEntityCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	pWorld->Unload();
	delete pWorld;
}
} // namespace

BENCHMARK(BM_WorldTick)->Arg(10000)->Unit(benchmark::kMicrosecond);
