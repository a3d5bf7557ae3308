#include "VoxRendererTestWorld.h"

#include "core/Application.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <tuple>

using namespace voxtest;
using Cells = std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t>;

namespace
{
constexpr uint32_t kRed = 0x400000ffu; // alpha 0x40, so the layer byte shows in the top byte
constexpr uint32_t kBlue = 0x40ff0000u;

Cells Shifted(const Cells& cells, glm::ivec3 by)
{
	Cells out;
	for (const auto& [key, value] : cells)
		out[{uint32_t(int(std::get<0>(key)) + by.x), uint32_t(int(std::get<1>(key)) + by.y), uint32_t(int(std::get<2>(key)) + by.z)}] = value;
	return out;
}
} // namespace

class VoxelBakerTest : public ::testing::Test
{
protected:
	VoxWorld w;
};

TEST_F(VoxelBakerTest, BakeCentresTheModelOnItsPositionAndUnbakeRestoresTheGrid)
{
	VoxModel* pBox = w.MakeBox(glm::uvec3(2), kRed);
	w.At(0, 0, 0) = 0xff323232; // ground that must survive
	const std::vector<uint32_t> before = w.Snapshot();
	VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(8.7f, 4.2f, 8.0f), &pBox->m_Frames[0]);

	const uint32_t* pCells = w.m_pBaker->Bake(pRenderer);
	ASSERT_NE(pCells, nullptr);
	EXPECT_EQ(pRenderer->m_BakeState.m_uiCellCount, 8u);
	EXPECT_TRUE(w.m_Render.IsVoxelDataDirty());
	const uint32_t uiValue = (3u << 24) | kRed; // layer 2 -> 3 in the top byte, OR'd with the alpha
	for (uint32_t z = 7; z <= 8; ++z)
		for (uint32_t y = 3; y <= 4; ++y)
			for (uint32_t x = 7; x <= 8; ++x)
				EXPECT_EQ(w.At(x, y, z), uiValue) << x << "," << y << "," << z;
	EXPECT_EQ(w.Filled().size(), 9u);

	w.m_pBaker->Unbake(pRenderer);
	EXPECT_EQ(pRenderer->m_BakeState.m_pCells, nullptr);
	EXPECT_EQ(w.Snapshot(), before);
}

TEST_F(VoxelBakerTest, LayerAndColourOverrideMakeTheCellValue)
{
	VoxModel* pBox = w.MakeModel({{glm::vec3(1), {{0, 0, 0, kRed}}}});
	struct Case
	{
		uint32_t uiLayer, uiOverride, uiExpected;
	} cases[] = {
		{2, 0, (3u << 24) | kRed},
		{0, 0, (1u << 24) | kRed},
		{255, 0, kRed},                                 // (255 + 1) mod 256 = 0
		{2, 0x00123456u, (3u << 24) | kRed},            // an override without a top byte is ignored
		{2, 0x80123456u, 0x83123456u},                  // any other replaces the colour
		{1, 0xff00ff00u, 0xff00ff00u},
	};
	for (const Case& c : cases)
	{
		VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(5.0f, 3.0f, 5.0f), &pBox->m_Frames[0]); // cell (4, 2, 4)
		pRenderer->m_uiLayer = c.uiLayer;
		pRenderer->m_uiColorOverride = c.uiOverride;
		ASSERT_NE(w.m_pBaker->Bake(pRenderer), nullptr);
		EXPECT_EQ(w.At(4, 2, 4), c.uiExpected) << c.uiLayer << " " << std::hex << c.uiOverride;
		w.m_pBaker->Unbake(pRenderer);
		EXPECT_TRUE(w.Filled().empty());
	}
}

TEST_F(VoxelBakerTest, ModelsPartlyOrWhollyOutsideTheGridBakeOnlyTheirInsideCells)
{
	VoxModel* pBox = w.MakeBox(glm::uvec3(4), kRed); // cells from position - 2 to position + 1
	struct Case
	{
		glm::vec3 position;
		size_t uiInside;
	} cases[] = {
		{{1.0f, 1.0f, 1.0f}, 3 * 3 * 3},         // one layer below 0 on each axis
		{{15.0f, 7.0f, 15.0f}, 3 * 3 * 3},       // one layer past the far faces (16 x 8 x 16)
		{{-10.0f, 4.0f, 8.0f}, 0},               // wholly left of the grid
		{{8.0f, 40.0f, 8.0f}, 0},                // wholly above
		{{1e9f, 4.0f, 8.0f}, 0},                 // far away
		{{-3.0e38f, 4.0f, 8.0f}, 0},
	};
	for (const Case& c : cases)
	{
		VoxRenderer* pRenderer = w.AddRenderer(c.position, &pBox->m_Frames[0]);
		w.m_pBaker->Bake(pRenderer);
		EXPECT_EQ(w.Filled().size(), c.uiInside) << c.position.x << "," << c.position.y;
		EXPECT_EQ(pRenderer->m_BakeState.m_uiCellCount, c.uiInside);
		EXPECT_TRUE(w.GuardsIntact());
		w.m_pBaker->Unbake(pRenderer);
		EXPECT_TRUE(w.Filled().empty());
		EXPECT_TRUE(w.GuardsIntact());
	}
}

TEST_F(VoxelBakerTest, AQuarterTurnAboutYLaysABarAlongZ)
{
	VoxModel* pBar = w.MakeModel({{glm::vec3(3, 1, 1), {{0, 0, 0, kRed}, {1, 0, 0, kRed}, {2, 0, 0, kBlue}}}});
	VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(8.0f, 4.0f, 8.0f), &pBar->m_Frames[0]);
	pRenderer->m_pTransform->SetEulerAngles(glm::vec3(0.0f, 90.0f, 0.0f), false);
	w.m_pBaker->Bake(pRenderer);
	const Cells expected = {{{7, 3, 9}, (3u << 24) | kRed}, {{7, 3, 8}, (3u << 24) | kRed}, {{7, 3, 7}, (3u << 24) | kBlue}};
	EXPECT_EQ(w.Filled(), expected);
}

// Bakes an asymmetric model with the given rotation settings and returns the cells it wrote.
class VoxelBakerRotationTest : public VoxelBakerTest
{
protected:
	Cells BakeAt(glm::vec3 euler, bool bRoundOnAxis, uint32_t uiLimit)
	{
		if (!m_pModel)
			m_pModel = w.MakeModel({{glm::vec3(3, 2, 2), {{0, 0, 0, kRed}, {1, 0, 0, kRed}, {2, 0, 0, kRed}, {2, 1, 0, kBlue}, {2, 1, 1, kBlue}}}});
		VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(8.0f, 4.0f, 8.0f), &m_pModel->m_Frames[0]);
		pRenderer->m_pTransform->SetEulerAngles(euler, false);
		pRenderer->m_bRoundOnAxis = bRoundOnAxis;
		pRenderer->SetLimitRotationAngle(uiLimit);
		w.m_pBaker->Bake(pRenderer);
		Cells cells = w.Filled();
		w.m_pBaker->Unbake(pRenderer);
		EXPECT_TRUE(w.Filled().empty());
		return cells;
	}
	VoxModel* m_pModel = nullptr;
};

TEST_F(VoxelBakerRotationTest, RotationsSnapToTheirStep)
{
	const Cells unrotated = BakeAt(glm::vec3(0.0f), false, 0);
	const Cells yaw90 = BakeAt(glm::vec3(0.0f, 90.0f, 0.0f), false, 0);
	ASSERT_EQ(unrotated.size(), 5u);
	ASSERT_NE(unrotated, yaw90);
	// "Limit Rotation Angle" 90 (the default): 44 degrees bakes unrotated, 46 at 90.
	EXPECT_EQ(BakeAt(glm::vec3(0.0f, 44.0f, 0.0f), false, 90), unrotated);
	EXPECT_EQ(BakeAt(glm::vec3(0.0f, 46.0f, 0.0f), false, 90), yaw90);
	EXPECT_EQ(BakeAt(glm::vec3(0.0f, -314.0f, 0.0f), false, 90), yaw90);
	// "Round on Axis": 45-degree steps; 100 degrees bakes at 90.
	EXPECT_EQ(BakeAt(glm::vec3(0.0f, 100.0f, 0.0f), true, 0), yaw90);
	// 120 degrees about x bakes at 135 and the origin moves by -1 in z (past the 112.5 threshold).
	EXPECT_EQ(BakeAt(glm::vec3(120.0f, 0.0f, 0.0f), true, 0), Shifted(BakeAt(glm::vec3(135.0f, 0.0f, 0.0f), false, 0), {0, 0, -1}));
	// Past the threshold on z the origin moves by -1 in x.
	EXPECT_EQ(BakeAt(glm::vec3(0.0f, 0.0f, 180.0f), false, 90), Shifted(BakeAt(glm::vec3(0.0f, 0.0f, 180.0f), false, 0), {-1, 0, 0}));
	// Without snapping an odd angle bakes as it stands.
	EXPECT_NE(BakeAt(glm::vec3(0.0f, 30.0f, 0.0f), false, 0), unrotated);
}

TEST_F(VoxelBakerTest, ScaleStampsEachVoxelOverSeveralCellsOrShares)
{
	VoxModel* pPair = w.MakeModel({{glm::vec3(2, 1, 1), {{0, 0, 0, kRed}, {1, 0, 0, kBlue}}}});
	VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(8.0f, 4.0f, 8.0f), &pPair->m_Frames[0]);
	pRenderer->m_pTransform->SetScale(glm::vec3(2.0f), false);
	w.m_pBaker->Bake(pRenderer);
	Cells cells = w.Filled();
	EXPECT_EQ(cells.size(), 16u);
	size_t uiRed = 0;
	for (const auto& [key, value] : cells)
		uiRed += value == ((3u << 24) | kRed);
	EXPECT_EQ(uiRed, 8u);
	w.m_pBaker->Unbake(pRenderer);
	EXPECT_TRUE(w.Filled().empty());

	// At half scale three voxels land at 0, 0.5 and 1 cells from the origin: the last two share a cell, and
	// the first written keeps it.
	VoxModel* pTriple = w.MakeModel({{glm::vec3(3, 1, 1), {{0, 0, 0, kRed}, {1, 0, 0, kBlue}, {2, 0, 0, 0x4000ff00u}}}});
	pRenderer->m_pFrame = &pTriple->m_Frames[0];
	pRenderer->m_pTransform->SetScale(glm::vec3(0.5f), false);
	w.m_pBaker->Bake(pRenderer);
	cells = w.Filled();
	ASSERT_EQ(cells.size(), 2u);
	EXPECT_EQ(cells.begin()->second, (3u << 24) | kRed);
	EXPECT_EQ(std::next(cells.begin())->second, (3u << 24) | kBlue);
	w.m_pBaker->Unbake(pRenderer);
	EXPECT_TRUE(w.Filled().empty());
}

TEST_F(VoxelBakerTest, AScaleNoModelNeedsIsRefusedWithALogLine)
{
	VoxModel* pBox = w.MakeBox(glm::uvec3(8), kRed);
	VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(8.0f, 4.0f, 8.0f), &pBox->m_Frames[0]);
	for (float fScale : {1e6f, INFINITY, NAN})
	{
		pRenderer->m_pTransform->SetScale(glm::vec3(fScale), false);
		EXPECT_EQ(w.m_pBaker->Bake(pRenderer), nullptr) << fScale;
		EXPECT_TRUE(w.Filled().empty());
	}
	bool bLogged = false;
	for (const LogMessage& message : w.m_App.m_Log)
		bLogged |= message.m_iLevel == LL_ERROR && message.m_sCategory == "VoxRenderer";
	EXPECT_TRUE(bLogged);
}

TEST_F(VoxelBakerTest, OverlappingModelsKeepTheFirstBakersCells)
{
	VoxModel* pRed = w.MakeBox(glm::uvec3(4, 1, 1), kRed);
	VoxModel* pBlue = w.MakeBox(glm::uvec3(4, 1, 1), kBlue);
	VoxRenderer* pA = w.AddRenderer(glm::vec3(6.0f, 4.0f, 9.0f), &pRed->m_Frames[0]);  // x 4..7, y 3, z 8
	VoxRenderer* pB = w.AddRenderer(glm::vec3(8.0f, 4.0f, 9.0f), &pBlue->m_Frames[0]); // x 6..9
	w.m_pBaker->Bake(pA);
	w.m_pBaker->Bake(pB);
	EXPECT_EQ(pB->m_BakeState.m_uiCellCount, 2u);
	EXPECT_EQ(w.At(6, 3, 8), (3u << 24) | kRed);
	EXPECT_EQ(w.At(9, 3, 8), (3u << 24) | kBlue);
	// The shared cells empty with the first model until the second is baked again.
	w.m_pBaker->Unbake(pA);
	EXPECT_EQ(w.At(6, 3, 8), 0u);
	EXPECT_EQ(w.At(8, 3, 8), (3u << 24) | kBlue);
	w.m_pBaker->Unbake(pB);
	EXPECT_TRUE(w.Filled().empty());
}

TEST_F(VoxelBakerTest, BakingAgainUnbakesTheOldCellsFirst)
{
	VoxModel* pBox = w.MakeBox(glm::uvec3(2), kRed);
	VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(4.0f, 4.0f, 4.0f), &pBox->m_Frames[0]);
	w.m_pBaker->Bake(pRenderer);
	pRenderer->m_pTransform->SetPosition(glm::vec3(10.0f, 4.0f, 10.0f), false);
	w.m_pBaker->Bake(pRenderer);
	EXPECT_EQ(w.Filled().size(), 8u);
	EXPECT_EQ(w.At(3, 3, 3), 0u);
	EXPECT_NE(w.At(9, 3, 9), 0u);
}

TEST_F(VoxelBakerTest, StaticModelsClaimFreePhysicsVoxelsAndGiveBackOnlyTheirOwn)
{
	VoxModel* pBox = w.MakeBox(glm::uvec3(4, 1, 1), kRed);
	// Terrain under x = 6 (painted), terrain under x = 7 that the render grid does not show yet, and x = 5
	// claimed by another static entity.
	w.Cell(6, 3, 8).SetActive(true);
	w.Cell(6, 3, 8).m_uiColor = 0xff00ff00;
	w.At(6, 3, 8) = 0xff00ff00;
	w.Cell(7, 3, 8).SetActive(true);
	w.Cell(5, 3, 8).SetActive(true);
	w.Cell(5, 3, 8).m_uiOwnerID = 999999;
	w.At(5, 3, 8) = 0xff0000ff;

	VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(6.0f, 4.0f, 9.0f), &pBox->m_Frames[0], true); // x 4..7, z 8
	const uint64_t uiID = pRenderer->GetOwner()->GetID();
	w.m_pBaker->Bake(pRenderer);
	const uint32_t uiValue = (3u << 24) | kRed;
	EXPECT_TRUE(pRenderer->m_BakeState.m_bStatic);
	EXPECT_TRUE(w.Cell(4, 3, 8).IsActive());
	EXPECT_EQ(w.Cell(4, 3, 8).m_uiOwnerID, uiID);
	EXPECT_EQ(w.Cell(4, 3, 8).m_uiColor, uiValue);
	EXPECT_EQ(w.At(4, 3, 8), uiValue);
	EXPECT_EQ(w.At(5, 3, 8), 0xff0000ffu); // the other owner's cell stays
	EXPECT_EQ(w.At(6, 3, 8), 0xff00ff00u); // over terrain the render cell stays terrain
	EXPECT_EQ(w.Cell(6, 3, 8).m_uiOwnerID, 0u);
	EXPECT_EQ(w.At(7, 3, 8), uiValue);     // an empty render cell is filled, the voxel stays terrain's
	EXPECT_EQ(w.Cell(7, 3, 8).m_uiOwnerID, 0u);

	w.m_pBaker->Unbake(pRenderer);
	EXPECT_FALSE(w.Cell(4, 3, 8).IsActive());
	EXPECT_EQ(w.Cell(4, 3, 8).m_uiOwnerID, 0u);
	EXPECT_EQ(w.At(4, 3, 8), 0u);
	EXPECT_TRUE(w.Cell(5, 3, 8).IsActive());
	EXPECT_EQ(w.Cell(5, 3, 8).m_uiOwnerID, 999999u);
	EXPECT_EQ(w.At(5, 3, 8), 0xff0000ffu);
	EXPECT_TRUE(w.Cell(6, 3, 8).IsActive());
	EXPECT_EQ(w.At(6, 3, 8), 0xff00ff00u);
	EXPECT_TRUE(w.Cell(7, 3, 8).IsActive()); // terrain is never taken away by an unbake
	EXPECT_EQ(w.At(7, 3, 8), 0u);
}

TEST_F(VoxelBakerTest, AStaticModelTakesItsCellsOverAMovingOneAndTheMoverLeavesThem)
{
	VoxModel* pRed = w.MakeBox(glm::uvec3(2, 1, 1), kRed);
	VoxModel* pBlue = w.MakeBox(glm::uvec3(2, 1, 1), kBlue);
	VoxRenderer* pMover = w.AddRenderer(glm::vec3(8.0f, 4.0f, 9.0f), &pRed->m_Frames[0]); // x 7..8, z 8
	VoxRenderer* pStatic = w.AddRenderer(glm::vec3(8.0f, 4.0f, 9.0f), &pBlue->m_Frames[0], true);
	w.m_pBaker->Bake(pMover);
	w.m_pBaker->Bake(pStatic);
	EXPECT_EQ(w.At(7, 3, 8), (3u << 24) | kBlue);
	// The moving model's unbake leaves the static model's cells (still solid in physics) on screen.
	w.m_pBaker->Unbake(pMover);
	EXPECT_EQ(w.At(7, 3, 8), (3u << 24) | kBlue);
	EXPECT_EQ(w.At(8, 3, 8), (3u << 24) | kBlue);
	w.m_pBaker->Unbake(pStatic);
	EXPECT_TRUE(w.Filled().empty());
}

TEST_F(VoxelBakerTest, UnbakeFollowsTheGridWhenTheChunkWindowMoved)
{
	VoxModel* pBox = w.MakeBox(glm::uvec3(4, 1, 1), kRed);
	VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(4.0f, 4.0f, 9.0f), &pBox->m_Frames[0], true); // x 2..5, z 8
	pRenderer->m_BakeState.m_vGridOrigin = w.m_pPhysics->m_VoxelGrid.m_vOrigin;
	w.m_pBaker->Bake(pRenderer);
	ASSERT_EQ(w.Filled().size(), 4u);

	// The window moves 3 cells along +x: the chunk system repaints the render grid and the physics cells move
	// with their chunks, so x becomes x - 3; cells at x < 3 leave the grid.
	w.m_pPhysics->m_VoxelGrid.m_vOrigin.x += 3.0f;
	const Cells before = w.Filled();
	std::vector<Voxel> moved(w.m_Cells.size());
	for (uint32_t z = 0; z < 16; ++z)
		for (uint32_t y = 0; y < 8; ++y)
			for (uint32_t x = 0; x < 16; ++x)
				moved[x + 16 * (y + 8 * z)] = x + 3 < 16 ? w.Cell(x + 3, y, z) : Voxel{};
	w.m_Cells = moved;
	std::fill(w.Grid(), w.Grid() + w.CellCount(), 0u);
	for (const auto& [key, value] : before)
		if (std::get<0>(key) >= 3)
			w.At(std::get<0>(key) - 3, std::get<1>(key), std::get<2>(key)) = value;
	ASSERT_EQ(w.Filled().size(), 3u);
	ASSERT_TRUE(w.Cell(0, 3, 8).IsActive());

	w.m_pBaker->Unbake(pRenderer);
	EXPECT_TRUE(w.Filled().empty());
	for (uint32_t x = 0; x < 4; ++x)
		EXPECT_FALSE(w.Cell(x, 3, 8).IsActive()) << x;
	EXPECT_TRUE(w.GuardsIntact());
}

TEST_F(VoxelBakerTest, UnbakeWithoutARecordClearsOnlyAStaticEntitysOwnVoxelsInItsBox)
{
	VoxModel* pBox = w.MakeBox(glm::uvec3(2), kRed);
	VoxRenderer* pStatic = w.AddRenderer(glm::vec3(8.0f, 4.0f, 8.0f), &pBox->m_Frames[0], true);
	w.m_pBaker->Bake(pStatic);
	// The record is gone (the voxels came back with a chunk), and a neighbour's voxel sits inside the box.
	delete[] pStatic->m_BakeState.m_pCells;
	pStatic->m_BakeState.m_pCells = nullptr;
	pStatic->m_BakeState.m_vPosition = glm::vec3(8.0f, 4.0f, 8.0f);
	w.Cell(8, 4, 8).m_uiOwnerID = 0;
	w.At(8, 4, 8) = 0xff00ff00;
	w.m_pBaker->Unbake(pStatic);
	EXPECT_EQ(w.Filled().size(), 1u);
	EXPECT_EQ(w.At(8, 4, 8), 0xff00ff00u);
	EXPECT_FALSE(w.Cell(7, 3, 7).IsActive());

	// A moving model's unbake without a record touches nothing.
	VoxRenderer* pMover = w.AddRenderer(glm::vec3(8.0f, 4.0f, 8.0f), &pBox->m_Frames[0]);
	w.At(7, 3, 7) = 0x12345678;
	w.m_pBaker->Unbake(pMover);
	EXPECT_EQ(w.At(7, 3, 7), 0x12345678u);
}

TEST_F(VoxelBakerTest, NothingIsWrittenWhileQuittingOrWithoutAFittingGrid)
{
	VoxModel* pBox = w.MakeBox(glm::uvec3(2), kRed);
	VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(8.0f, 4.0f, 8.0f), &pBox->m_Frames[0]);
	w.m_Render.m_GridSize = glm::uvec3(8, 8, 8); // a buffer sized for another grid
	EXPECT_EQ(w.m_pBaker->Bake(pRenderer), nullptr);
	EXPECT_TRUE(w.Filled().empty());
	w.m_Render.m_GridSize = w.m_Size;

	pRenderer->m_pFrame = nullptr;
	EXPECT_EQ(w.m_pBaker->Bake(pRenderer), nullptr);
	pRenderer->m_pFrame = &pBox->m_Frames[0];
	ASSERT_NE(w.m_pBaker->Bake(pRenderer), nullptr);

	w.m_App.RequestQuit();
	pRenderer->m_pTransform->SetPosition(glm::vec3(3.0f), false);
	EXPECT_EQ(w.m_pBaker->Bake(pRenderer), nullptr);
	w.m_pBaker->Unbake(pRenderer);
	EXPECT_EQ(w.Filled().size(), 8u); // the old bake stays while the application quits
	EXPECT_NE(pRenderer->m_BakeState.m_pCells, nullptr);
}

TEST_F(VoxelBakerTest, UpdateRebakesChangedModelsAndKeepsHiddenOnesOut)
{
	VoxModel* pAnim = w.MakeModel({{glm::vec3(2, 1, 1), {{0, 0, 0, kRed}, {1, 0, 0, kRed}}},
	                               {glm::vec3(1, 1, 1), {{0, 0, 0, kBlue}}}});
	VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(8.0f, 4.0f, 8.0f), &pAnim->m_Frames[0]);
	std::vector<VoxRenderer*> list{pRenderer};

	w.m_pBaker->UpdateRenderers(list, true);
	EXPECT_EQ(w.Filled().size(), 2u);
	EXPECT_EQ(pRenderer->m_BakeState.m_vPosition, glm::vec3(8.0f, 4.0f, 8.0f));

	// Nothing changed: nothing happens.
	const std::vector<uint32_t> baked = w.Snapshot();
	w.m_pBaker->UpdateRenderers(list, false);
	EXPECT_EQ(w.Snapshot(), baked);

	// A frame change: the old frame's cells go, the new one's come.
	pRenderer->m_pFrame = &pAnim->m_Frames[1];
	pRenderer->m_BakeState.m_bNeedsRebake = true;
	w.m_pBaker->UpdateRenderers(list, false);
	EXPECT_FALSE(pRenderer->m_BakeState.m_bNeedsRebake);
	Cells cells = w.Filled();
	ASSERT_EQ(cells.size(), 1u);
	EXPECT_EQ(cells.begin()->second, (3u << 24) | kBlue);

	// A move: baked at the new place only.
	pRenderer->m_pTransform->SetPosition(glm::vec3(3.0f, 2.0f, 3.0f), false);
	pRenderer->m_BakeState.m_bNeedsRebake = true;
	w.m_pBaker->UpdateRenderers(list, false);
	cells = w.Filled();
	ASSERT_EQ(cells.size(), 1u);
	EXPECT_EQ(std::get<0>(cells.begin()->first), 3u);

	// Hidden (a disabled parent): unbaked and kept out.
	Entity* pParent = new Entity(w.m_pWorld.get());
	pRenderer->GetOwner()->SetParent(pParent);
	pRenderer->m_pTransform->SetPosition(glm::vec3(3.0f, 2.0f, 3.0f), false);
	pParent->SetEnabled(false);
	w.m_pBaker->UpdateRenderers(list, false);
	EXPECT_TRUE(w.Filled().empty());
	pParent->SetEnabled(true);
	pRenderer->m_bForceRebake = true;
	w.m_pBaker->UpdateRenderers(list, false);
	EXPECT_EQ(w.Filled().size(), 1u);
	EXPECT_FALSE(pRenderer->m_bForceRebake);
	pRenderer->GetOwner()->SetParent(nullptr);
	delete pParent;
}

TEST_F(VoxelBakerTest, ChunkOwnedStaticScenerySkipsMovesButNotForcedRebakes)
{
	VoxModel* pBox = w.MakeBox(glm::uvec3(2), kRed);
	VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(8.0f, 4.0f, 8.0f), &pBox->m_Frames[0], true);
	pRenderer->m_bChunkOwned = true;
	std::vector<VoxRenderer*> list{pRenderer};
	w.m_pBaker->UpdateRenderers(list, true);
	ASSERT_EQ(w.Filled().size(), 8u);
	pRenderer->m_pTransform->SetPosition(glm::vec3(3.0f, 4.0f, 3.0f), false);
	pRenderer->m_BakeState.m_bNeedsRebake = true;
	w.m_pBaker->UpdateRenderers(list, false);
	EXPECT_NE(w.At(7, 3, 7), 0u);
	pRenderer->m_bForceRebake = true;
	w.m_pBaker->UpdateRenderers(list, false);
	EXPECT_EQ(w.At(7, 3, 7), 0u);
	EXPECT_NE(w.At(2, 3, 2), 0u);
	EXPECT_FALSE(w.Cell(7, 3, 7).IsActive());
}

TEST_F(VoxelBakerTest, FramesOfAnAnimationArePlacedAgainstTheFirstFramesBox)
{
	// Frame 1 is frame 0 moved one voxel along +x in the file: its box shifts by (1, 0, 0).
	VoxModel* pAnim = w.MakeModel({{glm::vec3(2, 1, 1), {{0, 0, 0, kRed}, {1, 0, 0, kRed}}},
	                               {glm::vec3(2, 1, 1), {{0, 0, 0, kBlue}, {1, 0, 0, kBlue}}}},
	                              {glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f)});
	EXPECT_EQ(VoxelBaker::GetFrameShift(pAnim->m_Frames[0]), glm::vec3(0.0f));
	EXPECT_EQ(VoxelBaker::GetFrameShift(pAnim->m_Frames[1]), glm::vec3(1.0f, 0.0f, 0.0f));
	VoxRenderer* pRenderer = w.AddRenderer(glm::vec3(8.0f, 4.0f, 8.0f), &pAnim->m_Frames[0]);
	w.m_pBaker->Bake(pRenderer);
	const Cells first = w.Filled();
	pRenderer->m_pFrame = &pAnim->m_Frames[1];
	w.m_pBaker->Bake(pRenderer);
	const Cells second = w.Filled();
	ASSERT_EQ(first.size(), 2u);
	ASSERT_EQ(second.size(), 2u);
	EXPECT_EQ(std::get<0>(second.begin()->first), std::get<0>(first.begin()->first) - 1);
}
