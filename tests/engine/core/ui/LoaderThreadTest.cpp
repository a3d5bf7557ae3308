#include "UITestFixture.h"

#include "core/ui/SpriteRenderer.h"
#include "core/ui/TextRenderer.h"
#include "core/ui/UIButton.h"
#include "core/ui/UISlider.h"

#include <thread>

namespace
{
// Stands in for the world-file reader: a menu's Canvas, a button, a slider and sprites with their settings.
bool LoadMenu(World* pWorld, const std::string& sPath)
{
	Canvas* pCanvas = new Canvas(pWorld);
	pCanvas->SetNavigatable(false);
	pCanvas->SetNavigatable(true);
	pWorld->AddEntity(pCanvas);
	for (int i = 0; i < 50; ++i)
	{
		Entity* pEntity = new Entity(pWorld);
		pEntity->SetParent(pCanvas);
		pWorld->AddEntity(pEntity);
		UIButton* pButton = new UIButton(pEntity);
		pButton->SetFocusable(false);
		pEntity->AddComponent(pButton);
		UISlider* pSlider = new UISlider(pEntity);
		pSlider->SetOrientation(Vertical);
		pSlider->SetInverted(true);
		pSlider->SetValue(0.5f);
		pSlider->SetIsProgressBar(false);
		pEntity->AddComponent(pSlider);
		SpriteRenderer* pSprite = new SpriteRenderer(pEntity);
		pSprite->SetFile("Content/UI/Menu.png");
		pEntity->AddComponent(pSprite);
		TextRenderer* pText = new TextRenderer(pEntity);
		pText->SetScale(2.0f);
		pEntity->AddComponent(pText);
		pButton->m_pNavigationDown = pSlider;
	}
	return true;
}

class LoaderThreadTest : public UITest
{
protected:
	void SetUp() override
	{
		UITest::SetUp();
		World::SetWorldFileLoader(&LoadMenu);
	}
	void TearDown() override
	{
		World::SetWorldFileLoader(nullptr);
		UITest::TearDown();
	}
};
} // namespace

TEST_F(LoaderThreadTest, AMenuReadOnALoaderThreadLeavesInputAndTexturesToTheMainThread)
{
	// The main thread keeps building and destroying UI of its own world meanwhile.
	Canvas* pCanvas = AddCanvas();
	World* pLoaded = nullptr;
	std::thread loader([&] { pLoaded = World::LoadWorldOffThread(m_pApplication.get(), "Menu.wld"); });
	for (int i = 0; i < 50; ++i)
	{
		UIButton* pButton = AddUnder<UIButton>(pCanvas, "Button");
		Frame();
		pButton->GetOwner()->Destroy();
		Frame();
	}
	loader.join();
	ASSERT_NE(pLoaded, nullptr);

	// Nothing on the loader thread bound input or took textures.
	for (PlayerController& player : m_pInput->m_PlayerControllers)
	{
		InputBindingMap* pMap = player.m_BindingMaps.FindMap("UIInput");
		ASSERT_NE(pMap, nullptr) << "made by the main thread's Canvas";
		EXPECT_EQ(pMap->FindAction("Slider_Vertical_Increment_UI"), nullptr);
	}
	EXPECT_TRUE(m_pApplication->GetResourceManager().m_Textures.empty());

	// Run on the main thread, the menu binds and acquires as it starts.
	pLoaded->PreTick();
	pLoaded->Tick(0.02f);
	EXPECT_EQ(m_pApplication->GetResourceManager().m_Textures.count("Content/UI/Menu.png"), 1u);
	EXPECT_NE(m_pInput->m_PlayerControllers[0].m_BindingMaps.FindMap("UIInput")->FindAction("Slider_Vertical_Increment_UI"), nullptr);
	pLoaded->Unload();
	delete pLoaded;
}
