#pragma once
// A device source whose state is written by the caller: tests and tools drive input without devices.
#include "directxtk/DeviceSource.h"

namespace dxtk
{
class InjectedDeviceSource : public DeviceSource
{
public:
	struct Vibration
	{
		int iPad = -1;
		float fLeftMotor = 0.0f;
		float fRightMotor = 0.0f;
	};

	KeyboardState ReadKeyboard() override { return m_Keyboard; }
	MouseState ReadMouse() override { return m_Mouse; }
	bool IsMouseConnected() override { return m_bMouseConnected; }
	GamePadState ReadGamePad(int iPad) override { return (iPad == 0 || iPad == 1) ? m_Pads[iPad] : GamePadState{}; }
	bool SetVibration(int iPad, float fLeftMotor, float fRightMotor) override
	{
		++m_iVibrationCount;
		m_LastVibration = Vibration{iPad, fLeftMotor, fRightMotor};
		return (iPad == 0 || iPad == 1) && m_Pads[iPad].connected;
	}

	KeyboardState m_Keyboard;
	MouseState m_Mouse;
	bool m_bMouseConnected = true;
	GamePadState m_Pads[2];
	int m_iVibrationCount = 0;
	Vibration m_LastVibration;
};
} // namespace dxtk
