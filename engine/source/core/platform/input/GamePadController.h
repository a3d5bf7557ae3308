#pragma once
// GamePadController: one game pad. Buttons 121 to 135 and 137 (the triggers count as buttons beyond 0.5),
// sticks and triggers 139 to 144 and their changes since the previous frame 145 to 150.
// Pads take the numbers 0, 1, ... in the order their controllers initialize. A pad that is not connected
// reads as neutral, so its buttons are released and its axes fall to 0.
// A vibration request (m_fLeftMotor, m_fRightMotor, m_bVibrate) is sent once, at the next update.
#include "core/platform/input/InputController.h"

class GamePadController : public InputController
{
public:
	void Initialize(WindowContext* pWindowContext) override;
	void InitializeDevice() override;
	void ShutdownDevice() override;
	void UpdateDevice() override;
	void InitButtons() override;
	void InitAxes() override;

	int m_iPadIndex = 0;
	bool m_bVibrate = false;
	float m_fLeftMotor = 0.0f;
	float m_fRightMotor = 0.0f;
};
