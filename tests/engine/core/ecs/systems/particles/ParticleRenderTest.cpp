// Particles through the Direct3D 12 render context on lavapipe: the shared "Particle Mapper" across the world
// stack, and particles read back from a rendered frame.
#include "ParticleTestWorld.h"

#include "core/Platform.h"
#include "core/ecs/WorldManager.h"
#include "core/ecs/systems/particles/BoxEmitter.h"
#include "core/ecs/systems/physics/DebrisParticle.h"
#include "core/platform/rendering/dx12/objects/DXMapper.h"
#include "d3d12/RenderFixture.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <thread>

using namespace tes::test;
using namespace rendertest;

namespace
{
// Joins a real render context with a test application, so that worlds pushed on its stack resize
// and fill the context's particle mapper. The platform merely borrows the context, which the base
// fixture releases.
class ParticleRenderTest : public RenderTest
{
protected:
	void SetUp() override
	{
		StartContext();
		m_pApp = std::make_unique<TestApplication>();
		m_pApp->GetPlatform().m_pRenderContext = m_pContext.get();
	}

	void TearDown() override
	{
		// Worlds go first, while the platform still has its context. The borrowed pointer is then
		// cleared before the application goes, and the base class takes down the context last.
		m_pApp->GetWorldManager().Clear();
		m_pApp->GetPlatform().m_pRenderContext = nullptr;
		m_pApp.reset();
		RenderTest::TearDown();
	}

	// A world over a 16-cell grid whose physics system holds uiMaxParticles, not yet on the stack.
	World* MakeWorld(uint32_t uiMaxParticles)
	{
		// Returned as a raw pointer: once pushed, the world is left to the world manager, which
		// TearDown clears. A world that is never pushed has to be taken apart by the test.
		World* pWorld = new World(m_pApp.get());
		pWorld->m_pPhysicsSystem = new PhysicsSystem(pWorld, glm::vec3(16), 1, uiMaxParticles, glm::uvec3(16));
		pWorld->PreLoad();
		return pWorld;
	}
	void Push(World* pWorld)
	{
		// The push is followed by the swap so that the new world is current, and the mapper has
		// its size, when the caller looks.
		m_pApp->GetWorldManager().PushWorld(pWorld);
		m_pApp->GetWorldManager().SwapWorlds();
	}
	void Pop()
	{
		m_pApp->GetWorldManager().PopWorld();
		m_pApp->GetWorldManager().SwapWorlds();
	}

	// A started system with one point emitter at a position, emitting uiCount motionless particles of a colour.
	ParticleSystem* Emitting(World* pWorld, glm::vec3 position, VColor colour, uint32_t uiCount, uint32_t uiMax = 5000)
	{
		Entity* pEntity = new Entity(pWorld);
		pEntity->GetTransform()->SetPosition(position, false);
		ParticleSystem* pSystem = pEntity->AddComponent<ParticleSystem>();
		// Without the default setup the system has just the emitter given here, so no module moves
		// or recolours the particles.
		pSystem->m_bSkipDefaultSetup = true;
		pSystem->m_uiMaxParticles = uiMax;
		// With a rate of zero, particles come from the explicit Emit below and the tests can count
		// on exact numbers.
		pSystem->m_uiEmissionRate = 0;
		pSystem->m_fParticleStartSpeed = 0.0f;
		pSystem->m_ParticleStartColor = colour;
		BoxEmitter* pPoint = new BoxEmitter(pSystem);
		// A box without extent collapses to a point, so each particle starts exactly at the
		// entity's position.
		pPoint->m_vHalfSize = glm::vec3(0.0f);
		pSystem->SetEmitter(pPoint);
		pWorld->AddEntity(pEntity);
		// PreTick registers the new component and Tick starts it; Emit has to come after both.
		pWorld->PreTick();
		pWorld->Tick(1.0f / 60.0f);
		pSystem->Emit(uiCount);
		return pSystem;
	}

	uint32_t MapperCount() const { return m_pContext->m_pParticleMapper->GetElementCount(); }
	// The address is asked for on each call instead of being kept, because Push and Pop resize the
	// mapper between uses.
	const GPUParticle* Records() const { return reinterpret_cast<const GPUParticle*>(m_pContext->m_pParticleMapper->GetCpuAddress(0)); }

	// A camera at eye looking at target, 60 degrees vertical, grid origin at the world origin.
	void LookAt(const glm::vec3& eye, const glm::vec3& target)
	{
		CameraData& camera = m_pContext->m_CameraData;
		const float fFov = glm::radians(60.0f);
		// The aspect ratio is 1 because the targets are square, 64 x 64 pixels.
		camera.m_Projection = glm::perspectiveLH_NO(fFov, 1.0f, 0.1f, 10000.0f);
		camera.m_View = glm::lookAtLH(eye, target, glm::vec3(0, 1, 0));
		camera.m_ViewProjection = camera.m_Projection * camera.m_View;
		camera.m_Orientation = glm::inverse(camera.m_View);
		// 1 / tan(30 degrees), about 1.732, has to agree with the projection's field of view, or
		// particles would be drawn at another scale than Pixel computes.
		camera.m_fInvTanHalfFov = 1.0f / std::tan(fFov / 2.0f);
		camera.m_fAspectRatio = 1.0f;
		camera.m_vPosition = glm::vec4(eye, 1.0f);
		camera.m_vGridOrigin = glm::vec4(0, 0, 0, 1);
	}
	// Pixel (top-left origin) of a world point on the 64 x 64 targets.
	glm::ivec2 Pixel(const glm::vec3& point) const
	{
		// Dividing by w needs a point in front of the camera. Rows count downwards while clip
		// space y points up, hence the minus for y. With the camera of the pixel test, (6, 6, 8)
		// is 2 left and 20 ahead: x = -2 * 1.732 / 20 = -0.173, which is column 26.
		const glm::vec4 clip = m_pContext->m_CameraData.m_ViewProjection * glm::vec4(point, 1.0f);
		const glm::vec2 ndc = glm::vec2(clip) / clip.w;
		return glm::ivec2(int((ndc.x * 0.5f + 0.5f) * 64.0f), int((0.5f - ndc.y * 0.5f) * 64.0f));
	}

	std::unique_ptr<TestApplication> m_pApp;
	FakeGameTimer m_Timer;
};
}

TEST_F(ParticleRenderTest, PushedAndResumedWorldsNeverWritePastTheSharedMapper)
{
	World* pBelow = MakeWorld(1000);
	EXPECT_EQ(MapperCount(), 0u) << "building a world leaves the mapper alone";
	Push(pBelow);
	ASSERT_EQ(MapperCount(), 1000u);
	// 1499 particles fit the system's own limit of 1500 but not the world's 1000, so the cut has
	// to happen when records are written.
	Emitting(pBelow, glm::vec3(8), VColor{255, 0, 0, 255}, 1499, 1500);
	pBelow->m_pPhysicsSystem->FixedTick(m_Timer);
	EXPECT_EQ(pBelow->m_pPhysicsSystem->m_uiParticleCount, 1000u) << "cut to the world's own capacity";
	EXPECT_EQ(m_pContext->GetParticleCount(), 1000u);

	// A world opened on a worker is built there; nothing of the render context is touched until it is pushed.
	World* pLoaded = nullptr;
	std::thread worker([&] { pLoaded = MakeWorld(50); });
	worker.join();
	EXPECT_EQ(MapperCount(), 1000u);
	// This world never reaches the world manager, so nothing in TearDown would free it. Its
	// systems are deleted here and the pointers to them dropped before the world itself goes.
	for (ComponentSystem* pSystem : pLoaded->m_Systems)
		delete pSystem;
	pLoaded->m_Systems.clear();
	delete pLoaded->m_pRenderSystem;
	pLoaded->m_pRenderSystem = nullptr;
	delete pLoaded;

	World* pTop = MakeWorld(100);
	EXPECT_EQ(MapperCount(), 1000u);
	Push(pTop);
	ASSERT_EQ(MapperCount(), 100u);
	EXPECT_EQ(m_pContext->GetParticleCount(), 0u) << "the resized records are empty";
	// Even if the world below stepped now, it would stay inside the smaller mapper.
	pBelow->m_pPhysicsSystem->FixedTick(m_Timer);
	// The world below has room for 1000 and far more live particles, yet writes 100: the mapper's
	// current size limits it as well as its own capacity.
	EXPECT_EQ(pBelow->m_pPhysicsSystem->m_uiParticleCount, 100u);

	ParticleSystem* pTopSystem = Emitting(pTop, glm::vec3(3, 4, 5), VColor{1, 2, 3, 4}, 60);
	pTop->m_pPhysicsSystem->FixedTick(m_Timer);
	ASSERT_EQ(pTop->m_pPhysicsSystem->m_uiParticleCount, 60u);
	EXPECT_EQ(m_pContext->GetParticleCount(), 60u);
	for (uint32_t i = 0; i < 60; ++i)
	{
		ASSERT_EQ(Records()[i].m_vPosition, pTopSystem->m_Data.m_pPositions[i]);
		ASSERT_EQ(Records()[i].m_uiColour, (VColor{1, 2, 3, 4}.Pack()));
	}

	Pop();
	ASSERT_EQ(MapperCount(), 1000u) << "the resumed world gets its size back";
	pBelow->m_pPhysicsSystem->FixedTick(m_Timer);
	EXPECT_EQ(pBelow->m_pPhysicsSystem->m_uiParticleCount, 1000u);
	// The last record is checked because it lies past the 100 that the upper world's mapper had.
	EXPECT_EQ(Records()[999].m_uiColour, (VColor{255, 0, 0, 255}.Pack()));
}

TEST_F(ParticleRenderTest, ParticlesAndDebrisAppearAtTheirProjectedPixels)
{
	m_Settings.m_bShadowsEnabled = false;
	World* pWorld = MakeWorld(1000);
	Push(pWorld);
	// Sizes the voxel data to the world's 16-cell grid, which stays empty so that no voxel can
	// hide a particle.
	m_pContext->ResizeVoxelData(glm::uvec3(16));
	const glm::vec3 green(6.0f, 6.0f, 8.0f);
	const glm::vec3 blue(10.0f, 9.0f, 8.0f);
	Emitting(pWorld, green, VColor{0, 255, 0, 255}, 1);
	Emitting(pWorld, blue, VColor{0, 0, 255, 255}, 1);
	DebrisParticle* pDebris = pWorld->m_pPhysicsSystem->m_DebrisPool.Allocate();
	pDebris->m_vPosition = glm::vec3(8.5f, 3.5f, 8.5f);
	// Debris keeps its cell beside its position, and both are set to agree before the first step:
	// (8.5, 3.5, 8.5) lies in cell (8, 3, 8).
	pDebris->m_vGridPosition = glm::floor(pDebris->m_vPosition);
	pDebris->m_uiColor = 0xff0000ffu;
	// Cleared right before the step, so the flag seen afterwards must come from writing the
	// records.
	m_pContext->ClearVoxelDataDirty();
	pWorld->m_pPhysicsSystem->FixedTick(m_Timer);
	EXPECT_TRUE(m_pContext->IsVoxelDataDirty()) << "written records mark the voxel data dirty";
	ASSERT_EQ(pWorld->m_pPhysicsSystem->m_uiParticleCount, 3u);
	EXPECT_EQ(Records()[0].m_vPosition, green) << "systems first, in registration order";
	EXPECT_EQ(Records()[1].m_vPosition, blue);
	EXPECT_EQ(Records()[2].m_vPosition, pDebris->m_vPosition) << "then debris, where this step moved it";

	// Looks straight along +z at the middle of the grid from 20 units away, so world x and y map
	// directly to columns and rows.
	LookAt(glm::vec3(8.0f, 6.0f, -12.0f), glm::vec3(8.0f, 6.0f, 8.0f));
	// The voxel pass draws only inside boxes: one over the whole (empty) grid, as the ground box would be.
	AABBData box;
	box.m_vCenter = glm::vec3(8.0f);
	box.m_vHalfSize = glm::vec3(9.0f);
	box.m_uiModelSlot = 0;
	m_pContext->SubmitAABB(box);
	PresentAndWait();
	const std::vector<uint8_t> colour = Read(m_pContext->GetPass("Particles")->GetView(0));
	const std::vector<uint8_t> voxels = Read(m_pContext->GetPass("Voxel")->GetView(0));
	struct Expected
	{
		glm::vec3 position;
		uint32_t uiColour;
	};
	// Colours are packed with red in the lowest byte, so opaque blue is 0xffff0000 and the debris
	// colour 0xff0000ff is red.
	for (const Expected& e : {Expected{green, 0xff00ff00u}, Expected{blue, 0xffff0000u}, Expected{pDebris->m_vPosition, 0xff0000ffu}})
	{
		const glm::ivec2 pixel = Pixel(e.position);
		ASSERT_TRUE(pixel.x >= 0 && pixel.x < 64 && pixel.y >= 0 && pixel.y < 64);
		EXPECT_EQ(Texel(colour, 64, pixel.x, pixel.y), e.uiColour) << pixel.x << ", " << pixel.y;
		EXPECT_EQ(Texel(voxels, 64, pixel.x, pixel.y), e.uiColour) << "composited into the voxel image";
	}
	EXPECT_EQ(Texel(colour, 64, 1, 1), 0u) << "nothing where no particle is";
}

using ParticleRenderDeathTest = ParticleRenderTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is what the alias
// is for.
TEST_F(ParticleRenderDeathTest, ResizingTheMapperOffTheMainThreadIsAProgrammingError)
{
	// The statement runs in a child process, so the abort on the worker thread ends that process
	// and leaves this one's context usable for the call below.
	EXPECT_DEATH(
		{
			std::thread worker([this] { m_pContext->ResizeParticleData(10); });
			worker.join();
		},
		"main thread only");
	EXPECT_TRUE(m_pContext->ResizeParticleData(10)) << "the main thread may";
}
