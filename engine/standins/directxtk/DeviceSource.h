#pragma once
// Where the keyboard, mouse and game-pad state comes from.
//
// Contract:
// - The device classes (Keyboard, Mouse, GamePad) read through the current source; by default that is the SDL
//   source (keyboard state by scancode, mouse state, game controllers with hot-plug).
// - Tests install an InjectedDeviceSource with SetDeviceSource and write the raw state directly.
// - Pad values from a source are raw: sticks -1..1 with y positive upwards, triggers 0..1. Dead zones are applied
//   by GamePad::GetState, and a pad that reports itself disconnected is always read as neutral.
#include <bitset>

namespace dxtk
{
struct KeyboardState
{
	std::bitset<256> keys;

	bool IsKeyDown(int iVirtualKey) const { return iVirtualKey >= 0 && iVirtualKey < 256 && keys[size_t(iVirtualKey)]; }
	void SetKey(int iVirtualKey, bool bDown)
	{
		if (iVirtualKey >= 0 && iVirtualKey < 256)
			keys[size_t(iVirtualKey)] = bDown;
	}
};

struct MouseState
{
	bool leftButton = false;
	bool middleButton = false;
	bool rightButton = false;
	bool xButton1 = false;
	bool xButton2 = false;
	int x = 0;
	int y = 0;
	int scrollWheelValue = 0;
};

struct GamePadState
{
	struct Buttons
	{
		bool a = false, b = false, x = false, y = false;
		bool leftStick = false, rightStick = false;
		bool leftShoulder = false, rightShoulder = false;
		bool back = false, start = false;
	};
	struct DPad
	{
		bool up = false, down = false, right = false, left = false;
	};
	struct ThumbSticks
	{
		float leftX = 0.0f, leftY = 0.0f, rightX = 0.0f, rightY = 0.0f;
	};
	struct Triggers
	{
		float left = 0.0f, right = 0.0f;
	};

	bool connected = false;
	Buttons buttons;
	DPad dpad;
	ThumbSticks thumbSticks;
	Triggers triggers;
};

class DeviceSource
{
public:
	virtual ~DeviceSource() = default;

	virtual KeyboardState ReadKeyboard() = 0;
	virtual MouseState ReadMouse() = 0;
	virtual bool IsMouseConnected() = 0;
	// Raw state of pad number iPad (0 or 1).
	virtual GamePadState ReadGamePad(int iPad) = 0;
	// Motor speeds 0..1; lasts until changed. False when the pad cannot rumble.
	virtual bool SetVibration(int iPad, float fLeftMotor, float fRightMotor) = 0;
};

// The source in use; never null (the SDL source unless a test installed another).
DeviceSource& GetDeviceSource();
// Installs pSource (not owned); null goes back to the SDL source.
void SetDeviceSource(DeviceSource* pSource);
} // namespace dxtk
