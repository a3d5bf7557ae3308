/*
 * Tests sliders from input binding through stepping to the layout of bar and handles. BuildSlider
 * assembles a slider with its sprites and handles, and value changes from all sliders of a test
 * land in one list. Keys reach a slider only after a Frame has started it, and stepping also needs
 * it to be focused. Layout tests set sizes and scales by hand and compare exact positions, so
 * their numbers depend on the 200 x 20 track.
 */
#include "UITestFixture.h"

#include "core/ecs/systems/render/RenderSystem.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/TextureReference.h"
#include "core/ui/SpriteRenderer.h"
#include "core/ui/UISlider.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
class UISliderTest : public UITest
{
protected:
	void SetUp() override
	{
		UITest::SetUp();
		m_pCanvas = AddCanvas();
	}

	// A 200 x 20 track image from the texture cache, with one reference for the sprite that takes it.
	TextureReference* AcquireTrack()
	{
		ResourceManager& resources = m_pApplication->GetResourceManager();
		// Sliders built in the same test share this cache entry, each background holding a
		// reference of its own.
		TextureReference* pTexture = resources.Acquire(resources.m_Textures, std::string("Track.png"));
		pTexture->m_uiWidth = 200;
		pTexture->m_uiHeight = 20;
		pTexture->m_bLoaded = true;
		return pTexture;
	}

	// A slider with a background and a bar sprite and three handles under the background.
	UISlider* BuildSlider(const char* szName)
	{
		UISlider* pSlider = AddUnder<UISlider>(m_pCanvas, szName);
		SpriteRenderer* pBackground = AddUnder<SpriteRenderer>(pSlider->GetOwner(), "Background");
		SpriteRenderer* pBar = AddUnder<SpriteRenderer>(pSlider->GetOwner(), "Bar");
		// Assigned directly rather than through SetFile, so the reference taken by AcquireTrack
		// passes to the sprite without a load.
		pBackground->m_pTextureReference = AcquireTrack();
		pSlider->m_pBackground = pBackground;
		pSlider->m_pBar = pBar;
		// Handles hang under the background, so the local positions checked later are measured
		// from the track.
		Entity** ppHandles[] = {&pSlider->m_pHandle, &pSlider->m_pHandleFocused, &pSlider->m_pHandleDisabled};
		for (Entity** ppHandle : ppHandles)
		{
			*ppHandle = new Entity(m_pWorld);
			(*ppHandle)->SetParent(pBackground->GetOwner());
			m_pWorld->AddEntity(*ppHandle);
		}
		pSlider->m_OnValueChanged.Subscribe(this, [this](UISlider*, float fValue) { m_Values.push_back(fValue); });
		return pSlider;
	}

	static std::string Handles(const UISlider* pSlider)
	{
		std::string s;
		s += pSlider->m_pHandle->IsEnabled() ? 'H' : '.';
		s += pSlider->m_pHandleFocused->IsEnabled() ? 'F' : '.';
		s += pSlider->m_pHandleDisabled->IsEnabled() ? 'D' : '.';
		return s;
	}

	// Adds up the held-key callbacks of one action over all player controllers. A missing map or
	// action counts as zero, so the result also holds before anything is bound.
	static size_t BoundCallbacks(InputContextNew& input, const char* szAction)
	{
		size_t uiCount = 0;
		for (PlayerController& player : input.m_PlayerControllers)
		{
			InputBindingMap* pMap = player.m_BindingMaps.FindMap("UIInput");
			InputBindingAction* pAction = pMap ? pMap->FindAction(szAction) : nullptr;
			if (pAction)
				uiCount += pAction->m_Triggers[BS_HELD].m_Callbacks.size();
		}
		return uiCount;
	}

	Canvas* m_pCanvas = nullptr;
	std::vector<float> m_Values;
};
} // namespace

TEST_F(UISliderTest, AHeldKeyStepsTheFocusedSliderAtItsRate)
{
	UISlider* pSlider = BuildSlider("Volume");
	UISlider* pOther = BuildSlider("Other");
	Frame();
	ASSERT_EQ(m_pCanvas->m_pFocused, pSlider);
	EXPECT_EQ(Handles(pOther), "H..");

	// 20 ms frames against a 30 ms interval: a step every second frame. The key's first frame is its press
	// frame, the held frames follow.
	SetKey(IC_RIGHT, true);
	// Frame 1 is the press, frames 2 to 10 are held. Steps fall on frames 2, 4, 6, 8 and 10, as 20
	// ms is short of the interval and 40 ms is past it: five steps of 0.005, or 0.025. Both
	// sliders write to m_Values, so the count also shows that the other one stayed silent.
	for (int i = 0; i < 10; ++i)
		Frame(0.02f);
	EXPECT_EQ(m_Values.size(), 5u);
	EXPECT_NEAR(pSlider->m_fValue, 5 * 0.005f, 1e-6f);
	EXPECT_EQ(pOther->m_fValue, 0.0f) << "only the focused slider steps";

	// A 5 ms interval steps on every frame; the left key lowers the value.
	SetKey(IC_RIGHT, false);
	// A frame with the key up ends the hold before the interval changes.
	Frame(0.02f);
	pSlider->SetStepIntervalMS(5.0f);
	EXPECT_FLOAT_EQ(pSlider->GetStepIntervalMS(), 5.0f);
	m_Values.clear();
	Pad(1).dpad.left = true;
	for (int i = 0; i < 4; ++i)
		Frame(0.02f);
	// Four frames are one press and three held ones, so three steps down: 0.025 - 0.015 = 0.010.
	EXPECT_EQ(m_Values.size(), 3u);
	EXPECT_NEAR(pSlider->m_fValue, 2 * 0.005f, 1e-6f);
}

TEST_F(UISliderTest, SetValueClampsIgnoresNaNAndTheStoredValue)
{
	UISlider* pSlider = BuildSlider("Slider");
	// Zero is already the stored value, so no change is reported; NaN is dropped without touching
	// the value.
	pSlider->SetValue(0.0f);
	pSlider->SetValue(std::numeric_limits<float>::quiet_NaN());
	EXPECT_TRUE(m_Values.empty());
	// The comparison uses the value as passed, before clamping. 1.7 is stored as 1.0 and reported;
	// 1.2 differs from the stored 1.0, so 1.0 is reported again; 1.0 itself is silent; -3.0
	// becomes 0.0.
	pSlider->SetValue(1.7f);
	pSlider->SetValue(1.2f);
	pSlider->SetValue(1.0f);
	pSlider->SetValue(-3.0f);
	EXPECT_EQ(m_Values, (std::vector<float>{1.0f, 1.0f, 0.0f}));
	pSlider->SetStepSize(4.0f);
	EXPECT_EQ(pSlider->m_fStepSize, 1.0f);
}

TEST_F(UISliderTest, LayoutCutsTheBarAndPlacesTheHandles)
{
	UISlider* pSlider = BuildSlider("Slider");
	pSlider->SetValue(0.25f);
	EXPECT_EQ(pSlider->m_pBar->m_CullingEnd, glm::vec2(1.0f)) << "no layout before the slider is initialized";
	Frame();
	// No render system yet: screen scale 1. Track 200 px x world scale 2.
	pSlider->m_pBackground->GetOwner()->GetTransform()->SetScale(glm::vec3(2.0f), false);
	// The scale was changed on the transform, not through a slider setter, so the layout is
	// requested explicitly. The length is 200 x 2 = 400, and a quarter of it puts the handle at
	// 100.
	pSlider->UpdateLayout();
	EXPECT_EQ(pSlider->m_pBar->m_CullingEnd, glm::vec2(0.25f, 1.0f));
	EXPECT_EQ(pSlider->m_pHandle->GetTransform()->GetLocalPosition(), glm::vec3(100.0f, 0.0f, 0.0f));

	// Inverted: the right key lowers the value, the bar shows value..end, handles at (1 - value) of the length.
	pSlider->SetInverted(true);
	// SetInverted lays out by itself: the bar is cut from 0.25 to 1, and the handle sits at 0.75 x
	// 400 = 300.
	EXPECT_EQ(pSlider->m_pBar->m_CullingStart, glm::vec2(0.25f, 0.0f));
	EXPECT_EQ(pSlider->m_pBar->m_CullingEnd, glm::vec2(1.0f));
	EXPECT_EQ(pSlider->m_pHandleFocused->GetTransform()->GetLocalPosition(), glm::vec3(300.0f, 0.0f, 0.0f));
	const float fBefore = pSlider->m_fValue;
	SetKey(IC_D, true);
	// The first frame only registers the press; the step comes with the second, held frame.
	Frame(0.05f);
	Frame(0.05f);
	EXPECT_LT(pSlider->m_fValue, fBefore);
	SetKey(IC_D, false);

	// Vertical, screen space and scaled with a 1920 x 1080 render size (screen scale 1.5).
	RenderContext context;
	context.m_uiRenderWidth = 1920;
	context.m_uiRenderHeight = 1080;
	RenderSystem renderSystem(m_pWorld);
	renderSystem.m_pRenderContext = &context;
	// Borrowed from the stack, so the pointer is cleared at the end of the test, before the render
	// system goes and the world is torn down.
	pSlider->m_pBackground->m_pRenderSystem = &renderSystem;
	pSlider->m_pBackground->m_bUseScreenSpace = true;
	pSlider->m_pBackground->m_bScaleWithScreen = true;
	pSlider->SetInverted(false);
	pSlider->SetOrientation(Vertical);
	pSlider->SetValue(0.5f);
	EXPECT_EQ(pSlider->m_pBackground->m_eAlignment, BottomCenter);
	// A vertical bar is cut along y and keeps its full width.
	EXPECT_EQ(pSlider->m_pBar->m_CullingEnd, glm::vec2(1.0f, 0.5f));
	// trunc(20 x 1.5) x 2 x 0.5 = 30 screen pixels, 20 in handle units.
	EXPECT_EQ(pSlider->m_pHandle->GetTransform()->GetLocalPosition(), glm::vec3(0.0f, 20.0f, 0.0f));

	// A zero render size keeps the handles at the start.
	context.m_uiRenderWidth = 0;
	context.m_uiRenderHeight = 0;
	// Changing the render size does not notify the slider, hence the explicit call. The handle
	// must land on exact zeros even though the screen scale is zero.
	pSlider->UpdateLayout();
	EXPECT_EQ(pSlider->m_pHandle->GetTransform()->GetLocalPosition(), glm::vec3(0.0f));
	pSlider->m_pBackground->m_pRenderSystem = nullptr;
}

TEST_F(UISliderTest, OrientationRebindsOnlyAfterStartAndKeepsOnePair)
{
	UISlider* pSlider = BuildSlider("Slider");
	pSlider->SetOrientation(Vertical);
	EXPECT_TRUE(pSlider->m_BindingIds.empty()) << "before Start the input maps are left alone";
	Frame();
	// Start binds the orientation stored beforehand, so only vertical actions carry callbacks.
	EXPECT_EQ(BoundCallbacks(*m_pInput, "Slider_Vertical_Increment_UI"), 2u);
	EXPECT_EQ(BoundCallbacks(*m_pInput, "Slider_Horizontal_Increment_UI"), 0u);

	pSlider->SetOrientation(Horizontal);
	// Two increment and two decrement callbacks make four ids. Leftover ids from the vertical
	// binding would raise the number.
	EXPECT_EQ(pSlider->m_BindingIds.size(), 4u);
	EXPECT_EQ(BoundCallbacks(*m_pInput, "Slider_Vertical_Increment_UI"), 0u);
	EXPECT_EQ(BoundCallbacks(*m_pInput, "Slider_Horizontal_Increment_UI"), 2u);
	EXPECT_EQ(BoundCallbacks(*m_pInput, "Slider_Horizontal_Decrement_UI"), 2u);
	EXPECT_EQ(pSlider->m_pBackground->m_eAlignment, LeftCenter);

	// Destroying the slider unbinds it.
	pSlider->GetOwner()->Destroy();
	// The removal is checked after a frame has run. A callback left behind would call into a
	// slider that no longer exists.
	Frame();
	EXPECT_EQ(BoundCallbacks(*m_pInput, "Slider_Horizontal_Increment_UI"), 0u);
}

TEST_F(UISliderTest, AProgressBarBindsNothingNeverStepsAndShowsNoHandle)
{
	UISlider* pBar = BuildSlider("Progress");
	// Set before the first Frame, so the slider starts as a progress bar and never binds.
	pBar->SetIsProgressBar(true);
	EXPECT_FALSE(pBar->m_bFocusable);
	Frame();
	EXPECT_TRUE(pBar->m_BindingIds.empty());
	EXPECT_EQ(Handles(pBar), "...");
	EXPECT_TRUE(m_pCanvas->m_Focusables.empty());
	// Selection is forced because the Canvas does not list this bar as focusable. Step must
	// therefore refuse because it is a progress bar, not because it is unselected.
	pBar->m_bSelected = true;
	pBar->Step(true);
	EXPECT_EQ(pBar->m_fValue, 0.0f);
	// Setting the value from code still works and cuts the bar.
	pBar->SetValue(0.5f);
	EXPECT_EQ(pBar->m_pBar->m_CullingEnd, glm::vec2(0.5f, 1.0f));
	EXPECT_EQ(pBar->m_pHandle->GetTransform()->GetLocalPosition(), glm::vec3(0.0f)) << "handles are not moved";
}
