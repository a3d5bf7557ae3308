// The render system on a render context that draws nothing: change detection, boxes, ground layer, sprites,
// texts, fades, animation steps and the render-grid link.
#include "ecs/EcsTestSupport.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/managers/TextureManager.h"
#include "core/resources/TextureReference.h"
#include "core/ui/SpriteRenderer.h"
#include "core/ui/TextRenderer.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// A render context whose image files are made in memory.
class ImageContext : public RenderContext
{
public:
	// Gives back an object in every case: another path, or an empty m_Pixels, yields a default
	// TextureData and not null. Width, height and the pixel count are not compared, so a test has
	// to keep them in step.
	TextureData* LoadImageFile(const std::string& sPath) override
	{
		TextureData* pData = new TextureData();
		if (sPath != "ground.png" || m_Pixels.empty())
			return pData;
		pData->m_uiWidth = m_uiWidth;
		pData->m_uiHeight = m_uiHeight;
		// Four bytes for each pixel, in a separate buffer, so a later change to m_Pixels does not
		// alter an image already loaded.
		pData->m_pPixels = static_cast<uint8_t*>(std::malloc(m_Pixels.size() * 4));
		std::memcpy(pData->m_pPixels, m_Pixels.data(), m_Pixels.size() * 4);
		return pData;
	}
	std::vector<uint32_t> m_Pixels;
	uint32_t m_uiWidth = 0;
	uint32_t m_uiHeight = 0;
};

// Each frame claims a size of n but holds one red voxel. The position array is value-initialised,
// so that voxel sits at the model's lowest corner. With n = 2, a model at (6, 2, 6) therefore
// bakes into cell (5, 1, 5), one less on each axis; the cell checks below rely on this.
std::unique_ptr<VoxModel> Model(uint32_t uiFrames, uint32_t n = 2)
{
	auto pModel = std::make_unique<VoxModel>("model.vox");
	pModel->m_Frames.resize(uiFrames);
	for (VoxFrame& frame : pModel->m_Frames)
	{
		frame.m_Size = glm::vec3(float(n));
		frame.m_uiVoxelCount = frame.m_uiVisibleCount = 1;
		// The back pointer stays valid when the unique_ptr is moved, because the model itself
		// stays put on the heap.
		frame.m_pModel = pModel.get();
		frame.m_pColors = std::make_unique<uint32_t[]>(1);
		frame.m_pPositions = std::make_unique<uint32_t[]>(1);
		frame.m_pColors[0] = 0xFF0000FFu;
	}
	return pModel;
}

// Holds a world over test-owned physics cells together with a context whose submissions and voxel
// buffer can be read back. The world is declared after the context, the models and the cells, so
// it is destroyed before them even without TearDown.
class RenderSystemTest : public ::testing::Test
{
protected:
	void Start(glm::uvec3 grid = glm::uvec3(16, 8, 16), const std::string& sGround = "")
	{
		m_Grid = grid;
		// The context has to be in place before Initialize, where the render system sizes the
		// context's grid and paints the ground into it.
		m_App.GetPlatform().m_pRenderContext = &m_Context;
		m_Cells.assign(size_t(grid.x) * grid.y * grid.z, Voxel{});
		m_pWorld = std::make_unique<World>(&m_App);
		// Set before Initialize for the same reason: the ground is painted there, not in the first
		// frame.
		m_pWorld->m_sGroundTexture = sGround;
		m_pPhysics = new PhysicsSystem(m_pWorld.get(), glm::vec3(grid), 1, 100, grid);
		m_pPhysics->m_VoxelGrid.SetChunkSlot(0, &m_Cells);
		m_pWorld->m_pPhysicsSystem = m_pPhysics;
		m_pWorld->PreLoad();
		m_pWorld->Initialize();
		m_pSystem = dynamic_cast<RenderSystem*>(m_pWorld->m_pRenderSystem);
		// A failed ASSERT returns from Start only; the calling test would go on.
		ASSERT_NE(m_pSystem, nullptr);
	}
	void TearDown() override
	{
		// A test may have destroyed the world itself, and one test calls this between several
		// Starts, so it must cope with a missing world and with being run again.
		if (m_pWorld)
			m_pWorld->Unload();
		m_pWorld.reset();
		m_App.GetPlatform().m_pRenderContext = nullptr;
	}

	Entity* Spawn(const glm::vec3& position, Entity* pParent = nullptr)
	{
		Entity* pEntity = new Entity(m_pWorld.get());
		if (pParent)
			pEntity->SetParent(pParent);
		pEntity->GetTransform()->SetPosition(position, false);
		m_pWorld->AddEntity(pEntity);
		return pEntity;
	}
	VoxRenderer* AddRenderer(Entity* pEntity, VoxModel* pModel)
	{
		VoxRenderer* pRenderer = pEntity->AddComponent<VoxRenderer>();
		// Without a model the renderer is registered but has no frame.
		if (pModel)
			pRenderer->SetFrame(&pModel->m_Frames[0], false);
		return pRenderer;
	}
	// The frame loop's order up to the render step.
	void Frame()
	{
		// Cleared before the world ticks, because boxes are submitted during the ticks. Clearing
		// later would drop them, and not clearing would add them to those of the frame before.
		m_Context.Clear();
		tes::test::RunWorldFrame(*m_pWorld, 1.0f / 60.0f, m_Timer);
		m_pWorld->Render(m_Timer);
	}
	// x runs fastest, then y, then z. In the 16 x 8 x 16 grid, cell (3, 2, 1) is index 3 + 16 * (2
	// + 8 * 1) = 163.
	uint32_t Cell(uint32_t x, uint32_t y, uint32_t z) const { return m_Context.m_pVoxelData[x + m_Grid.x * (y + m_Grid.y * z)]; }

	// Models outlive the world: renderers give their references back when they are destroyed.
	VoxModel* Keep(std::unique_ptr<VoxModel> pModel)
	{
		m_Models.push_back(std::move(pModel));
		return m_Models.back().get();
	}

	tes::test::TestApplication m_App;
	tes::test::FakeGameTimer m_Timer;
	ImageContext m_Context;
	std::vector<std::unique_ptr<VoxModel>> m_Models;
	glm::uvec3 m_Grid{0u};
	std::vector<Voxel> m_Cells;
	std::unique_ptr<World> m_pWorld;
	PhysicsSystem* m_pPhysics = nullptr;
	RenderSystem* m_pSystem = nullptr;
};
} // namespace

TEST_F(RenderSystemTest, InitializeSizesTheGridPaintsTheDefaultGroundAndStartsTheFadeIn)
{
	Start();
	EXPECT_EQ(m_pSystem->m_GridSize, m_Grid);
	EXPECT_EQ(m_pSystem->m_uiCellCount, 16u * 8u * 16u);
	EXPECT_EQ(m_Context.m_GridSize, m_Grid);
	// Initialize also links the physics system to the renderer, so that physics can reach the
	// render cells.
	EXPECT_EQ(m_pPhysics->m_pRenderSystem, m_pSystem);
	EXPECT_EQ(m_pPhysics->m_pRenderGrid, m_pSystem);
	for (uint32_t z = 0; z < 16; ++z)
		for (uint32_t x = 0; x < 16; ++x)
		{
			ASSERT_EQ(Cell(x, 0, z), 0xff323232u);
			ASSERT_EQ(Cell(x, 1, z), 0u);
			// The y term is left out because the ground lies at y = 0. The ground must fill the
			// physics cells as well as the render grid.
			const Voxel& voxel = m_Cells[x + 16 * 8 * z];
			ASSERT_TRUE(voxel.IsActive());
			ASSERT_EQ(voxel.m_uiColor, 0xff323232u);
		}
	// The fade starts at 0, and one second of fixed steps brings it to 1.
	EXPECT_EQ(m_Context.m_fFade, 0.0f);
	EXPECT_EQ(m_Context.m_fFadeDuration, 1.0f);
	EXPECT_TRUE(m_pSystem->m_bDirty);
}

TEST_F(RenderSystemTest, GroundImagesTileTheGridWithoutReadingOutsideTheImage)
{
	struct Case
	{
		uint32_t uiWidth, uiHeight;
		glm::uvec3 grid;
	};
	// Power-of-two tiling as well as sizes that do not divide 2^32 (where a modulo of the row offset alone
	// would step past the image).
	for (const Case& c : {Case{64, 64, {256, 2, 256}}, Case{3, 5, {16, 2, 16}}, Case{7, 1, {9, 2, 9}}, Case{20, 30, {8, 2, 8}}})
	{
		SCOPED_TRACE(testing::Message() << c.uiWidth << "x" << c.uiHeight);
		m_Context.m_uiWidth = c.uiWidth;
		m_Context.m_uiHeight = c.uiHeight;
		m_Context.m_Pixels.resize(size_t(c.uiWidth) * c.uiHeight);
		// Each pixel holds its own index, so a wrong lookup shows which pixel was read.
		for (uint32_t i = 0; i < m_Context.m_Pixels.size(); ++i)
			m_Context.m_Pixels[i] = 0xFF000000u | i;
		Start(c.grid, "ground.png");
		for (uint32_t z = 0; z < c.grid.z; ++z)
			for (uint32_t x = 0; x < c.grid.x; ++x)
			{
				// The image is laid with its last row at z = 0. For the 3 x 5 image, z = 0 reads
				// row 4, z = 4 reads row 0 and z = 5 starts again at row 4; x = 7 reads column 1,
				// so cell (7, 0, 0) holds pixel 4 * 3 + 1 = 13.
				const uint32_t uiRow = c.uiHeight - 1 - z % c.uiHeight;
				ASSERT_EQ(Cell(x, 0, z), 0xFF000000u | (uiRow * c.uiWidth + x % c.uiWidth)) << x << "," << z;
			}
		// Start builds a new world, so the old one is unloaded by hand first. The framework's own
		// TearDown then handles the last Start.
		TearDown();
	}
	// The first image row lies at z = 63, 127, 191 and 255 of a 256-cell grid.
	m_Context.m_uiWidth = m_Context.m_uiHeight = 64;
	// Only image row 0 is white, so a white cell can come from no other row.
	m_Context.m_Pixels.assign(64 * 64, 0xFF000000u);
	for (uint32_t x = 0; x < 64; ++x)
		m_Context.m_Pixels[x] = 0xFFFFFFFFu;
	Start(glm::uvec3(256, 2, 256), "ground.png");
	for (uint32_t z : {63u, 127u, 191u, 255u})
		EXPECT_EQ(Cell(5, 0, z), 0xFFFFFFFFu) << z;
	// z = 64 begins the second tile and reads row 64 - 1 - 0 = 63, which is black.
	EXPECT_EQ(Cell(5, 0, 64), 0xFF000000u);
}

TEST_F(RenderSystemTest, ModelsRebakeOnlyWhenTheyChangeAndSubmitBoxesBeforeTheGroundBox)
{
	Start();
	VoxModel* pModel = Keep(Model(1));
	Entity* pNear = Spawn(glm::vec3(4.0f, 2.0f, 4.0f));
	Entity* pFar = Spawn(glm::vec3(12.0f, 2.0f, 12.0f));
	VoxRenderer* pNearRenderer = AddRenderer(pNear, pModel);
	AddRenderer(pFar, pModel);
	// In the corner at x = z = 0, so the box at 4 is nearer than the one at 12.
	m_Context.m_CameraData.m_vPosition = glm::vec4(0.0f, 2.0f, 0.0f, 1.0f);
	Frame();
	ASSERT_EQ(m_Context.GetAABBs().size(), 3u);
	EXPECT_EQ(m_Context.GetAABBs()[0].m_vCenter, glm::vec3(4.0f, 2.0f, 4.0f));
	// The model is 2 cells wide: 2 / 2 + 1 = 2.
	EXPECT_EQ(m_Context.GetAABBs()[0].m_vHalfSize, glm::vec3(2.0f)) << "half the model plus one cell";
	EXPECT_EQ(m_Context.GetAABBs()[1].m_vCenter, glm::vec3(12.0f, 2.0f, 12.0f));
	const AABBData& ground = m_Context.GetAABBs()[2];
	// The ground box spans the whole floor, 8 - 8 = 0 to 8 + 8 = 16 on x and z, and -0.5 to 4.5 on
	// y.
	EXPECT_EQ(ground.m_vCenter, glm::vec3(8.0f, 2.0f, 8.0f));
	EXPECT_EQ(ground.m_vHalfSize, glm::vec3(8.0f, 2.5f, 8.0f));
	EXPECT_EQ(ground.m_uiModelSlot, 0u);
	EXPECT_FALSE(m_pSystem->m_bDirty);

	// A sub-cell move changes nothing; a whole cell re-bakes.
	pNear->GetTransform()->SetPosition(glm::vec3(4.6f, 2.3f, 4.9f), false);
	Frame();
	EXPECT_FALSE(pNearRenderer->m_BakeState.m_bNeedsRebake);
	// The baked position is kept in whole cells: (4.6, 2.3, 4.9) floors to the same (4, 2, 4).
	EXPECT_EQ(pNearRenderer->m_BakeState.m_vPosition, glm::vec3(4.0f, 2.0f, 4.0f));
	pNear->GetTransform()->SetPosition(glm::vec3(5.1f, 2.0f, 4.0f), false);
	// The steps of Frame are written out here so that the state between the ticks and the render
	// step can be checked.
	m_Context.Clear();
	tes::test::RunWorldFrame(*m_pWorld, 1.0f / 60.0f, m_Timer);
	EXPECT_TRUE(pNearRenderer->m_BakeState.m_bNeedsRebake) << "marked in PostTick, baked at the render step";
	m_pWorld->Render(m_Timer);
	EXPECT_FALSE(pNearRenderer->m_BakeState.m_bNeedsRebake);
	EXPECT_EQ(pNearRenderer->m_BakeState.m_vPosition, glm::vec3(5.0f, 2.0f, 4.0f));

	// Sorted nearest first whatever the registration order; the ground box stays last.
	m_Context.m_CameraData.m_vPosition = glm::vec4(16.0f, 2.0f, 16.0f, 1.0f);
	Frame();
	ASSERT_EQ(m_Context.GetAABBs().size(), 3u);
	// With the camera in the opposite corner the model at 12 comes first, although it was added
	// second.
	EXPECT_EQ(m_Context.GetAABBs()[0].m_vCenter, glm::vec3(12.0f, 2.0f, 12.0f));
	EXPECT_EQ(m_Context.GetAABBs()[2].m_uiModelSlot, 0u);
}

TEST_F(RenderSystemTest, VisibilityFollowsTheHierarchyAndAFramelessRendererStillTracksIt)
{
	Start();
	VoxModel* pModel = Keep(Model(1));
	// The parent sits at the origin, so the child's position is the same in its parent and in the
	// world.
	Entity* pParent = Spawn(glm::vec3(0.0f));
	Entity* pChild = Spawn(glm::vec3(6.0f, 2.0f, 6.0f), pParent);
	VoxRenderer* pRenderer = AddRenderer(pChild, pModel);
	Entity* pEmpty = Spawn(glm::vec3(3.0f, 2.0f, 3.0f));
	VoxRenderer* pFrameless = AddRenderer(pEmpty, nullptr);
	Frame();
	EXPECT_EQ(m_Context.GetAABBs().size(), 2u) << "the frameless renderer submits no box";
	// The model's only voxel: 6 - 2 / 2 = 5 on x and z, 2 - 1 = 1 on y.
	EXPECT_NE(Cell(5, 1, 5), 0u);

	// Only the parent is switched off; the child must be hidden through it, while its own flag is
	// untouched.
	pParent->SetEnabled(false);
	pEmpty->SetEnabled(false);
	m_Context.Clear();
	tes::test::RunWorldFrame(*m_pWorld, 1.0f / 60.0f, m_Timer);
	EXPECT_TRUE(pRenderer->m_BakeState.m_bNeedsRebake);
	EXPECT_FALSE(pRenderer->m_BakeState.m_bVisible);
	// Having nothing to draw does not exempt a renderer from the visibility check, so its state is
	// right if it gets a frame later.
	EXPECT_TRUE(pFrameless->m_BakeState.m_bNeedsRebake);
	EXPECT_EQ(m_Context.GetAABBs().size(), 1u) << "only the ground";
	m_pWorld->Render(m_Timer);
	EXPECT_EQ(Cell(5, 1, 5), 0u) << "a hidden model is unbaked";

	// Visibility and frame change in one frame: the visibility marks it, the frame change waits for a quiet frame.
	pParent->SetEnabled(true);
	VoxModel* pOther = Keep(Model(1));
	pRenderer->SetFrame(&pOther->m_Frames[0], false);
	Frame();
	// The first frame uses up the visibility change and leaves this flag standing; the second has
	// no other change and takes the new model in.
	EXPECT_TRUE(pRenderer->m_bModelChanged);
	Frame();
	EXPECT_FALSE(pRenderer->m_bModelChanged);
	EXPECT_NE(Cell(5, 1, 5), 0u);
}

TEST_F(RenderSystemTest, SpritesGoByAscendingLayerInRegistrationOrderWhenVisibleAndLoaded)
{
	Start();
	// A scale of 1.5 on both axes, which means a reference screen of 1280 x 720.
	m_Context.m_uiRenderWidth = 1920;
	m_Context.m_uiRenderHeight = 1080;
	// A stand-in for a GPU view: the render system only tests that one exists.
	DXView* pFakeView = reinterpret_cast<DXView*>(uintptr_t(16));
	TextureReference texture("t.png");
	texture.m_bLoaded = true;
	texture.m_pView = pFakeView;
	texture.m_uiSlot = 7;
	texture.m_uiWidth = 4;
	texture.m_uiHeight = 2;
	// Never marked as loaded, so the sprite that uses it must be left out.
	TextureReference unloaded("u.png");
	std::vector<SpriteRenderer*> sprites;
	// Added out of order and with one layer twice, so the result has to be sorted: -5, 0, 0, 3.
	for (int iLayer : {0, -5, 0, 3})
	{
		SpriteRenderer* pSprite = Spawn(glm::vec3(10.0f, 20.0f, 1.0f))->AddComponent<SpriteRenderer>();
		pSprite->SetRenderLayer(iLayer);
		pSprite->m_pTextureReference = &texture;
		pSprite->m_Color = VColor{255, 0, 51, 255};
		sprites.push_back(pSprite);
	}
	// Index 1 is the sprite on layer -5, which is submitted first. Only that one scales with the
	// screen, so the next one shows the unscaled values.
	sprites[1]->m_bUseScreenSpace = true;
	sprites[1]->m_bScaleWithScreen = true;
	SpriteRenderer* pHidden = Spawn(glm::vec3(0.0f))->AddComponent<SpriteRenderer>();
	pHidden->m_pTextureReference = &texture;
	pHidden->m_bEnabled = false;
	SpriteRenderer* pUnloaded = Spawn(glm::vec3(0.0f))->AddComponent<SpriteRenderer>();
	pUnloaded->m_pTextureReference = &unloaded;
	Frame();

	const std::vector<SpriteData>& submitted = m_Context.GetSprites();
	// Six sprites exist; the disabled one and the one with the unloaded texture are missing here.
	ASSERT_EQ(submitted.size(), 4u);
	EXPECT_EQ(submitted[0].m_iRenderLayer, -5);
	EXPECT_EQ(submitted[1].m_iRenderLayer, 0);
	EXPECT_EQ(submitted[2].m_iRenderLayer, 0);
	EXPECT_EQ(submitted[3].m_iRenderLayer, 3);
	EXPECT_EQ(submitted[0].m_uiScreenSpace, 1u);
	// Screen scale 1.5 at 1920 x 1080: the position scales, the quad by the smaller component.
	EXPECT_FLOAT_EQ(submitted[0].m_Model[3].x, 15.0f);
	EXPECT_FLOAT_EQ(submitted[0].m_Model[3].y, 30.0f);
	EXPECT_FLOAT_EQ(submitted[0].m_Model[0].x, 1.5f);
	EXPECT_FLOAT_EQ(submitted[1].m_Model[3].x, 10.0f);
	EXPECT_EQ(submitted[1].m_uiTextureSlot, 7u);
	EXPECT_EQ(submitted[1].m_TextureSize, glm::vec2(4.0f, 2.0f));
	// Colour bytes become fractions: 51 / 255 = 0.2.
	EXPECT_FLOAT_EQ(submitted[1].m_Colour.b, 0.2f);
	// Both textures live on this function's stack while the sprites last until TearDown, so the
	// pointers are taken away before the textures go.
	for (SpriteRenderer* pSprite : {sprites[0], sprites[1], sprites[2], sprites[3], pHidden, pUnloaded})
		pSprite->m_pTextureReference = nullptr;
}

TEST_F(RenderSystemTest, TextsAreOverlayWindowsNumberedByTheTextsDrawn)
{
	Start();
	ImGuiContext* pImgui = ImGui::CreateContext();
	ImGuiIO& io = ImGui::GetIO();
	// Keeps ImGui from writing a settings file during the test.
	io.IniFilename = nullptr;
	// ImGui has no platform backend here, so the test supplies the display size that NewFrame
	// needs.
	io.DisplaySize = ImVec2(1280, 720);
	unsigned char* pPixels = nullptr;
	int iWidth = 0, iHeight = 0;
	// Called to build the font atlas, which a render backend would otherwise see to; the returned
	// pixels are not used.
	io.Fonts->GetTexDataAsRGBA32(&pPixels, &iWidth, &iHeight);
	std::vector<TextRenderer*> texts;
	// The empty text comes first, so numbering by position would give the others 1 and 2 and not 0
	// and 1.
	for (const char* pText : {"", "first", "second"})
	{
		TextRenderer* pRenderer = Spawn(glm::vec3(100.0f, 50.0f, 0.0f))->AddComponent<TextRenderer>();
		pRenderer->m_sText = pText;
		texts.push_back(pRenderer);
	}
	// Outside an overlay frame texts are skipped, not drawn into a missing frame.
	Frame();
	// From here an overlay frame is open, so the next world frame does create the windows.
	ImGui::NewFrame();
	Frame();
	ImGuiWindow* pFirst = ImGui::FindWindowByName("Text Renderer 0");
	ImGuiWindow* pSecond = ImGui::FindWindowByName("Text Renderer 1");
	ASSERT_NE(pFirst, nullptr);
	ASSERT_NE(pSecond, nullptr);
	EXPECT_EQ(ImGui::FindWindowByName("Text Renderer 2"), nullptr) << "the empty text uses no number";
	EXPECT_EQ(pFirst->Flags & 0xFFFFF, 0xC334F);
	// Bottom-left screen anchor, centred window: y counts upwards from the bottom.
	EXPECT_FLOAT_EQ(pFirst->Pos.x, 100.0f - 0.5f * pFirst->Size.x);
	// The anchor is 50 above the bottom edge, 720 - 50 = 670 from the top, and half the window's
	// height moves its centre there.
	EXPECT_FLOAT_EQ(pFirst->Pos.y, 720.0f - 50.0f - 0.5f * pFirst->Size.y);
	EXPECT_EQ(GImGui->StyleVarStack.Size, 0) << "the style variables are popped";
	ImGui::EndFrame();
	ImGui::DestroyContext(pImgui);
}

TEST_F(RenderSystemTest, FadesRunOnTheFixedStepAndResumeFadesBackIn)
{
	Start();
	tes::test::FakeGameTimer quarter(0.25);
	m_pSystem->FixedTick(quarter);
	// One step of 0.25 s over a duration of 1 s adds 0.25.
	EXPECT_FLOAT_EQ(m_Context.m_fFade, 0.25f);
	m_pSystem->SetFadeDuration(0.5f);
	m_pSystem->FixedTick(quarter);
	m_pSystem->FixedTick(quarter);
	// With a duration of 0.5 s each step adds 0.5: 0.25, 0.75, then 1.25, cut to 1.
	EXPECT_FLOAT_EQ(m_Context.m_fFade, 1.0f) << "clamped at 1";
	m_pSystem->m_bFadeOut = true;
	m_pSystem->FixedTick(quarter);
	EXPECT_FLOAT_EQ(m_Context.m_fFade, 0.5f);
	// Halfway down does not count as faded out; that takes a fade of 0.
	EXPECT_FALSE(m_pSystem->IsFadedOut());
	m_pSystem->FixedTick(quarter);
	// One step more than needed: the fade is already 0 and must not go below it.
	m_pSystem->FixedTick(quarter);
	EXPECT_FLOAT_EQ(m_Context.m_fFade, 0.0f);
	EXPECT_TRUE(m_pSystem->IsFadedOut());
	// Zero and negative durations are replaced by 1, which also keeps the step from dividing by
	// zero.
	for (float fBad : {0.0f, -2.0f})
	{
		m_pSystem->SetFadeDuration(fBad);
		EXPECT_EQ(m_Context.m_fFadeDuration, 1.0f);
	}
	// A duration other than 1, so the last check shows that Resume resets it.
	m_pSystem->SetFadeDuration(3.0f);
	m_pWorld->Resume();
	EXPECT_FALSE(m_pSystem->m_bFadeOut);
	EXPECT_EQ(m_Context.m_fFade, 0.0f);
	EXPECT_EQ(m_Context.m_fFadeDuration, 1.0f);
}

TEST_F(RenderSystemTest, AnimatorsAdvanceWholeFramesAndKeepTheFraction)
{
	Start();
	VoxModel* pAnimation = Keep(Model(4));
	Entity* pEntity = Spawn(glm::vec3(8.0f, 2.0f, 8.0f));
	// Added without a frame, because the animator is to supply it.
	VoxRenderer* pRenderer = AddRenderer(pEntity, nullptr);
	VoxAnimator* pAnimator = pEntity->AddComponent<VoxAnimator>();
	// Path and model are added in pairs, so index 0 means the same animation in both lists.
	pAnimator->m_AnimationPaths.push_back("walk.anim.vox");
	pAnimator->m_Animations.push_back(pAnimation);
	Frame();
	// Set after the first frame, which may already have moved the animation, so the sums below
	// start from known values.
	pAnimator->m_uiCurrentFrame = 3;
	pAnimator->m_fFrameTime = 0.0f;
	tes::test::FakeGameTimer quarter(0.25);
	m_pSystem->FixedTick(quarter); // 10 fps x 0.25 s = 2.5 frames
	EXPECT_EQ(pAnimator->m_uiCurrentFrame, 1u) << "(3 + 2) mod 4";
	EXPECT_FLOAT_EQ(pAnimator->m_fFrameTime, 0.5f);
	// The advance also hands the new frame to the renderer on the same entity.
	EXPECT_EQ(pRenderer->m_pFrame, &pAnimation->m_Frames[1]);
	// Only index 0 exists. The step has to leave the time alone and not read past the list.
	pAnimator->m_uiAnimationIndex = 5;
	m_pSystem->FixedTick(quarter);
	EXPECT_FLOAT_EQ(pAnimator->m_fFrameTime, 0.5f) << "an invalid animation index is skipped";
}

TEST_F(RenderSystemTest, TheRenderGridLinkChecksBoundsAndFlagsOnlyChanges)
{
	Start();
	// Painting the ground has already marked the data as changed, so the flag is cleared to make
	// the next checks mean something.
	m_Context.ClearVoxelDataDirty();
	// The cell is already empty, so writing 0 is no change and must not cause an upload.
	m_pSystem->SetCell(3, 2, 1, 0u);
	EXPECT_FALSE(m_Context.IsVoxelDataDirty()) << "unchanged";
	m_pSystem->SetCell(3, 2, 1, 0xFF00FF00u);
	EXPECT_TRUE(m_Context.IsVoxelDataDirty());
	EXPECT_EQ(m_pSystem->GetCell(3, 2, 1), 0xFF00FF00u);
	EXPECT_EQ(Cell(3, 2, 1), 0xFF00FF00u);
	// Each write is outside on one axis. Without a check for each axis, (16, 0, 0) would land on
	// index 16, which is cell (0, 1, 0), and (0, 8, 0) on index 128, which is cell (0, 0, 1).
	m_pSystem->SetCell(16, 0, 0, 1u);
	m_pSystem->SetCell(0, 8, 0, 1u);
	m_pSystem->SetCell(0, 0, 0xFFFFFFFFu, 1u);
	EXPECT_EQ(m_pSystem->GetCell(16, 0, 0), 0u);
	EXPECT_EQ(Cell(0, 0, 0), 0xff323232u);
}

TEST_F(RenderSystemTest, UnregisteringUnknownComponentsDoesNothingAndDestructionClearsTheGrid)
{
	Start();
	VoxModel* pModel = Keep(Model(1));
	Entity* pEntity = Spawn(glm::vec3(5.0f, 2.0f, 5.0f));
	VoxRenderer* pRenderer = AddRenderer(pEntity, pModel);
	Frame();
	// Built directly and not through AddComponent, so the render system has never registered it.
	VoxRenderer stranger(pEntity);
	m_pSystem->Unregister(&stranger);
	EXPECT_EQ(m_pSystem->m_VoxRenderers.size(), 1u);
	// The registered model is still baked: 5 - 1 = 4 on x and z, 2 - 1 = 1 on y.
	EXPECT_NE(Cell(4, 1, 4), 0u);
	pEntity->SetStatic(true);
	EXPECT_TRUE(pRenderer->m_bForceRebake) << "a static change re-registers the model";
	// Registering again must not leave a second entry for the same renderer.
	EXPECT_EQ(m_pSystem->m_VoxRenderers.size(), 1u);
	m_pWorld->Unload();
	m_pWorld.reset();
	EXPECT_EQ(m_Context.m_fFade, 1.0f);
	// The context outlives the world, so its buffer can still be read. The ground has to be gone
	// as well as the model, or the next world would start with old cells.
	for (uint32_t i = 0; i < 16 * 8 * 16; ++i)
		ASSERT_EQ(m_Context.m_pVoxelData[i], 0u);
}

TEST_F(RenderSystemTest, AGridTooLargeForTheVoxelBufferIsLoggedAndLeftEmpty)
{
	// Start is not used because it would allocate a physics cell for every cell of the grid, here
	// 2048 * 512 * 2048 = 2^31.
	m_App.GetPlatform().m_pRenderContext = &m_Context;
	m_pWorld = std::make_unique<World>(&m_App);
	// The physics grid holds no cells here (no chunk slots are filled), so its size costs nothing.
	m_pPhysics = new PhysicsSystem(m_pWorld.get(), glm::vec3(2048.0f, 512.0f, 2048.0f), 1, 10, glm::uvec3(256, 512, 256));
	m_pWorld->m_pPhysicsSystem = m_pPhysics;
	m_pWorld->PreLoad();
	m_pWorld->Initialize();
	m_pSystem = dynamic_cast<RenderSystem*>(m_pWorld->m_pRenderSystem);
	ASSERT_NE(m_pSystem, nullptr);
	// The grid is refused as a whole and not cut to fit: size and count are both 0, with a single
	// log message.
	EXPECT_EQ(m_pSystem->m_GridSize, glm::uvec3(0u));
	EXPECT_EQ(m_pSystem->m_uiCellCount, 0u);
	EXPECT_EQ(m_App.GetLogger().GetMessageCount(), 1u);
	// With a size of 0 every coordinate is out of bounds, so the write is dropped and the read
	// gives 0.
	m_pSystem->SetCell(1, 1, 1, 5u);
	EXPECT_EQ(m_pSystem->GetCell(1, 1, 1), 0u);
	// A full frame has to run with the empty grid too.
	Frame();
}
