// The test dummy in a fixture world: its particle system bursts the block's voxels every five seconds.
#include "level/TestDummy.h"

#include "game/GameHarness.h"
#include "game/WorldJson.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/particles/AttractorModule.h"
#include "core/ecs/systems/particles/BasicTimerModule.h"
#include "core/ecs/systems/particles/CollisionModule.h"
#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/particles/VoxFrameEmitter.h"
#include "core/ecs/systems/render/VoxRenderer.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;
namespace json = tes::test::json;

namespace
{
template <typename T>
size_t CountModules(const ParticleSystem& system)
{
	size_t uiCount = 0;
	for (ParticleModule* pModule : system.m_Modules)
		uiCount += dynamic_cast<T*>(pModule) != nullptr;
	return uiCount;
}
} // namespace

TEST(TestDummy, BurstsItsVoxelsEveryFiveSecondsWhileTheBlockStays)
{
	GameHarness game;
	game.WriteVoxCube(TestDummy::MODEL, 15);
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(json::Entity("TestDummy", 50, "Dummy",
		{json::Component("Transform", "\"World Position\": [64.0, 30.0, 64.0]")})));
	ASSERT_NE(pWorld, nullptr);
	const int iFirstTick = game.GetFrame() - 1;
	auto* pDummy = dynamic_cast<TestDummy*>(pWorld->FindEntity(uint64_t(50)));
	ASSERT_NE(pDummy, nullptr);
	game.RunFrame(); // the particle system queued at Initialize starts
	auto* pSystem = pDummy->GetComponent<ParticleSystem>();
	ASSERT_NE(pSystem, nullptr);
	ASSERT_TRUE(pSystem->m_bStarted);
	// Its own start came after the dummy's set-up and kept it: the block's voxels, not the default boxes.
	auto* pEmitter = dynamic_cast<VoxFrameEmitter*>(pSystem->m_pEmitter);
	ASSERT_NE(pEmitter, nullptr);
	EXPECT_EQ(pEmitter->m_pRenderer, pDummy->GetComponent<VoxRenderer>());
	EXPECT_EQ(pEmitter->m_fSpread, 0.0f);
	EXPECT_EQ(CountModules<CollisionModule>(*pSystem), 1u);
	EXPECT_EQ(CountModules<AttractorModule>(*pSystem), 1u);
	EXPECT_EQ(CountModules<BasicTimerModule>(*pSystem), 1u);

	// The rate emission trickles; the burst is the jump by the block's volume (capped at MaxParticles - 1).
	pSystem->m_uiEmissionRate = 0;
	ASSERT_TRUE(game.RunUntil([&] { return pSystem->m_Data.m_uiAliveCount > 0; }, 400));
	const int iBurst = game.GetFrame() - iFirstTick;
	EXPECT_GE(iBurst, 300) << "more than five seconds after the first tick";
	EXPECT_LE(iBurst, 303);
	EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, std::min(3375u, pSystem->m_uiMaxParticles - 1));
	EXPECT_TRUE(pDummy->GetComponent<VoxRenderer>()->IsEnabled()) << "the block stays";
	EXPECT_LT(pDummy->m_fEmitTimer, 0.1f) << "the time beyond five seconds is dropped";
}
