// The render system's output on the GPU: models, the ground and the overlay read back from the screen.
#include "RenderSystemScene.h"

#include <gtest/gtest.h>

using namespace rendertest;

namespace
{
constexpr uint32_t kGround = 0xff323232u;
}

TEST_F(RenderSceneTest, GroundAndTwoModelsAppearWhereTheyProjectAndTheMovedOneLeavesItsOldCells)
{
	StartScene();
	StartOverlay();
	m_Models.push_back(CubeModel("static.vox", 2, kRed));
	m_Models.push_back(CubeModel("moving.vox", 2, kBlue));
	AddModel(m_Models[0].get(), glm::vec3(5.0f, 2.0f, 8.0f), true);
	Entity* pMoving = AddModel(m_Models[1].get(), glm::vec3(11.0f, 2.0f, 8.0f), false);
	Settle();

	// The bakes: cells (p - 1 .. p) on each axis; the static model also claims its physics voxels.
	EXPECT_EQ(GpuCell(4, 1, 7) & 0x00FFFFFFu, kRed & 0x00FFFFFFu);
	EXPECT_EQ(GpuCell(11, 2, 8) & 0x00FFFFFFu, kBlue & 0x00FFFFFFu);
	EXPECT_EQ(GpuCell(0, 0, 0), kGround);
	EXPECT_TRUE(m_Cells[4 + kGrid.x * (1 + kGrid.y * 7)].IsActive());
	EXPECT_FALSE(m_Cells[10 + kGrid.x * (1 + kGrid.y * 7)].IsActive()) << "a moving model claims no physics voxels";

	std::vector<uint8_t> screen = Screen();
	const glm::ivec2 staticPixel = ProjectToPixel(glm::vec3(5.0f, 3.0f, 7.0f));
	const glm::ivec2 movingPixel = ProjectToPixel(glm::vec3(11.0f, 3.0f, 7.0f));
	EXPECT_EQ(Dominant(ScreenAt(screen, staticPixel)), 0) << std::hex << ScreenAt(screen, staticPixel);
	EXPECT_EQ(Dominant(ScreenAt(screen, movingPixel)), 2) << std::hex << ScreenAt(screen, movingPixel);
	const uint32_t uiGround = ScreenAt(screen, ProjectToPixel(glm::vec3(8.0f, 1.0f, 2.0f)));
	EXPECT_EQ(Dominant(uiGround), -1);
	EXPECT_GT(Channel(uiGround, 0), 10) << "the ground is lit grey, not empty";

	// Moving by whole cells re-bakes: the old cells are emptied, the new ones filled.
	pMoving->GetTransform()->SetPosition(glm::vec3(11.0f, 2.0f, 3.0f), false);
	Settle();
	EXPECT_EQ(GpuCell(11, 2, 8), 0u);
	EXPECT_EQ(GpuCell(10, 1, 7), 0u);
	EXPECT_EQ(GpuCell(11, 2, 3) & 0x00FFFFFFu, kBlue & 0x00FFFFFFu);
	screen = Screen();
	EXPECT_NE(Dominant(ScreenAt(screen, movingPixel)), 2) << "unbaked from its old cells";
	EXPECT_EQ(Dominant(ScreenAt(screen, ProjectToPixel(glm::vec3(11.0f, 3.0f, 2.0f)))), 2);
	EXPECT_EQ(Dominant(ScreenAt(screen, staticPixel)), 0);

	// The overlay covers the finished image.
	Settle([] { ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(12, 12), IM_COL32(0, 255, 0, 255)); });
	EXPECT_TRUE(m_pImContext->HasDeviceObjects());
	EXPECT_NE(m_pImContext->GetFrameIndex(), 0xFFFFFFFFu) << "the overlay was recorded";
	screen = Screen();
	EXPECT_EQ(ScreenAt(screen, glm::ivec2(4, 4)) & 0x00FFFFFFu, 0x0000FF00u) << "alpha aside: the overlay writes 1 - source alpha";
	EXPECT_EQ(Dominant(ScreenAt(screen, staticPixel)), 0);
}
