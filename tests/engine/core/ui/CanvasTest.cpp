/*
 * Builds small UI trees in a test world and checks which component a Canvas focuses and presses,
 * and which binding map each player has active. Input comes either from simulated keys and pads,
 * which take effect when Frame runs, or from direct calls on the Canvas. Components that record
 * their callbacks into one shared log let the tests compare the exact order of events across
 * components. Most tests start from a linked column of three, whose start-up events are cleared
 * from the log.
 */
#include "UITestFixture.h"

#include "core/ui/UIComponent.h"

#include <string>
#include <vector>

namespace
{
// Records every focus operation it receives into a shared log, prefixed with its entity's name.
class RecordingUI : public UIComponent
{
	RTTR_ENABLE(UIComponent)
public:
	RecordingUI(Entity* pOwner) : UIComponent(pOwner) {}
	// Only the two selection overrides also run the base class; the others do nothing but record.
	void OnSelect() override { UIComponent::OnSelect(); Record("Select"); }
	void OnDeselect(UIComponent* pNext) override { UIComponent::OnDeselect(pNext); Record("Deselect"); }
	void OnPress() override { Record("Press"); }
	void OnPressRepeat() override { Record("Repeat"); }
	void OnRelease() override { Record("Release"); }
	void OnClick() override { Record("Click"); }

	void Record(const char* szWhat)
	{
		// The log is attached only between SetUp and TearDown; without it, callbacks are dropped.
		if (s_pLog)
			s_pLog->push_back(m_pOwner->GetName() + "." + szWhat);
	}
	static std::vector<std::string>* s_pLog;
};
std::vector<std::string>* RecordingUI::s_pLog = nullptr;

class CanvasTest : public UITest
{
protected:
	void SetUp() override
	{
		UITest::SetUp();
		RecordingUI::s_pLog = &m_Log;
	}
	void TearDown() override
	{
		// Detached before the base tears down, so callbacks fired during that step are not
		// recorded.
		RecordingUI::s_pLog = nullptr;
		UITest::TearDown();
	}

	// A column of three components under one Canvas, linked up and down, with A as the first registered.
	void BuildColumn()
	{
		m_pCanvas = AddCanvas();
		m_pA = AddUnder<RecordingUI>(m_pCanvas, "A");
		m_pB = AddUnder<RecordingUI>(m_pCanvas, "B");
		m_pC = AddUnder<RecordingUI>(m_pCanvas, "C");
		// Links work in one direction only, so each neighbour needs its own. A has nothing above
		// it and C nothing below, which ends the column.
		m_pA->m_pNavigationDown = m_pB;
		m_pB->m_pNavigationDown = m_pC;
		m_pC->m_pNavigationUp = m_pB;
		m_pB->m_pNavigationUp = m_pA;
		// The first frame registers the components and focuses A. Clearing the log afterwards
		// removes those events, so tests see only what they cause.
		Frame();
		m_Log.clear();
	}

	std::vector<std::string> m_Log;
	Canvas* m_pCanvas = nullptr;
	RecordingUI* m_pA = nullptr;
	RecordingUI* m_pB = nullptr;
	RecordingUI* m_pC = nullptr;
};
} // namespace

TEST_F(CanvasTest, StartsOnTheFirstRegisteredComponentAndSwitchesEveryPlayerToUIInput)
{
	BuildColumn();
	EXPECT_EQ(m_pCanvas->m_Focusables, (std::vector<UIComponent*>{m_pA, m_pB, m_pC}));
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pA);
	EXPECT_TRUE(m_pA->m_bSelected);
	EXPECT_EQ(m_pCanvas->m_sPreviousMapName, "Default");
	EXPECT_EQ(ActiveMap(0), "UIInput");
	EXPECT_EQ(ActiveMap(1), "UIInput");

	// Disabling gives the remembered map back and keeps the focus.
	m_pCanvas->SetEnabled(false);
	EXPECT_EQ(ActiveMap(0), "Default");
	EXPECT_EQ(ActiveMap(1), "Default");
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pA);
}

TEST_F(CanvasTest, DefaultFocusWinsEvenWhenNotFocusable)
{
	m_pCanvas = AddCanvas();
	m_pA = AddUnder<RecordingUI>(m_pCanvas, "A");
	m_pB = AddUnder<RecordingUI>(m_pCanvas, "B");
	// Set before the first frame, when the starting focus is chosen. A is registered first and
	// would otherwise win.
	m_pB->m_bDefaultFocus = true;
	Frame();
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pB);
}

TEST_F(CanvasTest, KeysAndDPadMoveTheFocusOnRelease)
{
	BuildColumn();
	SetKey(IC_S, true);
	Frame();
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pA) << "navigation waits for the release";
	SetKey(IC_S, false);
	Frame();
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pB);

	TapKey(IC_DOWN);
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pC);

	// Player 1's own pad (pad 1).
	Pad(1).dpad.up = true;
	Frame();
	Pad(1).dpad.up = false;
	Frame();
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pB);
	// The three moves are A to B, B to C and back to B. In each, the old component is deselected
	// before the new one is selected.
	EXPECT_EQ(m_Log, (std::vector<std::string>{"A.Deselect", "B.Select", "B.Deselect", "C.Select", "C.Deselect", "B.Select"}));
}

TEST_F(CanvasTest, AStickMovesTheFocusOnceUntilItComesBack)
{
	BuildColumn();
	// Negative Y means down. Unlike a key, a stick moves the focus as soon as it is pushed, then
	// must return to the centre before it can move it again.
	Pad(1).thumbSticks.leftY = -0.9f;
	Frame();
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pB);
	Frame();
	Frame();
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pB) << "a held stick moves once";
	Pad(1).thumbSticks.leftY = 0.0f;
	Frame();
	Pad(1).thumbSticks.leftY = -0.9f;
	Frame();
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pC);
	Pad(1).thumbSticks.leftY = 0.0f;
	Frame();
	Pad(1).thumbSticks.rightY = 0.9f;
	Frame();
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pB);
}

TEST_F(CanvasTest, TwoPlayersNavigateOneCanvas)
{
	BuildColumn();
	// Player 2 (pad 0) moves down, player 1 (keyboard) moves down again, player 2 moves up.
	Pad(0).dpad.down = true;
	Frame();
	Pad(0).dpad.down = false;
	Frame();
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pB);
	TapKey(IC_S);
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pC);
	Pad(0).thumbSticks.leftY = 0.9f;
	Frame();
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pB);
	Pad(0).thumbSticks.leftY = 0.0f;

	// Player 2 confirms with the pad's A button: one click on the focused component.
	m_Log.clear();
	Pad(0).buttons.a = true;
	Frame();
	Frame();
	Pad(0).buttons.a = false;
	Frame();
	// The first frame with the button down gives Press, the second gives Repeat, and letting go
	// gives Release followed by Click.
	EXPECT_EQ(m_Log, (std::vector<std::string>{"B.Press", "B.Repeat", "B.Release", "B.Click"}));
}

TEST_F(CanvasTest, APressThatMovesAwayClicksNothing)
{
	BuildColumn();
	m_pCanvas->OnPressed();
	m_pCanvas->NavigateDown();
	m_pCanvas->OnReleased();
	// B receives a press and a release but no click, because the press began on A.
	EXPECT_EQ(m_Log, (std::vector<std::string>{"A.Press", "A.Deselect", "B.Select", "B.Press", "B.Release"}));
	EXPECT_EQ(m_pCanvas->m_pPressed, nullptr);
}

TEST_F(CanvasTest, AnInactiveCanvasIgnoresConfirmAndKeepsThePress)
{
	BuildColumn();
	m_pCanvas->OnPressed();
	m_pCanvas->SetEnabled(false);
	// Drops the A.Press recorded above, so an empty log proves that the two calls below reached
	// nothing.
	m_Log.clear();
	m_pCanvas->OnReleased();
	m_pCanvas->NavigateDown();
	EXPECT_TRUE(m_Log.empty());
	EXPECT_EQ(m_pCanvas->m_pPressed, m_pA);
	m_pCanvas->SetEnabled(true);
	// Enabling the Canvas again forgets the old press, so a later release cannot complete it as a
	// click.
	EXPECT_EQ(m_pCanvas->m_pPressed, nullptr);
}

TEST_F(CanvasTest, LinksToComponentsThatCannotTakeFocusAreSkippedAndLoopsEnd)
{
	BuildColumn();
	// B loses the focus ability but keeps its links, so the search goes through it from A to C.
	m_pB->SetFocusable(false);
	m_pCanvas->NavigateDown();
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pC) << "B is skipped";

	// C -> B -> A, all links loop through components that cannot take focus.
	m_pA->SetFocusable(false);
	// Going up from C now leads to B, then A, then B again. The search must notice this and stop
	// with the focus unchanged.
	m_pA->m_pNavigationUp = m_pB;
	m_pCanvas->OnPressed();
	m_pCanvas->NavigateUp();
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pC);
	EXPECT_EQ(m_pCanvas->m_pPressed, nullptr) << "a navigation that finds nothing cancels the press";
	m_Log.clear();
	m_pCanvas->OnReleased();
	// The release still reaches the focused C, but with the press cancelled there is no click.
	EXPECT_EQ(m_Log, std::vector<std::string>{"C.Release"});
}

TEST_F(CanvasTest, ADestroyedComponentLeavesTheCanvasAndTheLinksThatNameIt)
{
	BuildColumn();
	m_pCanvas->NavigateDown();
	m_pCanvas->OnPressed();
	ASSERT_EQ(m_pCanvas->m_pFocused, m_pB);
	m_pB->GetOwner()->Destroy();
	Frame();
	EXPECT_EQ(m_pCanvas->m_Focusables, (std::vector<UIComponent*>{m_pA, m_pC}));
	EXPECT_EQ(m_pCanvas->m_pFocused, nullptr);
	EXPECT_EQ(m_pCanvas->m_pPressed, nullptr);
	EXPECT_EQ(m_pA->m_pNavigationDown, nullptr);
	EXPECT_EQ(m_pC->m_pNavigationUp, nullptr);
	// With no focused component left, navigation, release and the confirm key must all be
	// harmless; getting past these calls is the check.
	m_pCanvas->NavigateDown();
	m_pCanvas->OnReleased();
	TapKey(IC_ENTER);

	// A Canvas that dies first is forgotten by its components (A moves out so that it outlives the Canvas).
	m_pA->GetOwner()->SetParent(nullptr);
	m_pCanvas->Destroy();
	Frame();
	EXPECT_EQ(m_pA->m_pCanvas, nullptr);
	// Changing this after the Canvas is gone must cope with the null m_pCanvas.
	m_pA->SetFocusable(false);
}

TEST_F(CanvasTest, RegistersWithTheNearestCanvasOnceAndNotWithoutOne)
{
	Canvas* pOuter = AddCanvas();
	Canvas* pInner = new Canvas(m_pWorld);
	pInner->SetParent(pOuter);
	m_pWorld->AddEntity(pInner);
	RecordingUI* pInside = AddUnder<RecordingUI>(pInner, "Inside");
	RecordingUI* pOnCanvas = pInner->AddComponent<RecordingUI>();
	RecordingUI* pAlone = AddUnder<RecordingUI>(nullptr, "Alone");
	Frame();
	// The Canvas entity's PreTick comes first, so its own component registers first.
	EXPECT_EQ(pInner->m_Focusables, (std::vector<UIComponent*>{pOnCanvas, pInside}));
	EXPECT_TRUE(pOuter->m_Focusables.empty());
	EXPECT_EQ(pAlone->m_pCanvas, nullptr);
	// Registering a second time must not add a duplicate entry.
	pInside->RegisterWithCanvas();
	EXPECT_EQ(pInner->m_Focusables.size(), 2u);

	// After start, SetFocusable removes and re-adds at once (at the end of the list).
	pOnCanvas->SetFocusable(false);
	EXPECT_EQ(pInner->m_Focusables, std::vector<UIComponent*>{pInside});
	// The component leaves the list but keeps its Canvas pointer, which lets it rejoin without
	// searching again.
	EXPECT_EQ(pOnCanvas->m_pCanvas, pInner);
	pOnCanvas->SetFocusable(true);
	EXPECT_EQ(pInner->m_Focusables, (std::vector<UIComponent*>{pInside, pOnCanvas}));
}

TEST_F(CanvasTest, NotNavigatableLeavesTheMapsAlone)
{
	m_pCanvas = AddCanvas();
	m_pCanvas->SetNavigatable(false);
	m_pA = AddUnder<RecordingUI>(m_pCanvas, "A");
	Frame();
	EXPECT_EQ(ActiveMap(0), "Default");
	EXPECT_EQ(m_pCanvas->m_pFocused, nullptr);
	m_pCanvas->SetNavigatable(true);
	// Switching navigation on focuses A at once, without waiting for a frame.
	EXPECT_EQ(m_pCanvas->m_pFocused, m_pA);
	m_Log.clear();
	// Repeating the call is not a no-op: the focus is applied again, so A is deselected and
	// reselected.
	m_pCanvas->SetNavigatable(true);
	EXPECT_EQ(m_Log, (std::vector<std::string>{"A.Deselect", "A.Select"}));
}

TEST_F(CanvasTest, ACanvasDestroyedBeforeItWasEnabledSwitchesPlayersToDefault)
{
	for (PlayerController& player : m_pInput->m_PlayerControllers)
	{
		// A map other than "Default" is made active, so the switch to "Default" at the end is
		// visible. This Canvas never took over the input and has no earlier map to give back.
		player.m_BindingMaps.CreateMap("Game", false);
		player.m_BindingMaps.SetActiveMap("Game");
	}
	// Under a disabled parent the Canvas starts without being enabled.
	Entity* pHidden = new Entity(m_pWorld);
	pHidden->SetEnabled(false);
	m_pWorld->AddEntity(pHidden);
	m_pCanvas = AddCanvas();
	m_pCanvas->SetParent(pHidden);
	Frame();
	EXPECT_EQ(ActiveMap(0), "Game");
	m_pCanvas->Destroy();
	Frame();
	EXPECT_EQ(ActiveMap(0), "Default");
	EXPECT_EQ(ActiveMap(1), "Default");
	// Its callbacks are gone: a confirm key reaches nothing.
	for (PlayerController& player : m_pInput->m_PlayerControllers)
	{
		// The "UIInput" map and its action outlive the Canvas; only the callbacks are removed.
		InputBindingAction* pAction = player.m_BindingMaps.FindMap("UIInput")->FindAction("Pressed_UI");
		EXPECT_TRUE(pAction->m_Triggers[BS_PRESSED].m_Callbacks.empty());
	}
}
