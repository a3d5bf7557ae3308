// The voxel-frame emitter over a model really baked into the render grid: one particle per visible voxel, in the
// colour the bake wrote.
#include "../render/VoxRendererTestWorld.h"

#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/particles/VoxFrameEmitter.h"
#include "core/ecs/systems/physics/RenderGridLink.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace voxtest;

namespace
{
// Physics reads the render grid through this link; here it is the world's plain CPU grid.
class GridLink : public RenderGridLink
{
public:
	explicit GridLink(VoxWorld& w) : m_World(w) {}
	uint32_t GetCell(uint32_t x, uint32_t y, uint32_t z) const override { return m_World.At(x, y, z); }
	void SetCell(uint32_t x, uint32_t y, uint32_t z, uint32_t uiValue) override { m_World.At(x, y, z) = uiValue; }
	void MarkDirty() override {}
	VoxWorld& m_World;
};
}

TEST(ParticleVoxFrameTest, ABakedModelBurstsIntoOneParticlePerVisibleVoxelInItsColours)
{
	VoxWorld w;
	GridLink link(w);
	w.m_pPhysics->SetRenderGrid(&link);
	// An L of three voxels in three colours, with a hole where the fourth would be.
	const uint32_t kRed = 0xff0000ffu, kGreen = 0xff00ff00u, kBlue = 0xffff0000u;
	VoxModel* pModel = w.MakeModel({{glm::vec3(2, 2, 1), {{0, 0, 0, kRed}, {1, 0, 0, kGreen}, {0, 1, 0, kBlue}}}});
	VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(8.0f, 4.0f, 8.0f), &pModel->m_Frames[0]);
	w.Frame(); // the world's render system takes the renderer (and starts it unbaked) first
	ASSERT_NE(w.m_pBaker->Bake(pRenderer), nullptr);
	ASSERT_EQ(pRenderer->m_BakeState.m_uiCellCount, 3u);

	Entity* pEntity = pRenderer->GetOwner();
	ParticleSystem* pSystem = pEntity->AddComponent<ParticleSystem>();
	pSystem->m_bSkipDefaultSetup = true;
	VoxFrameEmitter* pEmitter = new VoxFrameEmitter(pSystem);
	pEmitter->m_pRenderer = pRenderer;
	pEmitter->m_vForceA = glm::vec3(-1, 2, -1);
	pEmitter->m_vForceB = glm::vec3(1, 4, 1);
	pEmitter->m_vDirection = glm::vec3(0, 0, 1);
	pEmitter->m_fSpread = glm::radians(45.0f);
	pSystem->SetEmitter(pEmitter);
	w.Frame();

	// The game asks for the model's box volume; the extra particles stay parked.
	pSystem->Emit(4);
	const ParticleData& data = pSystem->m_Data;
	ASSERT_EQ(data.m_uiAliveCount, 4u);
	std::set<std::tuple<int, int, int, uint32_t>> placed;
	for (uint32_t i = 0; i < 3; ++i)
	{
		const glm::vec3 p = data.m_pPositions[i];
		const uint32_t uiCell = w.At(uint32_t(p.x), uint32_t(p.y), uint32_t(p.z));
		EXPECT_NE(uiCell, 0u) << "each particle sits on a baked cell";
		EXPECT_EQ(data.m_pColors[i], uiCell) << "in the value the bake wrote";
		EXPECT_TRUE(std::isfinite(data.m_pVelocities[i].x) && std::isfinite(data.m_pVelocities[i].y));
		placed.insert({int(p.x), int(p.y), int(p.z), data.m_pColors[i] & 0x00ffffffu});
	}
	EXPECT_EQ(placed.size(), 3u) << "one particle per voxel, none twice";
	std::set<uint32_t> colours;
	for (const auto& entry : placed)
		colours.insert(std::get<3>(entry));
	EXPECT_EQ(colours, (std::set<uint32_t>{kRed & 0xffffffu, kGreen & 0xffffffu, kBlue & 0xffffffu}));
	EXPECT_EQ(data.m_pPositions[3], glm::vec3(VoxFrameEmitter::kParked));
	EXPECT_EQ(data.m_pColors[3], 0u);
	w.m_pPhysics->SetRenderGrid(nullptr);
}
