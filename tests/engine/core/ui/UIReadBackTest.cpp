// A canvas with a sprite and a text drawn by the render system on lavapipe and read back from the screen.
#include "engine/core/ecs/systems/render/RenderSystemScene.h"

#include "core/platform/rendering/managers/TextureManager.h"
#include "core/resources/TextureReference.h"
#include "core/ui/Canvas.h"
#include "core/ui/SpriteRenderer.h"
#include "core/ui/TextRenderer.h"

#include <gtest/gtest.h>

using namespace rendertest;

namespace
{
#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

class UIReadBackTest : public RenderSceneTest
{
protected:
	void SetUp() override
	{
		// The software rasteriser's own threads are not this folder's subject under ThreadSanitizer.
		if (kUnderThreadSanitizer)
			GTEST_SKIP() << "GPU read-back is not run under ThreadSanitizer";
	}
	void TearDown() override
	{
		RenderSceneTest::TearDown();
		delete m_pTexture;
	}

	// A texture of the context's texture manager, as a loaded texture reference.
	TextureReference* MakeTexture(const std::vector<uint32_t>& texels, uint32_t uiWidth, uint32_t uiHeight)
	{
		m_pTexture = new TextureReference("test texture");
		TextureManager* pTextures = m_pContext->m_pTextureManager;
		m_pTexture->m_uiSlot = pTextures->CreateTexture(m_pContext->GetEngine("Texture"), "test texture",
			reinterpret_cast<const uint8_t*>(texels.data()), uiWidth, uiHeight);
		m_pTexture->m_pView = pTextures->GetTexture(m_pTexture->m_uiSlot);
		m_pTexture->m_uiWidth = uiWidth;
		m_pTexture->m_uiHeight = uiHeight;
		m_pTexture->m_bLoaded = true;
		return m_pTexture;
	}

	template <typename T>
	T* AddChild(Canvas* pCanvas, const glm::vec3& position, const glm::vec3& scale)
	{
		Entity* pEntity = new Entity(m_pWorld.get());
		pEntity->SetParent(pCanvas);
		pEntity->GetTransform()->SetPosition(position, false);
		pEntity->GetTransform()->SetScale(scale, false);
		m_pWorld->AddEntity(pEntity);
		return pEntity->AddComponent<T>();
	}

	TextureReference* m_pTexture = nullptr;
};
} // namespace

TEST_F(UIReadBackTest, CanvasSpriteAndTextAppearOnScreen)
{
	StartScene();
	StartOverlay();
	Canvas* pCanvas = new Canvas(m_pWorld.get());
	m_pWorld->AddEntity(pCanvas);

	// A 2 x 2 red sprite scaled 4 times, its top-left corner at pixel (8, 8).
	SpriteRenderer* pSprite = AddChild<SpriteRenderer>(pCanvas, glm::vec3(8.0f, -8.0f, 0.0f), glm::vec3(4.0f, 4.0f, 1.0f));
	pSprite->m_bUseScreenSpace = true;
	pSprite->m_eAlignment = TopLeft;
	pSprite->m_eScreenAlignment = TopLeft;
	pSprite->m_pTextureReference = MakeTexture(std::vector<uint32_t>(4, kRed), 2, 2);

	// White text at twice the font size, its window's top-left corner at pixel (0, 34).
	TextRenderer* pText = AddChild<TextRenderer>(pCanvas, glm::vec3(0.0f, -34.0f, 0.0f), glm::vec3(2.0f));
	pText->m_sText = "WWWW";
	pText->m_eAlignment = TopLeft;
	pText->m_eScreenAlignment = TopLeft;
	pText->m_bWrap = false;

	// Texts are auto-sized windows: the library measures them on their first frame and shows them after.
	Settle();
	Settle();
	EXPECT_EQ(pSprite->m_pRenderSystem, m_pRenderSystem);
	EXPECT_EQ(pText->m_pRenderSystem, m_pRenderSystem);
	const std::vector<uint8_t> screen = Screen();
	EXPECT_EQ(Dominant(ScreenAt(screen, glm::ivec2(12, 12))), 0) << std::hex << ScreenAt(screen, glm::ivec2(12, 12));
	EXPECT_NE(Dominant(ScreenAt(screen, glm::ivec2(20, 12))), 0) << "the sprite is 8 pixels wide";
	EXPECT_NE(Dominant(ScreenAt(screen, glm::ivec2(12, 20))), 0) << "and 8 pixels high";

	auto countWhite = [this](const std::vector<uint8_t>& image, int y0, int y1) {
		int n = 0;
		for (int y = y0; y < y1; ++y)
			for (int x = 0; x < 64; ++x)
			{
				const uint32_t t = ScreenAt(image, glm::ivec2(x, y));
				n += Channel(t, 0) > 200 && Channel(t, 1) > 200 && Channel(t, 2) > 200;
			}
		return n;
	};
	EXPECT_GT(countWhite(screen, 34, 62), 20) << "the text's glyphs";
	EXPECT_EQ(countWhite(screen, 0, 30), 0) << "nothing white above the text";

	// An empty text draws no window.
	pText->m_sText.clear();
	Settle();
	EXPECT_EQ(countWhite(Screen(), 34, 62), 0);
}
