// Particle systems inside the physics step: motion against the voxel grid, the shared record count, and the
// voxel-frame emitter over a baked model.
#include "ParticleTestWorld.h"

#include "core/ecs/systems/particles/AttractorModule.h"
#include "core/ecs/systems/particles/BasicTimerModule.h"
#include "core/ecs/systems/particles/BoxEmitter.h"
#include "core/ecs/systems/particles/CollisionModule.h"
#include "core/ecs/systems/particles/VoxFrameEmitter.h"
#include "core/ecs/systems/physics/DebrisParticle.h"
#include "core/ecs/systems/render/VoxRenderer.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

using namespace tes::test;

namespace
{
// A system that emits only on demand, from one point, with the particle-corpse modules: collision, gravity, timer.
ParticleSystem* AddCorpseSystem(PhysicsTestWorld& w, glm::vec3 position, float fLifeTime)
{
	// The order of the modules matters: collision turns the velocity round first and gravity is
	// added after it, which is the sum the bounce test expects. With a rate and start speed of
	// zero, particles appear on Emit and begin at rest.
	ParticleSystem* pSystem = AddParticleSystem(w, position, true);
	pSystem->m_uiEmissionRate = 0;
	pSystem->m_fParticleStartSpeed = 0.0f;
	pSystem->m_fParticleLifeTime = fLifeTime;
	BoxEmitter* pPoint = new BoxEmitter(pSystem);
	pPoint->m_vHalfSize = glm::vec3(0.0f);
	pSystem->SetEmitter(pPoint);
	pSystem->AddModule(new CollisionModule(pSystem));
	pSystem->AddModule(new AttractorModule(pSystem, g_vParticleGravity));
	pSystem->AddModule(new BasicTimerModule(pSystem));
	return pSystem;
}
}

TEST(ParticleStepTest, AParticleFallsBouncesOffTheVoxelsAndDiesAtItsLifeTime)
{
	PhysicsTestWorld w(glm::uvec3(32));
	// Fills layers 0 to 3, so the floor's surface is at y = 4 and the particle starts 8.5 above
	// it.
	w.Fill(glm::uvec3(0), glm::uvec3(32, 4, 32));
	ParticleSystem* pSystem = AddCorpseSystem(w, glm::vec3(16.5f, 12.5f, 16.5f), 2.0f);
	StartEntities(w);
	pSystem->Emit(1);
	ASSERT_EQ(pSystem->m_Data.m_uiAliveCount, 1u);
	const float fDt = static_cast<float>(w.m_Timer.GetElapsedSeconds());

	int iFrames = 0;
	bool bBounced = false;
	float fLowest = 100.0f;
	// The frame limit ends the loop if the particle never dies; the check on iFrames below then
	// fails.
	while (pSystem->m_Data.m_uiAliveCount > 0 && iFrames < 200)
	{
		// Read before the step, because the bounce is recognised by comparing the velocities on
		// both sides of one frame.
		const float fBefore = pSystem->m_Data.m_pVelocities[0].y;
		w.Frame();
		++iFrames;
		// Once the particle has died, slot 0 holds no live data and must not be read.
		if (pSystem->m_Data.m_uiAliveCount == 0)
			break;
		ASSERT_TRUE(AllFinite(pSystem->m_Data)) << "frame " << iFrames;
		ASSERT_EQ(w.m_pPhysics->m_uiParticleCount, 1u);
		const glm::vec3 position = pSystem->m_Data.m_pPositions[0];
		const glm::vec3 velocity = pSystem->m_Data.m_pVelocities[0];
		EXPECT_EQ(position.x, 16.5f);
		EXPECT_EQ(velocity.x, 0.0f) << "a straight-down hit has no tangent to halve";
		if (!bBounced)
			fLowest = std::min(fLowest, position.y);
		// A change from falling to rising within one frame is the bounce. A fall at -10 comes out
		// as 5 plus one step of gravity.
		if (!bBounced && fBefore < 0.0f && velocity.y > 0.0f)
		{
			bBounced = true;
			// Reversed at half speed, then this step's gravity; the step then moves it back up.
			EXPECT_NEAR(velocity.y, -0.5f * fBefore + g_vParticleGravity.y * fDt, 1e-3f);
		}
	}
	EXPECT_TRUE(bBounced);
	// The hit is noticed after the particle has entered a solid cell, so the lowest point lies
	// inside the layer from 3 to 4 and not on its surface.
	EXPECT_GT(fLowest, 3.0f) << "the first bounce comes in the top solid layer";
	EXPECT_LT(fLowest, 4.0f);
	// Two seconds of 60 steps (one more when the timer's whole ticks fall short of 1/60 s).
	EXPECT_GE(iFrames, 120);
	EXPECT_LE(iFrames, 121);
	EXPECT_EQ(w.m_pPhysics->m_uiParticleCount, 0u);
}

TEST(ParticleStepTest, NothingTurnsIntoNaNOrRunsOutOfRange)
{
	PhysicsTestWorld w(glm::uvec3(16));
	w.Fill(glm::uvec3(0), glm::uvec3(16, 2, 16));
	// Stepped before it starts: registered at PreTick, started only by the next Tick.
	ParticleSystem* pEarly = AddParticleSystem(w, glm::vec3(8));
	// A capacity of zero must hold against both the emission rate and the explicit Emit.
	ParticleSystem* pEmpty = AddParticleSystem(w, glm::vec3(8), false, 0);
	pEmpty->m_uiEmissionRate = 1000;
	ParticleSystem* pFalling = AddCorpseSystem(w, glm::vec3(8.5f, 6.5f, 8.5f), 10.0f);
	w.m_pWorld->PreTick();
	// Steps the physics with systems that are registered but not started: they must neither emit
	// nor add records.
	w.m_pPhysics->FixedTick(w.m_Timer);
	EXPECT_EQ(pEarly->m_Data.m_uiAliveCount, 0u);
	EXPECT_EQ(w.m_pPhysics->m_uiParticleCount, 0u);

	w.m_pWorld->Tick(1.0f / 60.0f);
	pFalling->Emit(50);
	pEmpty->Emit(50);
	// A head-on hit along x and z as well as straight down.
	pFalling->m_Data.m_pVelocities[1] = glm::vec3(-30, 0, 0);
	// Particles 1 and 2 exist because 50 were just emitted from rest.
	pFalling->m_Data.m_pVelocities[2] = glm::vec3(0, -5, 40);
	// 120 frames are about two seconds, well inside the falling system's ten-second life time, so
	// its particles are still there to be checked.
	w.Frames(120);
	EXPECT_EQ(pEmpty->m_Data.m_uiAliveCount, 0u);
	EXPECT_GT(pEarly->m_Data.m_uiAliveCount, 0u) << "emits once started";
	EXPECT_TRUE(AllFinite(pEarly->m_Data));
	EXPECT_TRUE(AllFinite(pFalling->m_Data));
	// Held at y = 1 before each step moves them, so never more than one step below it.
	for (uint32_t i = 0; i < pFalling->m_Data.m_uiAliveCount; ++i)
		EXPECT_GT(pFalling->m_Data.m_pPositions[i].y, 0.5f);
}

TEST(ParticleStepTest, RecordsCountSystemsFirstThenDebrisUpToTheCapacity)
{
	// The second argument limits the world to 10 particle records, fewer than the 12 that the
	// systems and debris ask for.
	PhysicsTestWorld w(glm::uvec3(16), 10);
	ParticleSystem* pA = AddCorpseSystem(w, glm::vec3(8, 10, 8), 10.0f);
	ParticleSystem* pB = AddCorpseSystem(w, glm::vec3(4, 10, 4), 10.0f);
	StartEntities(w);
	pA->Emit(3);
	pB->Emit(4);
	for (int i = 0; i < 5; ++i)
	{
		DebrisParticle* pDebris = w.m_pPhysics->m_DebrisPool.Allocate();
		// Spread along x from 2.5 to 6.5, so each piece has a cell of its own in the empty grid.
		pDebris->m_vPosition = glm::vec3(2.5f + i, 12.5f, 2.5f);
		pDebris->m_vGridPosition = glm::floor(pDebris->m_vPosition);
	}
	w.m_pPhysics->FixedTick(w.m_Timer);
	EXPECT_EQ(w.m_pPhysics->m_uiParticleCount, 10u) << "7 system particles, then 3 of the 5 debris";
	EXPECT_EQ(w.m_pPhysics->m_DebrisPool.GetLiveCount(), 5u) << "debris past the buffer waits for the next step";

	pB->SetEnabled(false);
	w.m_pPhysics->FixedTick(w.m_Timer);
	// The 3 particles of the first system leave room for the 5 debris pieces, the two that had no
	// record before included.
	EXPECT_EQ(w.m_pPhysics->m_uiParticleCount, 8u) << "a disabled system takes no part";
}

TEST(ParticleStepTest, AVoxelFrameEmitterPlacesOneParticlePerBakedCellInItsColour)
{
	PhysicsTestWorld w(glm::uvec3(16));
	ArrayRenderGrid renderGrid(glm::uvec3(16));
	w.m_pPhysics->SetRenderGrid(&renderGrid);
	// A nonzero origin shows that baked cells are turned into world positions: cell (1, 2, 3)
	// becomes (33, 2, 67).
	w.m_pPhysics->m_VoxelGrid.m_vOrigin = glm::vec3(32, 0, 64);
	renderGrid.SetCell(1, 2, 3, 0xff0000ffu);
	renderGrid.SetCell(4, 5, 6, 0xff00ff00u);
	ParticleSystem* pSystem = AddParticleSystem(w, glm::vec3(8), true, 100);
	VoxRenderer renderer(pSystem->GetOwner());
	// The middle entry is no cell of the grid. It still uses up a particle, which is parked, so
	// particle i keeps matching entry i.
	renderer.m_BakeState.m_pCells = new uint32_t[3]{renderGrid.Index(1, 2, 3), 0xFFFFFFFFu, renderGrid.Index(4, 5, 6)};
	renderer.m_BakeState.m_uiCellCount = 3;
	VoxFrameEmitter* pEmitter = new VoxFrameEmitter(pSystem);
	pSystem->SetEmitter(pEmitter);
	StartEntities(w);

	pSystem->Emit(5);
	EXPECT_EQ(pSystem->m_Data.m_uiAliveCount, 0u) << "no renderer: nothing";
	pEmitter->m_pRenderer = &renderer;
	pSystem->Emit(5);
	const ParticleData& data = pSystem->m_Data;
	ASSERT_EQ(data.m_uiAliveCount, 5u);
	// Particles without a usable cell are parked far outside the grid with colour 0. That covers
	// the middle entry and, with 5 particles for 3 entries, the last two.
	const glm::vec3 parked(-1000000.0f);
	const glm::vec3 positions[] = {glm::vec3(33, 2, 67), parked, glm::vec3(36, 5, 70), parked, parked};
	const uint32_t colours[] = {0xff0000ffu, 0, 0xff00ff00u, 0, 0};
	for (uint32_t i = 0; i < 5; ++i)
	{
		EXPECT_EQ(data.m_pPositions[i], positions[i]) << i;
		// The last cell must start equal to the position, or the first step would see a jump from
		// an older place.
		EXPECT_EQ(data.m_pLastCells[i], positions[i]) << i;
		EXPECT_EQ(data.m_pColors[i], colours[i]) << i;
		EXPECT_EQ(data.m_pLifeTimes[i], 5.0f);
		EXPECT_EQ(data.m_pVelocities[i], glm::vec3(0.0f)) << "zero forces give zero velocities, not NaN";
	}

	// Fewer particles than cells: only the first cells are used.
	pSystem->m_Data.m_uiAliveCount = 0;
	pSystem->Emit(1);
	EXPECT_EQ(data.m_uiAliveCount, 1u);
	EXPECT_EQ(data.m_pPositions[0], positions[0]);
	// The render grid is a local declared after w and is destroyed before it, so the physics
	// system has to let go of the pointer here.
	w.m_pPhysics->SetRenderGrid(nullptr);
}

TEST(ParticleStepTest, AVoxelFrameBurstFliesWithinItsConeAroundTheHeading)
{
	PhysicsTestWorld w(glm::uvec3(16));
	ParticleSystem* pSystem = AddParticleSystem(w, glm::vec3(8), true, 1000);
	pSystem->m_fParticleStartSpeed = 3.0f;
	VoxRenderer renderer(pSystem->GetOwner());
	// One entry that is no cell parks the particles, which is enough because this test looks at
	// velocities alone.
	renderer.m_BakeState.m_pCells = new uint32_t[1]{0xFFFFFFFFu};
	renderer.m_BakeState.m_uiCellCount = 1;
	VoxFrameEmitter* pEmitter = new VoxFrameEmitter(pSystem);
	pEmitter->m_pRenderer = &renderer;
	// Equal forces make the velocity exactly (unit force + d) * |force| * speed, so d can be read back.
	pEmitter->m_vForceA = pEmitter->m_vForceB = glm::vec3(0, 0, 2);
	pEmitter->m_vDirection = glm::vec3(1, 0, 0);
	pSystem->SetEmitter(pEmitter);
	StartEntities(w);

	struct Case
	{
		float fSpread;
		float fMinCos;
	};
	// The lowest cosine allowed for each spread: 0 keeps d on the heading, 45 degrees gives
	// 0.7071, and 180 degrees gives -1, which allows any direction.
	for (const Case c : {Case{0.0f, 0.99999f}, Case{glm::quarter_pi<float>(), 0.7071f}, Case{glm::pi<float>(), -1.0f}})
	{
		pEmitter->m_fSpread = c.fSpread;
		pSystem->m_Data.m_uiAliveCount = 0;
		pSystem->Emit(500);
		ASSERT_EQ(pSystem->m_Data.m_uiAliveCount, 500u);
		for (uint32_t i = 0; i < 500; ++i)
		{
			// Undoes that formula with |force| = 2 and speed = 3: dividing by 6 and taking away
			// the unit force (0, 0, 1) leaves d.
			const glm::vec3 d = pSystem->m_Data.m_pVelocities[i] / (2.0f * 3.0f) - glm::vec3(0, 0, 1);
			ASSERT_NEAR(glm::length(d), 1.0f, 1e-4f) << "spread " << c.fSpread;
			ASSERT_GE(d.y, -1e-5f) << "never downwards";
			// The heading is +x and d has length 1, so d.x is the cosine of the angle between
			// them.
			ASSERT_GE(d.x, c.fMinCos - 1e-4f) << "spread " << c.fSpread;
		}
	}
}
