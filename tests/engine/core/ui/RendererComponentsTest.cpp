/*
 * Checks how sprites and texts scale, clamp and hold textures, with a fake render context in place
 * of a GPU. The fixture attaches that context before a test adds its components, so a texture
 * request runs from the component through the resource manager's cache into the fake loader. Tests
 * set state directly on the components, run frames where activation or destruction must take
 * effect, then read reference counts and cache entries. Teardown has to clear the world and the
 * cache while the context is still attached.
 */
#include "UITestFixture.h"

#include "core/ecs/systems/render/RenderSystem.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/TextureReference.h"
#include "core/ui/SpriteRenderer.h"
#include "core/ui/TextRenderer.h"

namespace
{
// Loads every texture as a 64 x 32 image, except paths holding "missing".
class LoadingRenderContext : public RenderContext
{
public:
	bool LoadTexture(TextureReference* pTexture) override
	{
		// A refused path returns before any field is written, so the reference keeps the view and
		// size it came with.
		if (pTexture->m_sPath.find("missing") != std::string::npos)
			return false;
		// The view only has to be non-null. It points at an int, so nothing may read through it as
		// a real view.
		pTexture->m_pView = reinterpret_cast<DXView*>(&m_iViewStandIn);
		pTexture->m_uiWidth = 64;
		pTexture->m_uiHeight = 32;
		return true;
	}
	void UnloadTexture(TextureReference* pTexture) override { pTexture->m_pView = nullptr; }
	int m_iViewStandIn = 0;
};

class RendererComponentsTest : public UITest
{
protected:
	void SetUp() override
	{
		UITest::SetUp();
		// The platform keeps a raw pointer to a member of this fixture, so TearDown must reset it
		// before the fixture is destroyed.
		m_pApplication->GetPlatform().m_pRenderContext = &m_RenderContext;
		m_pEntity = new Entity(m_pWorld);
		m_pWorld->AddEntity(m_pEntity);
	}
	void TearDown() override
	{
		// The order matters: sprites give back their references as the world goes, then the cache
		// is emptied while UnloadTexture can still be reached, and only then is the context
		// detached.
		m_pApplication->GetWorldManager().Clear();
		m_pApplication->GetResourceManager().ClearCache(m_pApplication->GetResourceManager().m_Textures);
		m_pApplication->GetPlatform().m_pRenderContext = nullptr;
		UITest::TearDown();
	}

	LoadingRenderContext m_RenderContext;
	Entity* m_pEntity = nullptr;
};
} // namespace

TEST_F(RendererComponentsTest, ScreenScaleFollowsTheRenderSizeOnlyForScaledScreenSprites)
{
	SpriteRenderer* pSprite = m_pEntity->AddComponent<SpriteRenderer>();
	pSprite->m_bScaleWithScreen = true;
	RenderContext context;
	// Both the context and the render system live on the stack and die before TearDown clears the
	// sprite, so the sprite's pointer to them is reset before the test ends.
	RenderSystem renderSystem(m_pWorld);
	renderSystem.m_pRenderContext = &context;
	pSprite->m_pRenderSystem = &renderSystem;
	context.m_uiRenderWidth = 1920;
	context.m_uiRenderHeight = 1080;
	EXPECT_EQ(pSprite->GetScreenScale(), glm::vec2(1.0f)) << "not in screen space";

	pSprite->m_bUseScreenSpace = true;
	struct Case
	{
		uint32_t uiWidth, uiHeight;
		float fRenderScale;
		glm::vec2 expected;
	};
	// Each axis is render size times render scale over the 1280 x 720 reference: 1920 / 1280 = 1.5
	// and 1080 / 720 = 1.5. The 1280 x 1024 row shows that the axes scale independently, the 1 x 1
	// row that no lower limit applies.
	const Case cases[] = {
		{1920, 1080, 1.0f, {1.5f, 1.5f}},
		{1280, 1024, 1.0f, {1.0f, 1024.0f / 720.0f}},
		{1280, 720, 0.5f, {0.5f, 0.5f}},
		{1, 1, 1.0f, {1.0f / 1280.0f, 1.0f / 720.0f}},
	};
	for (const Case& c : cases)
	{
		context.m_uiRenderWidth = c.uiWidth;
		context.m_uiRenderHeight = c.uiHeight;
		context.m_fRenderScale = c.fRenderScale;
		const glm::vec2 scale = pSprite->GetScreenScale();
		EXPECT_FLOAT_EQ(scale.x, c.expected.x) << c.uiWidth << "x" << c.uiHeight;
		EXPECT_FLOAT_EQ(scale.y, c.expected.y) << c.uiWidth << "x" << c.uiHeight;
	}

	// Not yet accepted by a render system: the 1280 x 720 reference stands in.
	pSprite->m_pRenderSystem = nullptr;
	EXPECT_EQ(pSprite->GetScreenScale(), glm::vec2(1.0f));
}

TEST_F(RendererComponentsTest, SpriteDefaultsAndRenderLayerClamp)
{
	SpriteRenderer* pSprite = m_pEntity->AddComponent<SpriteRenderer>();
	EXPECT_EQ(pSprite->m_Color, (VColor{255, 255, 255, 255}));
	EXPECT_EQ(pSprite->m_eAlignment, Centered);
	EXPECT_EQ(pSprite->m_eScreenAlignment, BottomLeft);
	EXPECT_EQ(pSprite->m_Tiling, glm::vec2(1.0f));
	EXPECT_EQ(pSprite->m_CullingEnd, glm::vec2(1.0f));
	EXPECT_EQ(pSprite->m_pTextureReference, nullptr);
	// Layers are held within -9999 to 9999; 42 shows that a value inside the range passes
	// unchanged.
	for (auto [iIn, iOut] : {std::pair{12000, 9999}, {-20000, -9999}, {42, 42}})
	{
		pSprite->SetRenderLayer(iIn);
		EXPECT_EQ(pSprite->GetRenderLayer(), iOut);
	}
	EXPECT_EQ(GetAlignmentAnchor(BottomCenter), glm::vec2(0.5f, 1.0f));
	// A value outside the enumeration falls back to the centre anchor.
	EXPECT_EQ(GetAlignmentAnchor(static_cast<RenderAlignment>(42)), glm::vec2(0.5f));
}

TEST_F(RendererComponentsTest, SpritesShareTexturesAndGiveThemBack)
{
	ResourceManager& resources = m_pApplication->GetResourceManager();
	SpriteRenderer* pFirst = m_pEntity->AddComponent<SpriteRenderer>();
	Entity* pOther = new Entity(m_pWorld);
	m_pWorld->AddEntity(pOther);
	SpriteRenderer* pSecond = pOther->AddComponent<SpriteRenderer>();

	// A path set before the sprite is active is only stored; the texture comes with its PreTick.
	pFirst->SetFile("Content/UI/Icon.png");
	EXPECT_EQ(pFirst->m_pTextureReference, nullptr);
	EXPECT_TRUE(resources.m_Textures.empty());
	Frame();
	TextureReference* pTexture = pFirst->m_pTextureReference;
	ASSERT_NE(pTexture, nullptr);
	EXPECT_TRUE(pTexture->m_bLoaded);
	EXPECT_EQ(pTexture->m_uiWidth, 64u);
	pFirst->SetFile("Content/UI/Icon.png");
	EXPECT_EQ(pTexture->m_iRefCount, 1) << "the same path takes no second reference";
	// The second sprite is already active after the Frame above, so its texture arrives at once
	// and comes from the cache.
	pSecond->SetFile("Content/UI/Icon.png");
	EXPECT_EQ(pSecond->m_pTextureReference, pTexture);
	EXPECT_EQ(pTexture->m_iRefCount, 2);

	pFirst->SetFile("");
	EXPECT_EQ(pFirst->m_pTextureReference, nullptr);
	EXPECT_EQ(pTexture->m_iRefCount, 1);
	EXPECT_EQ(resources.m_Textures.count("Content/UI/Icon.png"), 1u);

	// A missing image is logged and kept unloaded; the last holder's death drops it from the cache.
	const size_t uiMessages = m_pApplication->GetLogger().GetMessageCount();
	// Changing the path gives up the last reference to the icon, so its cache entry goes and
	// pTexture must not be read from here on.
	pSecond->SetFile("Content/UI/missing.png");
	EXPECT_EQ(resources.m_Textures.count("Content/UI/Icon.png"), 0u);
	ASSERT_NE(pSecond->m_pTextureReference, nullptr);
	EXPECT_FALSE(pSecond->m_pTextureReference->m_bLoaded);
	// Asserted before the last message is read, so that back() is known to be the one this load
	// added.
	ASSERT_EQ(m_pApplication->GetLogger().GetMessageCount(), uiMessages + 1);
	const LogMessage* pMessage = m_pApplication->GetLogger().m_Messages.back();
	EXPECT_EQ(pMessage->m_iLevel, LL_WARNING);
	EXPECT_EQ(pMessage->m_sCategory, "ResourceManager");
	EXPECT_EQ(pMessage->m_sMessage,
		"Failed to load Texture resource! Resource doesn't exists or not readable at location: Content/UI/missing.png");
	pOther->Destroy();
	Frame();
	EXPECT_EQ(resources.m_Textures.count("Content/UI/missing.png"), 0u);
}

TEST_F(RendererComponentsTest, TextScaleLivesInTheTransform)
{
	TextRenderer* pText = m_pEntity->AddComponent<TextRenderer>();
	EXPECT_TRUE(pText->m_bWrap);
	EXPECT_FALSE(pText->m_bScaleWithScreen);
	EXPECT_EQ(pText->m_eAlignment, Centered);
	EXPECT_EQ(pText->m_eScreenAlignment, BottomLeft);
	EXPECT_EQ(pText->m_pRenderSystem, nullptr);
	EXPECT_FLOAT_EQ(pText->GetScale(), 1.0f);

	// Three different components show which number is reported: 1.0 is neither x, z nor their
	// average. Setting the scale then overwrites all three with 2.0.
	m_pEntity->GetTransform()->SetScale(glm::vec3(2.0f, 1.0f, 3.0f), false);
	EXPECT_FLOAT_EQ(pText->GetScale(), 1.0f);
	pText->SetScale(2.0f);
	EXPECT_EQ(m_pEntity->GetTransform()->GetScale(), glm::vec3(2.0f));
	EXPECT_FLOAT_EQ(pText->GetScale(), 2.0f);
}
