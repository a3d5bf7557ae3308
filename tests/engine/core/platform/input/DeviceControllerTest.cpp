/*
 * Tests how the keyboard, mouse and pad controllers turn raw device state into button states and
 * axis values, looked up by input code. A test starts the controllers it needs, writes to the fake
 * devices and calls Update, which is when a change becomes visible. Update also compares with the
 * one before, so the number of calls matters: repeated on unchanged input, it turns pressed into
 * held and brings deltas to 0. Vibration runs the other way, from fields of the controller to the
 * device.
 */
#include "InputTestFixture.h"

#include "directxtk/GamePad.h"

#include <cmath>
#include <vector>

namespace
{
// Keyboard codes and their virtual keys, row by row of the engine's code table.
std::vector<std::pair<int, int>> KeyboardTable()
{
	// The first six codes belong to scattered keys and are listed one by one; the ranges then
	// continue at 7 without gaps. 6 + 16 + 10 + 26 + 3 + 16 + 24 + 2 + 6 makes 109 codes.
	std::vector<std::pair<int, int>> table = {{1, 8}, {2, 9}, {3, 13}, {4, 19}, {5, 20}, {6, 27}};
	// Pairs codes and keys that rise together: AddRange(23, 48, 10) adds {23, 48} up to {32, 57}.
	const auto AddRange = [&table](int iFirstCode, int iFirstKey, int iCount) {
		for (int i = 0; i < iCount; ++i)
			table.emplace_back(iFirstCode + i, iFirstKey + i);
	};
	AddRange(7, 32, 16);   // Space to Help
	AddRange(23, 48, 10);  // digits
	AddRange(33, 65, 26);  // letters
	AddRange(59, 91, 3);   // Windows keys, Apps
	AddRange(62, 96, 16);  // numeric pad and its operators
	AddRange(78, 112, 24); // F1 to F24
	AddRange(102, 144, 2); // Num Lock, Scroll Lock
	AddRange(104, 160, 6); // left and right Shift, Control, Alt
	return table;
}
} // namespace

TEST_F(InputTest, EveryKeyboardCodeFollowsItsVirtualKey)
{
	KeyboardController& keyboard = Start(m_Keyboard);
	const auto table = KeyboardTable();
	ASSERT_EQ(table.size(), 109u);

	for (const auto& [iCode, iVirtualKey] : table)
	{
		m_Devices.m_Keyboard.SetKey(iVirtualKey, true);
		keyboard.Update();
		// Looks at the whole keyboard for each key, so a key that also reached a second code would
		// fail. A fatal check stops at the first mismatch instead of printing up to 109 lines per
		// key.
		for (int iOther = IC_KEYBOARD_FIRST; iOther <= IC_KEYBOARD_LAST; ++iOther)
			ASSERT_EQ(keyboard.GetButtonState(iOther), iOther == iCode ? BS_PRESSED : BS_UP)
				<< "virtual key " << iVirtualKey << " code " << iOther;
		m_Devices.m_Keyboard.SetKey(iVirtualKey, false);
		keyboard.Update();
		EXPECT_EQ(keyboard.GetButtonState(iCode), BS_RELEASED);
		// This update takes the key from released to up. Without it the next round would find this
		// code still released where it expects up.
		keyboard.Update();
		EXPECT_EQ(keyboard.GetButtonState(iCode), BS_UP);
	}

	// Sleep (95) and other unmapped keys reach no code.
	for (int iVirtualKey : {0, 16, 17, 18, 95, 136, 150, 166, 255})
		m_Devices.m_Keyboard.SetKey(iVirtualKey, true);
	// All nine keys stay down together. 16 to 18 are Shift, Control and Alt without a side; the
	// codes follow the separate left and right keys, 160 to 165.
	keyboard.Update();
	for (int iCode = IC_KEYBOARD_FIRST; iCode <= IC_KEYBOARD_LAST; ++iCode)
		EXPECT_EQ(keyboard.GetButtonState(iCode), BS_UP) << iCode;
}

TEST_F(InputTest, ButtonStatesPressHoldRelease)
{
	KeyboardController& keyboard = Start(m_Keyboard);
	// One call is one update of key A. The result depends on the key before and now: up then down
	// is pressed, down then down is held, down then up is released, and up then up is up.
	const auto Frame = [&](bool bDown) {
		m_Devices.m_Keyboard.SetKey(65, bDown);
		keyboard.Update();
		return keyboard.GetButtonState(IC_A);
	};
	EXPECT_EQ(keyboard.GetButtonState(IC_A), BS_UP);
	// Held for three frames, then released.
	EXPECT_EQ(Frame(true), BS_PRESSED);
	EXPECT_EQ(Frame(true), BS_HELD);
	EXPECT_EQ(Frame(true), BS_HELD);
	EXPECT_EQ(Frame(false), BS_RELEASED);
	EXPECT_EQ(Frame(false), BS_UP);
	// One frame down: pressed, then released.
	EXPECT_EQ(Frame(true), BS_PRESSED);
	EXPECT_EQ(Frame(false), BS_RELEASED);
	// Pressed again right after a release, without passing through up.
	EXPECT_EQ(Frame(true), BS_PRESSED);
}

TEST_F(InputTest, KeysReadAsAxesAndForeignCodesAreNotReported)
{
	KeyboardController& keyboard = Start(m_Keyboard);
	MouseController& mouse = Start(m_Mouse);
	GamePadController& gamePad = Start(m_Pad0);

	// The flag says that the controller knows the code, so a key at rest gives true with 0, even
	// before the first update.
	EXPECT_EQ(keyboard.GetAxisValue(IC_D), std::make_pair(true, 0.0f));
	m_Devices.m_Keyboard.SetKey('D', true);
	keyboard.Update();
	EXPECT_EQ(keyboard.GetAxisValue(IC_D), std::make_pair(true, 1.0f));
	keyboard.Update();
	EXPECT_EQ(keyboard.GetAxisValue(IC_D), std::make_pair(true, 1.0f));
	m_Devices.m_Keyboard.SetKey('D', false);
	keyboard.Update();
	// The axis drops to 0 in the same update in which the button state reads released.
	EXPECT_EQ(keyboard.GetAxisValue(IC_D), std::make_pair(true, 0.0f));

	// Mouse buttons don't double as axes the way keys do.
	EXPECT_EQ(mouse.GetAxisValue(IC_MOUSE_LEFT), std::make_pair(false, 0.0f));
	EXPECT_EQ(keyboard.GetAxisValue(IC_MOUSE_X), std::make_pair(false, 0.0f));

	// 0, 136 and 138 are nobody's; queries never add a code.
	for (InputController* pController : std::vector<InputController*>{&keyboard, &mouse, &gamePad})
	{
		// Sizes are taken first because a lookup that inserts absent codes would still return the
		// right neutral values and show up just in the size.
		const size_t uiButtons = pController->m_ButtonStates.size();
		const size_t uiAxes = pController->m_AxisValues.size();
		for (int iCode : {0, 136, 138, 151, -1})
		{
			EXPECT_EQ(pController->GetButtonState(iCode), BS_UP);
			EXPECT_EQ(pController->GetAxisValue(iCode), std::make_pair(false, 0.0f));
			// The setters must ignore foreign codes as well, not only the getters.
			pController->SetButtonState(iCode, true);
			pController->SetAxisValue(iCode, 1.0f);
		}
		EXPECT_EQ(pController->m_ButtonStates.size(), uiButtons);
		EXPECT_EQ(pController->m_AxisValues.size(), uiAxes);
	}
	// The mouse has 6 axes: x, y and wheel, each with a delta. The pad has 12: four stick axes and
	// two triggers, again with a delta for each.
	EXPECT_EQ(keyboard.m_ButtonStates.size(), 109u);
	EXPECT_EQ(mouse.m_ButtonStates.size(), 5u);
	EXPECT_EQ(mouse.m_AxisValues.size(), 6u);
	EXPECT_EQ(gamePad.m_ButtonStates.size(), 16u);
	EXPECT_EQ(gamePad.m_AxisValues.size(), 12u);
}

TEST_F(InputTest, MouseButtonsPositionWheelAndDeltas)
{
	MouseController& mouse = Start(m_Mouse);
	m_Devices.m_Mouse = dxtk::MouseState{true, false, true, false, true, 10, 20, 120};
	mouse.Update();
	EXPECT_TRUE(mouse.m_bConnected);
	EXPECT_EQ(mouse.GetButtonState(IC_MOUSE_LEFT), BS_PRESSED);
	EXPECT_EQ(mouse.GetButtonState(IC_MOUSE_MIDDLE), BS_UP);
	EXPECT_EQ(mouse.GetButtonState(IC_MOUSE_RIGHT), BS_PRESSED);
	EXPECT_EQ(mouse.GetButtonState(IC_MOUSE_X1), BS_UP);
	EXPECT_EQ(mouse.GetButtonState(IC_MOUSE_X2), BS_PRESSED);
	// The first deltas are measured from 0.
	EXPECT_EQ(mouse.GetAxisValue(IC_MOUSE_DELTA_X).second, 10.0f);
	EXPECT_EQ(mouse.GetAxisValue(IC_MOUSE_DELTA_Y).second, 20.0f);
	// The wheel value is a running total, so its movement is the difference: 120 - 0 here, and 120
	// - 120 = 0 in the next update.
	EXPECT_EQ(mouse.GetAxisValue(IC_MOUSE_DELTA_WHEEL).second, 120.0f);

	m_Devices.m_Mouse = dxtk::MouseState{false, true, false, true, false, 15, 12, 120};
	// Unlike a pad, a disconnected mouse keeps reporting what the device holds; just the flag
	// changes.
	m_Devices.m_bMouseConnected = false;
	mouse.Update();
	EXPECT_FALSE(mouse.m_bConnected);
	EXPECT_EQ(mouse.GetButtonState(IC_MOUSE_LEFT), BS_RELEASED);
	EXPECT_EQ(mouse.GetButtonState(IC_MOUSE_MIDDLE), BS_PRESSED);
	EXPECT_EQ(mouse.GetButtonState(IC_MOUSE_X1), BS_PRESSED);
	EXPECT_EQ(mouse.GetAxisValue(IC_MOUSE_X), std::make_pair(true, 15.0f));
	EXPECT_EQ(mouse.GetAxisValue(IC_MOUSE_Y), std::make_pair(true, 12.0f));
	EXPECT_EQ(mouse.GetAxisValue(IC_MOUSE_DELTA_X).second, 5.0f);
	// The pointer went from y = 20 to y = 12, so the delta is negative.
	EXPECT_EQ(mouse.GetAxisValue(IC_MOUSE_DELTA_Y).second, -8.0f);
	EXPECT_EQ(mouse.GetAxisValue(IC_MOUSE_DELTA_WHEEL).second, 0.0f);
}

TEST_F(InputTest, PadButtonsFollowTheirTable)
{
	GamePadController& gamePad = Start(m_Pad0);
	ASSERT_EQ(gamePad.m_iPadIndex, 0);
	// A reference to the fake device, so later writes through it reach the next Update.
	dxtk::GamePadState& pad = m_Devices.m_Pads[0];
	pad.connected = true;

	// Each row pairs a code with a function that sets the one input behind it. Triggers are
	// analogue, so they go fully to 1 or back to 0.
	const std::vector<std::pair<int, std::function<void(dxtk::GamePadState&, bool)>>> rows = {
		{IC_PAD_Y, [](auto& s, bool b) { s.buttons.y = b; }},
		{IC_PAD_B, [](auto& s, bool b) { s.buttons.b = b; }},
		{IC_PAD_A, [](auto& s, bool b) { s.buttons.a = b; }},
		{IC_PAD_X, [](auto& s, bool b) { s.buttons.x = b; }},
		{IC_PAD_DPAD_UP, [](auto& s, bool b) { s.dpad.up = b; }},
		{IC_PAD_DPAD_RIGHT, [](auto& s, bool b) { s.dpad.right = b; }},
		{IC_PAD_DPAD_DOWN, [](auto& s, bool b) { s.dpad.down = b; }},
		{IC_PAD_DPAD_LEFT, [](auto& s, bool b) { s.dpad.left = b; }},
		{IC_PAD_RIGHT_STICK, [](auto& s, bool b) { s.buttons.rightStick = b; }},
		{IC_PAD_RIGHT_SHOULDER, [](auto& s, bool b) { s.buttons.rightShoulder = b; }},
		{IC_PAD_RIGHT_TRIGGER, [](auto& s, bool b) { s.triggers.right = b ? 1.0f : 0.0f; }},
		{IC_PAD_LEFT_STICK, [](auto& s, bool b) { s.buttons.leftStick = b; }},
		{IC_PAD_LEFT_SHOULDER, [](auto& s, bool b) { s.buttons.leftShoulder = b; }},
		{IC_PAD_LEFT_TRIGGER, [](auto& s, bool b) { s.triggers.left = b ? 1.0f : 0.0f; }},
		{IC_PAD_START, [](auto& s, bool b) { s.buttons.start = b; }},
		{IC_PAD_BACK, [](auto& s, bool b) { s.buttons.back = b; }},
	};
	for (const auto& [iCode, set] : rows)
	{
		set(pad, true);
		gamePad.Update();
		for (const auto& [iOther, unused] : rows)
			ASSERT_EQ(gamePad.GetButtonState(iOther), iOther == iCode ? BS_PRESSED : BS_UP) << iCode << " " << iOther;
		set(pad, false);
		// Two updates, released and then up, so that the next row finds all other buttons at rest.
		gamePad.Update();
		gamePad.Update();
	}
}

TEST_F(InputTest, TriggerButtonsNeedMoreThanHalfway)
{
	GamePadController& gamePad = Start(m_Pad0);
	dxtk::GamePadState& pad = m_Devices.m_Pads[0];
	pad.connected = true;
	// The limit itself doesn't count as pressed: 0.5 leaves the button up while the axis still
	// reports 0.5.
	pad.triggers.right = 0.5f;
	pad.triggers.left = 0.5f;
	gamePad.Update();
	EXPECT_EQ(gamePad.GetButtonState(IC_PAD_RIGHT_TRIGGER), BS_UP);
	EXPECT_EQ(gamePad.GetButtonState(IC_PAD_LEFT_TRIGGER), BS_UP);
	EXPECT_EQ(gamePad.GetAxisValue(IC_PAD_RIGHT_TRIGGER_AXIS).second, 0.5f);
	pad.triggers.right = 0.51f;
	gamePad.Update();
	EXPECT_EQ(gamePad.GetButtonState(IC_PAD_RIGHT_TRIGGER), BS_PRESSED);
	EXPECT_EQ(gamePad.GetButtonState(IC_PAD_LEFT_TRIGGER), BS_UP);
}

TEST_F(InputTest, PadAxesWithDeadZonesAndDeltas)
{
	GamePadController& gamePad = Start(m_Pad0);
	dxtk::GamePadState& pad = m_Devices.m_Pads[0];
	pad.connected = true;
	// Taken from the library and not written as numbers, so the expected values follow its
	// constants.
	const float fLeft = dxtk::GamePad::LEFT_STICK_DEAD_ZONE;
	const float fRight = dxtk::GamePad::RIGHT_STICK_DEAD_ZONE;

	// Inside the dead zone an axis rests at 0; beyond it the rest of the range is rescaled to 0..1.
	pad.thumbSticks = {0.2f, -0.6f, 0.25f, 1.0f};
	pad.triggers = {0.25f, 0.75f};
	gamePad.Update();
	EXPECT_EQ(gamePad.GetAxisValue(IC_PAD_LEFT_X).second, 0.0f);
	// The sign survives the rescaling. With a dead zone of 0.2, for example, -0.6 would become
	// -(0.6 - 0.2) / (1 - 0.2) = -0.5.
	EXPECT_NEAR(gamePad.GetAxisValue(IC_PAD_LEFT_Y).second, -(0.6f - fLeft) / (1.0f - fLeft), 1e-6f);
	// The right stick has the wider dead zone.
	EXPECT_EQ(gamePad.GetAxisValue(IC_PAD_RIGHT_X).second, 0.0f);
	EXPECT_FLOAT_EQ(gamePad.GetAxisValue(IC_PAD_RIGHT_Y).second, 1.0f);
	EXPECT_FLOAT_EQ(gamePad.GetAxisValue(IC_PAD_LEFT_TRIGGER_AXIS).second, 0.25f);
	EXPECT_FLOAT_EQ(gamePad.GetAxisValue(IC_PAD_RIGHT_TRIGGER_AXIS).second, 0.75f);
	// Before the first update the previous value counts as 0, so the first delta equals the value
	// itself.
	EXPECT_FLOAT_EQ(gamePad.GetAxisValue(IC_PAD_DELTA_RIGHT_Y).second, 1.0f);
	EXPECT_FLOAT_EQ(gamePad.GetAxisValue(IC_PAD_DELTA_LEFT_TRIGGER).second, 0.25f);

	pad.thumbSticks = {1.0f, -0.6f, 0.5f, 0.0f};
	pad.triggers = {0.0f, 1.0f};
	gamePad.Update();
	EXPECT_FLOAT_EQ(gamePad.GetAxisValue(IC_PAD_LEFT_X).second, 1.0f);
	// Deltas are taken after the dead zone: the raw stick went from 0.2 to 1.0, but the reported
	// axis went from 0 to 1, so the delta is 1 and not 0.8.
	EXPECT_FLOAT_EQ(gamePad.GetAxisValue(IC_PAD_DELTA_LEFT_X).second, 1.0f);
	EXPECT_FLOAT_EQ(gamePad.GetAxisValue(IC_PAD_DELTA_LEFT_Y).second, 0.0f);
	EXPECT_NEAR(gamePad.GetAxisValue(IC_PAD_RIGHT_X).second, (0.5f - fRight) / (1.0f - fRight), 1e-6f);
	EXPECT_FLOAT_EQ(gamePad.GetAxisValue(IC_PAD_DELTA_RIGHT_Y).second, -1.0f);
	EXPECT_FLOAT_EQ(gamePad.GetAxisValue(IC_PAD_DELTA_LEFT_TRIGGER).second, -0.25f);
	EXPECT_FLOAT_EQ(gamePad.GetAxisValue(IC_PAD_DELTA_RIGHT_TRIGGER).second, 0.25f);

	// Out-of-range and non-finite values from a device are kept in range.
	pad.thumbSticks = {3.0f, NAN, -INFINITY, 0.0f};
	pad.triggers = {-1.0f, 2.0f};
	gamePad.Update();
	EXPECT_FLOAT_EQ(gamePad.GetAxisValue(IC_PAD_LEFT_X).second, 1.0f);
	// NaN compares false with any number, so a plain range check could let it through; it has to
	// read as 0.
	EXPECT_EQ(gamePad.GetAxisValue(IC_PAD_LEFT_Y).second, 0.0f);
	// Minus infinity counts as no reading and gives 0, not -1, whereas the finite 3.0 above is
	// limited to 1.
	EXPECT_EQ(gamePad.GetAxisValue(IC_PAD_RIGHT_X).second, 0.0f);
	EXPECT_EQ(gamePad.GetAxisValue(IC_PAD_LEFT_TRIGGER_AXIS).second, 0.0f);
	EXPECT_EQ(gamePad.GetAxisValue(IC_PAD_RIGHT_TRIGGER_AXIS).second, 1.0f);
}

TEST_F(InputTest, DisconnectedPadReadsNeutralNotStale)
{
	GamePadController& gamePad = Start(m_Pad0);
	dxtk::GamePadState& pad = m_Devices.m_Pads[0];
	pad.connected = true;
	pad.buttons.a = true;
	pad.thumbSticks.leftX = 1.0f;
	pad.triggers.right = 1.0f;
	gamePad.Update();
	// The second update brings the button to held, so the disconnect below happens in the middle
	// of a hold.
	gamePad.Update();
	ASSERT_EQ(gamePad.GetButtonState(IC_PAD_A), BS_HELD);

	// The device still holds the last values, but a pad that is gone reports nothing.
	pad.connected = false;
	gamePad.Update();
	EXPECT_FALSE(gamePad.m_bConnected);
	// Buttons go through a normal release, so whatever waits for the release of a held button
	// still sees it.
	EXPECT_EQ(gamePad.GetButtonState(IC_PAD_A), BS_RELEASED);
	EXPECT_EQ(gamePad.GetButtonState(IC_PAD_RIGHT_TRIGGER), BS_RELEASED);
	EXPECT_EQ(gamePad.GetAxisValue(IC_PAD_LEFT_X).second, 0.0f);
	EXPECT_EQ(gamePad.GetAxisValue(IC_PAD_RIGHT_TRIGGER_AXIS).second, 0.0f);
	// The axis falls from 1 to 0, which shows as a delta of -1 for this one update; the next one
	// reads 0.
	EXPECT_EQ(gamePad.GetAxisValue(IC_PAD_DELTA_LEFT_X).second, -1.0f);
	gamePad.Update();
	EXPECT_EQ(gamePad.GetButtonState(IC_PAD_A), BS_UP);
	EXPECT_EQ(gamePad.GetAxisValue(IC_PAD_DELTA_LEFT_X).second, 0.0f);
}

TEST_F(InputTest, VibrationRequestIsSentOnceWithTheLastSpeeds)
{
	GamePadController& first = Start(m_Pad0);
	GamePadController& second = Start(m_Pad1);
	EXPECT_EQ(second.m_iPadIndex, 1);
	m_Devices.m_Pads[1].connected = true;

	second.m_fLeftMotor = 0.2f;
	second.m_fRightMotor = 0.3f;
	// m_bVibrate is a request that waits for Update. The speeds are read then, so the second pair
	// replaces the first and a single call goes out.
	second.m_bVibrate = true;
	second.m_fLeftMotor = 0.7f;
	second.m_fRightMotor = 0.9f;
	second.m_bVibrate = true;
	first.Update();
	// The first pad made no request, and its update must not send the one belonging to the second.
	EXPECT_EQ(m_Devices.m_iVibrationCount, 0);
	second.Update();
	EXPECT_EQ(m_Devices.m_iVibrationCount, 1);
	EXPECT_EQ(m_Devices.m_LastVibration.iPad, 1);
	EXPECT_FLOAT_EQ(m_Devices.m_LastVibration.fLeftMotor, 0.7f);
	EXPECT_FLOAT_EQ(m_Devices.m_LastVibration.fRightMotor, 0.9f);
	// Update clears the flag after sending; to vibrate again, the caller has to set it again.
	EXPECT_FALSE(second.m_bVibrate);
	second.Update();
	EXPECT_EQ(m_Devices.m_iVibrationCount, 1);
}
