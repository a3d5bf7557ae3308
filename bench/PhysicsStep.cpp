// One physics step of a busy scene: 100 bodies (resting on and sliding over 100 static boxes), 100 static
// boxes and 500 debris pieces in flight, on a 256 x 128 x 256 grid with a ground layer. Reports the step time.
#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/DebrisParticle.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using tes::bench::BenchApplication;
using tes::bench::FixedStepTimer;

constexpr uint32_t kDebris = 500;

// Each call starts again at i = 0, so replacements for dead pieces reuse the first start cells and
// velocities. The loop ends only because every Allocate is expected to raise the live count by
// one.
void TopUpDebris(PhysicsSystem& physics)
{
	uint32_t i = 0;
	while (physics.m_DebrisPool.GetLiveCount() < kDebris)
	{
		DebrisParticle* p = physics.m_DebrisPool.Allocate();
		// Rows of 200 cells along x, with rows 3 cells apart in z: i = 450 gives x = 20 + 50 = 70
		// and z = 20 + 2 * 3 = 26.
		const glm::vec3 cell(20.0f + static_cast<float>(i % 200), 100.0f, 20.0f + static_cast<float>(i / 200) * 3.0f);
		p->m_vGridPosition = cell;
		// The float position is the middle of the cell, so it and m_vGridPosition must be set from
		// the same value.
		p->m_vPosition = cell + glm::vec3(0.5f);
		p->m_vVelocity = glm::vec3(static_cast<float>(i % 7) - 3.0f, 5.0f, static_cast<float>(i % 5) - 2.0f);
		++i;
	}
}

void BM_PhysicsStep(benchmark::State& state)
{
	BenchApplication app;
	World world(&app);
	const glm::uvec3 size(256, 128, 256);
	// One Voxel per grid cell, 8,388,608 in all. The grid works on this storage, so the vector
	// must not be resized while the physics system is in use.
	std::vector<Voxel> cells(static_cast<size_t>(size.x) * size.y * size.z);
	PhysicsSystem* pPhysics = new PhysicsSystem(&world, glm::vec3(size), 1, 150000, size);
	pPhysics->m_VoxelGrid.SetChunkSlot(0, &cells);
	for (uint32_t z = 0; z < size.z; ++z)
		for (uint32_t x = 0; x < size.x; ++x)
			pPhysics->m_VoxelGrid.GetVoxel(x, 0, z)->m_bActive = 1;
	// Set before PreLoad and Initialize, so that both run with this physics system in place.
	world.m_pPhysicsSystem = pPhysics;
	world.PreLoad();
	world.Initialize();

	for (int i = 0; i < 100; ++i)
	{
		// A 10 x 10 layout with a pitch of 24: i = 37 stands at x = 12 + 7 * 24 = 180 and z = 12 +
		// 3 * 24 = 84.
		const glm::vec3 base(12.0f + static_cast<float>(i % 10) * 24.0f, 4.0f, 12.0f + static_cast<float>(i / 10) * 24.0f);
		Entity* pBox = new Entity(&world);
		pBox->SetStatic(true);
		pBox->GetTransform()->SetPosition(base, false);
		pBox->AddComponent<BoxCollider>()->SetSize(glm::vec3(12.0f, 4.0f, 12.0f));
		world.AddEntity(pBox);

		Entity* pBody = new Entity(&world);
		// Bodies start 3 to 6 units above the position of their box, so they do not all meet it in
		// the same step.
		pBody->GetTransform()->SetPosition(base + glm::vec3(0.0f, 3.0f + static_cast<float>(i % 4), 0.0f), false);
		pBody->AddComponent<BoxCollider>()->SetSize(glm::vec3(2.0f));
		PhysicsBody* pPhysicsBody = pBody->AddComponent<PhysicsBody>();
		// The x speed cycles through 0, 20 and 40 while z stays at 10, which mixes slow and fast
		// sliders. The step height below alternates between 0 and 1.
		pPhysicsBody->m_Velocity = glm::vec3(static_cast<float>(i % 3) * 20.0f, 0.0f, 10.0f);
		pPhysicsBody->m_uiStepHeight = i % 2;
		world.AddEntity(pBody);
	}
	FixedStepTimer timer;
	// PreTick activates the added entities, so these frames keep that one-off work out of the
	// measured steps.
	for (int i = 0; i < 3; ++i)
	{
		world.PreTick();
		world.Tick(1.0f / 60.0f);
	}

	for (auto _ : state)
	{
		// Refilling is not timed, and it makes each measured step begin with at least kDebris live
		// pieces, however many died in the step before.
		state.PauseTiming();
		TopUpDebris(*pPhysics);
		state.ResumeTiming();
		pPhysics->FixedTick(timer);
		benchmark::ClobberMemory();
	}
	state.counters["bodies"] = static_cast<double>(pPhysics->m_Bodies.size());
	state.counters["colliders"] = static_cast<double>(pPhysics->m_Colliders.size());
	state.counters["debris"] = static_cast<double>(pPhysics->m_uiParticleCount);
	world.Unload();
}
} // namespace

BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);
