/*
 * Checks pad, keyboard and mouse reading at three levels. The dead-zone arithmetic is tested as a
 * plain function. InjectedGamePadTest installs an in-memory device source, writes raw state into
 * it and reads it back through GamePad, Keyboard and Mouse. SdlGamePadTest attaches SDL virtual
 * controllers instead, and there each plug, unplug or button change has to be followed by Pump
 * before the state is read.
 */
#include "directxtk/GamePad.h"
#include "directxtk/InjectedDeviceSource.h"
#include "directxtk/Keyboard.h"
#include "directxtk/Mouse.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using dxtk::GamePad;

TEST(DeadZone, IndependentAxesRescaleBeyondTheZone)
{
	struct Case
	{
		float fRaw;
		float fExpected;
	};
	const float fZone = 0.25f;
	// Past the zone the rest of the range is stretched back to 0..1 with the sign kept: (0.625 -
	// 0.25) / (1 - 0.25) = 0.5. The zone's edge still reads 0, 1.5 is clamped to 1, and NaN reads
	// as 0.
	for (const Case& c : {Case{0.0f, 0.0f}, Case{0.25f, 0.0f}, Case{-0.25f, 0.0f}, Case{0.625f, 0.5f},
			 Case{-0.625f, -0.5f}, Case{1.0f, 1.0f}, Case{-1.0f, -1.0f}, Case{1.5f, 1.0f}, Case{NAN, 0.0f}})
		EXPECT_FLOAT_EQ(GamePad::ApplyDeadZone(c.fRaw, fZone), c.fExpected) << c.fRaw;
}

class InjectedGamePadTest : public ::testing::Test
{
protected:
	// The source is installed as a pointer to a fixture member, so TearDown has to uninstall it
	// before the fixture is destroyed.
	void SetUp() override { dxtk::SetDeviceSource(&m_Source); }
	void TearDown() override { dxtk::SetDeviceSource(nullptr); }
	dxtk::InjectedDeviceSource m_Source;
};

TEST_F(InjectedGamePadTest, DisconnectedPadIsNeutralWhateverTheSourceHolds)
{
	GamePad pad;
	// A reference into the source: setting connected further down changes what the next GetState
	// sees.
	dxtk::GamePadState& raw = m_Source.m_Pads[1];
	raw.connected = false;
	raw.buttons.a = true;
	raw.dpad.left = true;
	raw.thumbSticks.leftX = 1.0f;
	raw.triggers.right = 1.0f;
	const dxtk::GamePadState state = pad.GetState(1);
	EXPECT_FALSE(state.connected);
	EXPECT_FALSE(state.buttons.a);
	EXPECT_FALSE(state.dpad.left);
	EXPECT_EQ(state.thumbSticks.leftX, 0.0f);
	EXPECT_EQ(state.triggers.right, 0.0f);

	raw.connected = true;
	EXPECT_TRUE(pad.GetState(1).buttons.a);
	EXPECT_FLOAT_EQ(pad.GetState(1, GamePad::DEAD_ZONE_NONE).thumbSticks.leftX, 1.0f);
	// Only pads 0 and 1 exist.
	EXPECT_FALSE(pad.GetState(2).connected);
	EXPECT_FALSE(pad.GetState(-1).connected);
	EXPECT_FALSE(pad.SetVibration(2, 1.0f, 1.0f));
	EXPECT_TRUE(pad.SetVibration(1, 0.5f, 0.25f));
	EXPECT_EQ(m_Source.m_LastVibration.iPad, 1);
}

TEST_F(InjectedGamePadTest, KeyboardAndMouseReadTheSource)
{
	dxtk::Keyboard keyboard;
	dxtk::Mouse mouse;
	m_Source.m_Keyboard.SetKey(0xA0, true);
	m_Source.m_Mouse.x = 42;
	m_Source.m_Mouse.scrollWheelValue = -240;
	EXPECT_TRUE(keyboard.GetState().IsKeyDown(0xA0));
	EXPECT_FALSE(keyboard.GetState().IsKeyDown(0xA1));
	// Key 300 lies beyond the 0..255 range of virtual keys and must simply read as up.
	EXPECT_FALSE(keyboard.GetState().IsKeyDown(300));
	EXPECT_TRUE(keyboard.IsConnected());
	EXPECT_EQ(mouse.GetState().x, 42);
	EXPECT_EQ(mouse.GetState().scrollWheelValue, -240);
}

// Real SDL game controllers through SDL's virtual joysticks: pad numbers in the order plugged in,
// hot-plug through the controller events, and a neutral state once unplugged.
class SdlGamePadTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
	}
	void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER); }

	// A virtual pad with the standard layout; returns its device index or -1.
	int AttachPad()
	{
		SDL_VirtualJoystickDesc desc;
		SDL_zero(desc);
		desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
		desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
		desc.naxes = SDL_CONTROLLER_AXIS_MAX;
		// Axis and button counts match SDL's controller enums, so the SDL_CONTROLLER_* values
		// serve directly as virtual axis and button indices.
		desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
		return SDL_JoystickAttachVirtualEx(&desc);
	}

	static void Pump()
	{
		SDL_PumpEvents();
		// The queue is emptied after pumping, so a later GetState cannot depend on finding the
		// controller events there.
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	}
};

TEST_F(SdlGamePadTest, PadsArePluggedInAndOutThroughControllerEvents)
{
	GamePad pad;
	EXPECT_FALSE(pad.GetState(0).connected);

	const int iFirst = AttachPad();
	// Attaching fails where SDL has no virtual joystick support; the test is then skipped, not
	// failed.
	if (iFirst < 0 || !SDL_IsGameController(iFirst))
		GTEST_SKIP() << "virtual game controllers unavailable: " << SDL_GetError();
	Pump();
	ASSERT_TRUE(pad.GetState(0).connected);
	EXPECT_FALSE(pad.GetState(1).connected);

	SDL_Joystick* pJoystick = SDL_JoystickOpen(iFirst);
	ASSERT_NE(pJoystick, nullptr);
	SDL_JoystickSetVirtualButton(pJoystick, SDL_CONTROLLER_BUTTON_A, 1);
	SDL_JoystickSetVirtualAxis(pJoystick, SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed up
	SDL_JoystickSetVirtualAxis(pJoystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
	Pump();
	dxtk::GamePadState state = pad.GetState(0);
	EXPECT_TRUE(state.buttons.a);
	// SDL's Y axis grows downwards and the pad state's grows upwards, so -32768 must come out as
	// +1.
	EXPECT_FLOAT_EQ(state.thumbSticks.leftY, 1.0f);
	EXPECT_FLOAT_EQ(state.triggers.right, 1.0f);

	const int iSecond = AttachPad();
	ASSERT_GE(iSecond, 0);
	Pump();
	EXPECT_TRUE(pad.GetState(1).connected);

	// Unplugging the first pad: it reads neutral at once, and its number goes to the next pad plugged in.
	SDL_JoystickClose(pJoystick);
	ASSERT_EQ(SDL_JoystickDetachVirtual(iFirst), 0);
	Pump();
	state = pad.GetState(0);
	EXPECT_FALSE(state.connected);
	EXPECT_FALSE(state.buttons.a);
	EXPECT_EQ(state.thumbSticks.leftY, 0.0f);
	EXPECT_TRUE(pad.GetState(1).connected);

	ASSERT_GE(AttachPad(), 0);
	Pump();
	EXPECT_TRUE(pad.GetState(0).connected);
}
