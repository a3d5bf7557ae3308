/*
 * Tests how named actions and axes, grouped in maps, turn device state into callbacks and numbers.
 * A test changes the fake devices and calls Frame, which updates the controllers and hands the
 * active map to the handler; the handler reads the controllers and fires the callbacks of the
 * matching slots. Pressed, held and released come from comparing one update with the next, so the
 * number of frames between two changes matters. An action must be in its map before a callback can
 * be bound to it.
 */
#include "InputTestFixture.h"

#include <string>
#include <vector>

namespace
{
// Evaluates maps against the fixture's keyboard and first pad.
class TestHandler : public InputBindingHandlerInterface
{
public:
	MouseController* GetMouseController() override { return m_pMouse; }
	KeyboardController* GetKeyboardController() override { return m_pKeyboard; }
	GamePadController* GetGamePadController() override { return m_pGamePad; }

	// Not owned: SetUp points these at the fixture's controllers before the first frame.
	MouseController* m_pMouse = nullptr;
	KeyboardController* m_pKeyboard = nullptr;
	GamePadController* m_pGamePad = nullptr;
};
} // namespace

// Many tests bind lambdas that refer to their local variables. The set outlives those locals, so
// no frame may run after the test body, for instance from a TearDown.
class BindingTest : public InputTest
{
protected:
	void SetUp() override
	{
		InputTest::SetUp();
		m_Handler.m_pMouse = &Start(m_Mouse);
		m_Handler.m_pKeyboard = &Start(m_Keyboard);
		m_Handler.m_pGamePad = &Start(m_Pad0);
		// A disconnected pad reads as neutral whatever its buttons say, so pad bindings would
		// never fire without this.
		m_Devices.m_Pads[0].connected = true;
		// The true makes this the active map at once; maps created later with false leave it
		// active.
		m_Set.CreateMap("Default", true);
	}

	// One frame: devices, then the active map.
	void Frame()
	{
		// Controllers come first because the handler reads the states computed here; the other way
		// round, callbacks would lag one frame behind.
		m_Mouse.Update();
		m_Keyboard.Update();
		m_Pad0.Update();
		if (InputBindingMap* pMap = m_Set.GetActiveMap())
			m_Handler.UpdateBindings(*pMap);
	}

	// Binds on the Default map. The world on top of the manager's stack at this moment decides
	// whether the callback is tied to a world; with an empty stack it is tied to none.
	uint64_t Bind(const std::string& sAction, int iSlot, std::function<void()> callback)
	{
		return m_Set.BindAction("Default", sAction, iSlot, callback, GetWorldManager());
	}

	TestHandler m_Handler;
	InputBindingMapSet m_Set;
};

TEST_F(BindingTest, MapsAreCreatedOnceAndActivatedByName)
{
	m_Set.CreateMap("UIInput", false);
	m_Set.AddActionBinding("UIInput", "Pressed_UI", BS_PRESSED, IC_ENTER);
	// Creating the map again must not replace it, or the action added in between would be lost.
	m_Set.CreateMap("UIInput", false);
	ASSERT_NE(m_Set.FindMap("UIInput"), nullptr);
	EXPECT_NE(m_Set.FindMap("UIInput")->FindAction("Pressed_UI"), nullptr);
	EXPECT_EQ(m_Set.GetActiveMap(), m_Set.FindMap("Default"));

	// False means that nothing changed, both for the map already active and for an unknown name.
	EXPECT_FALSE(m_Set.SetActiveMap("Default"));
	EXPECT_FALSE(m_Set.SetActiveMap("Nowhere"));
	EXPECT_EQ(m_Set.GetActiveMap(), m_Set.FindMap("Default"));
	EXPECT_TRUE(m_Set.SetActiveMap("UIInput"));
	EXPECT_EQ(m_Set.GetActiveMap()->m_sName, "UIInput");

	// Missing maps are never created by the binding operations.
	m_Set.AddActionBinding("Missing", "Fire", BS_PRESSED, IC_SPACE);
	m_Set.AddAxisBinding("Missing", "MoveRight", IC_D, 1.0f);
	EXPECT_EQ(m_Set.BindAction("Missing", "Fire", BS_PRESSED, [] {}, GetWorldManager()), INVALID_BINDING_ID);
	EXPECT_EQ(m_Set.FindMap("Missing"), nullptr);

	// A copied set keeps its own active map.
	InputBindingMapSet copy = m_Set;
	// Compared with the copy's own map, so an active map kept as a pointer into the source set
	// would fail here.
	EXPECT_EQ(copy.GetActiveMap(), copy.FindMap("UIInput"));
}

TEST_F(BindingTest, KeysAreKeptOncePerSlotAndIdsCountUp)
{
	m_Set.AddActionBinding("Default", "Fire", BS_PRESSED, IC_SPACE);
	m_Set.AddActionBinding("Default", "Fire", BS_PRESSED, IC_SPACE);
	m_Set.AddActionBinding("Default", "Fire", BS_RELEASED, IC_SPACE);
	const InputBindingAction* pFire = m_Set.FindMap("Default")->FindAction("Fire");
	ASSERT_NE(pFire, nullptr);
	EXPECT_EQ(pFire->m_Triggers[BS_PRESSED].m_Keys, std::vector<int>{IC_SPACE});
	EXPECT_EQ(pFire->m_Triggers[BS_RELEASED].m_Keys, std::vector<int>{IC_SPACE});
	EXPECT_TRUE(pFire->m_Triggers[BS_HELD].m_Keys.empty());

	// Binding needs the action first.
	EXPECT_EQ(Bind("Dash", BS_PRESSED, [] {}), INVALID_BINDING_ID);
	const uint64_t uiFirst = Bind("Fire", BS_PRESSED, [] {});
	const uint64_t uiSecond = Bind("Fire", BS_HELD, [] {});
	// Ids run on across slots: the second callback sits in another slot and still gets the next
	// number.
	EXPECT_EQ(uiSecond, uiFirst + 1);
	// Slots outside the three are refused.
	EXPECT_EQ(Bind("Fire", 3, [] {}), INVALID_BINDING_ID);
	EXPECT_EQ(Bind("Fire", BS_UP, [] {}), INVALID_BINDING_ID);
	// This call returns nothing to check; slot 7 has to be dropped and not used as an index into
	// the triggers.
	m_Set.AddActionBinding("Default", "Fire", 7, IC_A);

	EXPECT_TRUE(m_Set.RemoveActionCallback(uiFirst));
	EXPECT_FALSE(m_Set.RemoveActionCallback(uiFirst));
	EXPECT_FALSE(m_Set.RemoveActionCallback(INVALID_BINDING_ID));
}

TEST_F(BindingTest, SlotsFireOnPressHoldAndRelease)
{
	m_Set.AddActionBinding("Default", "Fire", BS_PRESSED, IC_SPACE);
	m_Set.AddActionBinding("Default", "Fire", BS_HELD, IC_SPACE);
	m_Set.AddActionBinding("Default", "Fire", BS_RELEASED, IC_SPACE);
	std::vector<int> fired;
	// Relies on the three states being consecutive values, with held between pressed and released.
	for (int iSlot = BS_PRESSED; iSlot <= BS_RELEASED; ++iSlot)
		Bind("Fire", iSlot, [&fired, iSlot] { fired.push_back(iSlot); });

	m_Devices.m_Keyboard.SetKey(' ', true);
	Frame();
	EXPECT_EQ(fired, (std::vector<int>{BS_PRESSED}));
	Frame();
	Frame();
	EXPECT_EQ(fired, (std::vector<int>{BS_PRESSED, BS_HELD, BS_HELD}));
	m_Devices.m_Keyboard.SetKey(' ', false);
	Frame();
	// The second frame after the key goes up adds nothing, as released lasts a single update.
	Frame();
	EXPECT_EQ(fired, (std::vector<int>{BS_PRESSED, BS_HELD, BS_HELD, BS_RELEASED}));
}

TEST_F(BindingTest, EveryMatchingKeyFiresTheSlot)
{
	m_Set.AddActionBinding("Default", "Pressed_UI", BS_PRESSED, IC_ENTER);
	m_Set.AddActionBinding("Default", "Pressed_UI", BS_PRESSED, IC_SPACE);
	m_Set.AddActionBinding("Default", "Pressed_UI", BS_PRESSED, IC_PAD_A);
	int iFirst = 0;
	int iSecond = 0;
	Bind("Pressed_UI", BS_PRESSED, [&iFirst] { ++iFirst; });
	Bind("Pressed_UI", BS_PRESSED, [&iSecond] { ++iSecond; });

	m_Devices.m_Keyboard.SetKey(13, true);
	m_Devices.m_Keyboard.SetKey(' ', true);
	Frame();
	// Enter and Space go down in the same frame, so each callback runs once per key.
	EXPECT_EQ(iFirst, 2);
	EXPECT_EQ(iSecond, 2);

	m_Devices.m_Pads[0].buttons.a = true;
	Frame();
	// Enter and Space are held by now and no longer match the pressed slot, so the pad button
	// alone raises 2 to 3.
	EXPECT_EQ(iFirst, 3);
}

TEST_F(BindingTest, ActionsAreEvaluatedInListOrderAndSlotsInTurn)
{
	m_Set.AddActionBinding("Default", "First", BS_RELEASED, IC_X);
	m_Set.AddActionBinding("Default", "First", BS_PRESSED, IC_Y);
	m_Set.AddActionBinding("Default", "Second", BS_PRESSED, IC_Z);
	m_Set.AddActionBinding("Default", "Second", BS_HELD, IC_W);
	std::vector<std::string> order;
	// Bound in another order than the actions and slots were added, so the expected order can't
	// come from the order of binding.
	Bind("Second", BS_PRESSED, [&order] { order.push_back("Second pressed"); });
	Bind("Second", BS_HELD, [&order] { order.push_back("Second held"); });
	Bind("First", BS_RELEASED, [&order] { order.push_back("First released"); });
	Bind("First", BS_PRESSED, [&order] { order.push_back("First pressed"); });

	m_Devices.m_Keyboard.SetKey('X', true);
	m_Devices.m_Keyboard.SetKey('W', true);
	// Two frames bring X and W to held. Then X goes up while Y and Z go down, so all four slots
	// fire in one frame.
	Frame();
	Frame();
	// The second frame has already fired "Second held" once.
	order.clear();
	m_Devices.m_Keyboard.SetKey('X', false);
	m_Devices.m_Keyboard.SetKey('Y', true);
	m_Devices.m_Keyboard.SetKey('Z', true);
	Frame();
	EXPECT_EQ(order, (std::vector<std::string>{"First pressed", "First released", "Second pressed", "Second held"}));
}

TEST_F(BindingTest, CallbackMayUnbindItselfAndSwitchMapsWhileFiring)
{
	m_Set.CreateMap("UIInput", false);
	m_Set.AddActionBinding("Default", "Pause", BS_PRESSED, IC_ESCAPE);
	int iCalls = 0;
	uint64_t uiId = INVALID_BINDING_ID;
	// The lambda sees uiId by reference; Bind has returned and filled it in before a frame can run
	// the callback.
	uiId = Bind("Pause", BS_PRESSED, [&] {
		++iCalls;
		// The callback list, the set of maps and the active map all change while the handler is
		// still working through them.
		m_Set.RemoveActionCallback(uiId);
		m_Set.CreateMap("Disabled", false);
		m_Set.SetActiveMap("UIInput");
	});
	m_Devices.m_Keyboard.SetKey(27, true);
	Frame();
	EXPECT_EQ(iCalls, 1);
	EXPECT_EQ(m_Set.GetActiveMap()->m_sName, "UIInput");
	m_Set.SetActiveMap("Default");
	// The key must be up for one frame, or the next one would read held and prove nothing about
	// the removed callback.
	m_Devices.m_Keyboard.SetKey(27, false);
	Frame();
	m_Devices.m_Keyboard.SetKey(27, true);
	Frame();
	EXPECT_EQ(iCalls, 1);
}

TEST_F(BindingTest, CallbacksFireOnlyWhileTheirWorldIsOnTop)
{
	// Stand-ins for two worlds on the world manager's stack (only their addresses matter here).
	int level = 0;
	int pause = 0;
	World* pLevel = reinterpret_cast<World*>(&level);
	World* pPause = reinterpret_cast<World*>(&pause);
	std::vector<World*>& stack = GetWorldManager()->m_Worlds;

	m_Set.AddActionBinding("Default", "Fire", BS_HELD, IC_SPACE);
	int iUnGated = 0;
	int iLevel = 0;
	// Bound while the stack is still empty, so this callback runs whichever world is on top.
	Bind("Fire", BS_HELD, [&iUnGated] { ++iUnGated; });
	stack.push_back(pLevel);
	Bind("Fire", BS_HELD, [&iLevel] { ++iLevel; });

	m_Devices.m_Keyboard.SetKey(' ', true);
	Frame();
	Frame();
	// The first of the two frames reads pressed, so the held slot fires just in the second.
	EXPECT_EQ(iLevel, 1);
	stack.push_back(pPause);
	Frame();
	EXPECT_EQ(iLevel, 1);
	stack.pop_back();
	Frame();
	EXPECT_EQ(iLevel, 2);
	stack.clear();
	Frame();
	EXPECT_EQ(iLevel, 2);
	// Held in four frames: level on top, pause on top, level again, and empty stack. The level's
	// callback ran in the first and third of them.
	EXPECT_EQ(iUnGated, 4);
}

TEST_F(BindingTest, AxisSumsKeysWithTheirScales)
{
	m_Set.AddAxisBinding("Default", "MoveRight", IC_A, -1.0f);
	m_Set.AddAxisBinding("Default", "MoveRight", IC_D, 1.0f);
	m_Set.AddAxisBinding("Default", "MoveRight", IC_D, 5.0f); // already there: scale stays 1
	m_Set.AddAxisBinding("Default", "MoveRight", IC_PAD_LEFT_X, 1.0f);
	// A scale of 0 leaves the value as it is: the stick at -1 reads -1 below, not 0.
	m_Set.AddAxisBinding("Default", "Raw", IC_PAD_LEFT_X, 0.0f);
	m_Set.AddAxisBinding("Default", "Nothing", IC_MOUSE_LEFT, 1.0f);
	InputBindingMap& map = *m_Set.FindMap("Default");
	const InputBindingAxis& moveRight = *map.FindAxis("MoveRight");
	ASSERT_EQ(moveRight.m_Keys.size(), 3u);

	Frame();
	// The flag tells whether a bound key reports an axis at all, not whether it has moved. A mouse
	// button reports none, hence false.
	EXPECT_EQ(m_Handler.GetAxisValue(moveRight), std::make_pair(true, 0.0f));
	EXPECT_EQ(m_Handler.GetAxisValue(*map.FindAxis("Nothing")), std::make_pair(false, 0.0f));

	m_Devices.m_Keyboard.SetKey('A', true);
	m_Devices.m_Keyboard.SetKey('D', true);
	Frame();
	// A gives -1 and D gives 1, which cancel out.
	EXPECT_EQ(m_Handler.GetAxisValue(moveRight).second, 0.0f);

	// Stick plus a held key goes beyond 1; nothing clamps here.
	m_Devices.m_Keyboard.SetKey('A', false);
	m_Devices.m_Pads[0].thumbSticks.leftX = 1.0f;
	Frame();
	EXPECT_FLOAT_EQ(m_Handler.GetAxisValue(moveRight).second, 2.0f);
	m_Devices.m_Pads[0].thumbSticks.leftX = -1.0f;
	Frame();
	EXPECT_FLOAT_EQ(m_Handler.GetAxisValue(*map.FindAxis("Raw")).second, -1.0f);
}
