// The particle system on its own: emission, rate, looping, the default setup and the timer module.
#include "ParticleTestWorld.h"

#include "core/ecs/systems/particles/BasicTimerModule.h"
#include "core/ecs/systems/particles/BoxEmitter.h"

#include <gtest/gtest.h>

#include <rttr/type>

using namespace tes::test;

// The emitter and the timer module are read only after StartEntities, since the default setup is
// part of starting the system. Colour and speed are set before that.
TEST(ParticleSystemTest, DefaultSetupIsABoxAroundTheEntityAndATimer)
{
	PhysicsTestWorld w;
	ParticleSystem* pSystem = AddParticleSystem(w, glm::vec3(8, 8, 8));
	pSystem->m_ParticleStartColor = VColor{10, 20, 30, 255};
	pSystem->m_fParticleStartSpeed = 0.0f;
	StartEntities(w);
	// 5000 is AddParticleSystem's default argument, carried from m_uiMaxParticles into the
	// allocated arrays.
	ASSERT_EQ(pSystem->m_Data.m_uiMaxCount, 5000u);
	BoxEmitter* pBox = dynamic_cast<BoxEmitter*>(pSystem->m_pEmitter);
	ASSERT_NE(pBox, nullptr);
	EXPECT_EQ(pBox->m_vHalfSize, glm::vec3(5.0f));
	ASSERT_EQ(pSystem->m_Modules.size(), 1u);
	EXPECT_NE(dynamic_cast<BasicTimerModule*>(pSystem->m_Modules[0]), nullptr);

	// The setter takes full extents while the emitter stores half of them, so (4, 2, 6) becomes
	// (2, 1, 3) and the getter doubles it back.
	pSystem->SetBoxEmitterSize(glm::vec3(4, 2, 6));
	EXPECT_EQ(pBox->m_vHalfSize, glm::vec3(2, 1, 3));
	EXPECT_EQ(pSystem->GetBoxEmitterSize(), glm::vec3(4, 2, 6));

	pSystem->Emit(200);
	const ParticleData& data = pSystem->m_Data;
	ASSERT_EQ(data.m_uiAliveCount, 200u);
	for (uint32_t i = 0; i < data.m_uiAliveCount; ++i)
	{
		// The distance from the entity at (8, 8, 8) is compared with the half size, so x may lie
		// in 6..10, y in 7..9 and z in 5..11.
		const glm::vec3 offset = glm::abs(data.m_pPositions[i] - glm::vec3(8));
		ASSERT_TRUE(offset.x <= 2.0f && offset.y <= 1.0f && offset.z <= 3.0f) << i;
		ASSERT_EQ(data.m_pLastCells[i], data.m_pPositions[i]);
		ASSERT_EQ(data.m_pColors[i], (VColor{10, 20, 30, 255}.Pack()));
		// Exact equality holds because no Simulate call has aged the particles since the burst.
		ASSERT_EQ(data.m_pLifeTimes[i], 5.0f);
		ASSERT_EQ(data.m_pAlive[i], 1);
	}
}

TEST(ParticleSystemTest, ABurstEmitsItsCountUpToOneBelowTheMaximum)
{
	struct Case
	{
		uint32_t uiMax;
		uint32_t uiFirstBurst;
		uint32_t uiSecondBurst;
		uint32_t uiAlive;
	};
	// The limit is the maximum less one, so 4000 + 4000 stops at 4999 and a maximum of 1 leaves no
	// room. A maximum of 0 must not wrap when one is subtracted. In the last case a 32-bit sum of
	// 4999 and 0xFFFFFFFF would wrap to 4998 and look as if it fitted.
	const Case cases[] = {
		{5000, 100, 0, 100}, {5000, 100, 250, 350}, {5000, 10000, 0, 4999}, {5000, 4000, 4000, 4999},
		{1, 5, 5, 0}, {0, 5, 5, 0}, {5000, 0xFFFFFFFFu, 0xFFFFFFFFu, 4999},
	};
	for (const Case& c : cases)
	{
		PhysicsTestWorld w;
		ParticleSystem* pSystem = AddParticleSystem(w, glm::vec3(8), false, c.uiMax);
		StartEntities(w);
		pSystem->Emit(c.uiFirstBurst);
		pSystem->Emit(c.uiSecondBurst);
		EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, c.uiAlive) << "max " << c.uiMax << ", bursts " << c.uiFirstBurst << " + " << c.uiSecondBurst;
	}
}

TEST(ParticleSystemTest, TheRateEmitsWholeTenthsAndCarriesTheRest)
{
	PhysicsTestWorld w;
	ParticleSystem* pSystem = AddParticleSystem(w, glm::vec3(8));
	// The steps add up to 10.61 s, so the life must be longer than that for the alive count to
	// equal the number emitted.
	pSystem->m_fParticleLifeTime = 100.0f;
	StartEntities(w);
	// 0.25 s holds two tenths: two particles, 0.05 s carried over.
	pSystem->Simulate(0.25f);
	EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, 2u);
	// The carry also shows that StartEntities left the accumulator at zero: its 1/60 s tick would
	// otherwise raise this to about 0.067.
	EXPECT_NEAR(pSystem->m_pEmitter->m_fAccumulator, 0.05f, 1e-5f);
	pSystem->Simulate(0.04f);
	EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, 2u) << "0.09 s is short of a tenth";
	pSystem->Simulate(0.32f);
	EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, 6u) << "0.41 s: four more";
	EXPECT_NEAR(pSystem->m_pEmitter->m_fAccumulator, 0.01f, 1e-5f);

	pSystem->m_uiEmissionRate = 0;
	pSystem->Simulate(10.0f);
	EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, 6u) << "rate 0 never emits";
}

TEST(ParticleSystemTest, ASystemThatDoesNotLoopStopsEmittingAfterItsSimulationTime)
{
	PhysicsTestWorld w;
	ParticleSystem* pSystem = AddParticleSystem(w, glm::vec3(8));
	pSystem->m_bLooping = false;
	// Six seconds are simulated, more than the default life of 5, so expiry must not disturb the
	// count.
	pSystem->m_fParticleLifeTime = 100.0f;
	// Four per second: a quarter second is exact in binary, so every second emits exactly four.
	pSystem->m_uiEmissionRate = 4;
	StartEntities(w);
	for (int i = 0; i < 4; ++i)
		pSystem->Simulate(1.0f);
	EXPECT_TRUE(pSystem->m_bRunning);
	EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, 16u);
	pSystem->Simulate(1.0f);
	EXPECT_FALSE(pSystem->m_bRunning);
	EXPECT_FALSE(pSystem->m_bEmitting);
	EXPECT_EQ(pSystem->m_fElapsedTime, 0.0f);
	EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, 16u) << "the fifth second emits nothing";
	// Switching emission back on is not enough, because m_bRunning stays false and still holds the
	// system back.
	pSystem->m_bEmitting = true;
	pSystem->Simulate(1.0f);
	EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, 16u) << "stopped for good";
}

TEST(ParticleSystemTest, TheTimerRemovesExpiredParticlesAndAgesEachOnce)
{
	ParticleData data;
	data.Allocate(8);
	const float lives[] = {0.5f, 2.0f, 0.5f, 3.0f};
	for (uint32_t i = 0; i < 3; ++i)
	{
		data.m_pLifeTimes[i] = lives[i];
		// The colour serves as an identity tag, showing which particle survives after slots have
		// been rearranged.
		data.m_pColors[i] = i + 1;
		data.m_pAlive[i] = 1;
	}
	data.m_uiAliveCount = 3;
	BasicTimerModule timer(nullptr);
	// Both neighbours of the survivor expire in one step, so a particle moved into a freed slot
	// has to be examined too. The survivor goes from 2.0 to 1.0; ageing it twice would leave 0.
	timer.Update(1.0f, data);
	ASSERT_EQ(data.m_uiAliveCount, 1u);
	EXPECT_EQ(data.m_pColors[0], 2u) << "the middle particle is the one left";
	EXPECT_EQ(data.m_pLifeTimes[0], 1.0f);
	EXPECT_EQ(data.m_pAlive[0], 1);
	EXPECT_EQ(data.m_pAlive[1] + data.m_pAlive[2], 0);
}

TEST(ParticleSystemTest, IsRegisteredWithItsProperties)
{
	const rttr::type type = rttr::type::get_by_name("ParticleSystem");
	ASSERT_TRUE(type.is_valid());
	const char* names[] = {"MaxParticles", "Looping", "SimulationTime", "ParticleLifeTime", "ParticleStartSpeed",
	                       "ParticleStartColor", "EmissionRate", "BoxEmitterSize"};
	for (const char* szName : names)
		EXPECT_TRUE(type.get_property(szName).is_valid()) << szName;

	PhysicsTestWorld w;
	ParticleSystem* pSystem = AddParticleSystem(w, glm::vec3(8));
	StartEntities(w);
	ASSERT_TRUE(type.get_property("BoxEmitterSize").set_value(*pSystem, glm::vec3(2, 4, 8)));
	EXPECT_EQ(dynamic_cast<BoxEmitter*>(pSystem->m_pEmitter)->m_vHalfSize, glm::vec3(1, 2, 4)) << "through the setter";
	// The type asked for must match the one held in the rttr variant, hence unsigned int.
	EXPECT_EQ(type.get_property("MaxParticles").get_value(*pSystem).get_value<unsigned int>(), 5000u);
}

TEST(ParticleSystemDeathTest, SwappingPastTheArraysIsAProgrammingError)
{
	ParticleData data;
	data.Allocate(4);
	// Four slots have indices 0 to 3, so 4 is the first invalid one. The call runs in a child
	// process, which leaves the test itself alive.
	EXPECT_DEATH(data.Swap(1, 4), "particle index out of range");
}
