// The render scene opened from a flat-layout world file with the shipped models and ground texture, drawn on
// lavapipe and read back.
#include "engine/core/ecs/systems/render/RenderSystemScene.h"

#include "core/ecs/systems/render/VoxAnimator.h"
#include "reflection/EntityDoubles.h"

#include <gtest/gtest.h>

using namespace tes::test;

using namespace rendertest;

namespace
{
// Warm (the crate's wood), cool (the spinner's blue) or neither (the green ground, the sky).
int Hue(uint32_t uiTexel)
{
	const int r = Channel(uiTexel, 0), g = Channel(uiTexel, 1), b = Channel(uiTexel, 2);
	if (r > b + 40 && r >= g)
		return 1;
	if (b > r + 40 && b >= g)
		return 2;
	return 0;
}
} // namespace

TEST_F(RenderSceneTest, AFlatWorldFileOpensWithItsGroundAStaticModelAndAnAnimatedOne)
{
	ForceEntityDoubles();
	StartSceneFromFile(TES_TEST_DATA_DIR "/worlds/RenderScene.wld");
	StartOverlay();
	ASSERT_EQ(m_pRenderSystem->m_GridSize, glm::uvec3(16, 8, 16));
	// The loaded entities join at the first PreTick.
	Settle();
	ASSERT_EQ(m_pRenderSystem->m_VoxRenderers.size(), 2u);
	ASSERT_EQ(m_pRenderSystem->m_VoxAnimators.size(), 1u);
	VoxAnimator* pAnimator = m_pRenderSystem->m_VoxAnimators[0];

	// The ground layer comes from the image: green, no longer the default grey.
	const uint32_t uiGroundCell = GpuCell(0, 0, 0);
	EXPECT_NE(uiGroundCell, 0xff323232u);
	EXPECT_GT(Channel(uiGroundCell, 1), Channel(uiGroundCell, 0));
	std::vector<uint8_t> screen = Screen();
	EXPECT_EQ(Hue(ScreenAt(screen, ProjectToPixel(glm::vec3(5.0f, 5.0f, 8.0f)))), 1) << "the crate's top";
	EXPECT_EQ(Hue(ScreenAt(screen, ProjectToPixel(glm::vec3(11.0f, 6.0f, 8.0f)))), 2) << "the spinner's top";
	EXPECT_EQ(Hue(ScreenAt(screen, ProjectToPixel(glm::vec3(8.0f, 1.0f, 2.0f)))), 0) << "the ground";

	// Four frames a second: a fixed step of 1/60 s shows the next frame after 15 steps.
	const VoxFrame* pFirst = pAnimator->m_pRenderer->m_pFrame;
	ASSERT_NE(pFirst, nullptr);
	for (int i = 0; i < 16; ++i)
		Frame();
	EXPECT_EQ(pAnimator->m_uiCurrentFrame, 1u);
	EXPECT_NE(pAnimator->m_pRenderer->m_pFrame, pFirst);
	Settle();
	screen = Screen();
	EXPECT_EQ(Hue(ScreenAt(screen, ProjectToPixel(glm::vec3(11.0f, 6.0f, 8.0f)))), 2) << "the re-baked spinner";
}
