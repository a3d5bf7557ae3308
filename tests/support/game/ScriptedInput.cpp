/*
 * Turns a list of timed steps into the device states that the game reads. Down, Up, Axis and Press
 * only queue steps through Add; ApplyFrame later writes the due ones into the stored keyboard,
 * mouse and pad states, and the Read methods return those states as they stand. The helpers at the
 * top map an input code to the field it drives, with null meaning that the code does not belong to
 * that group.
 */
#include "game/ScriptedInput.h"

#include "core/platform/input/InputCodes.h"

#include <gtest/gtest.h>

namespace tes::test
{
namespace
{
bool* PadButton(dxtk::GamePadState& pad, int iCode)
{
	switch (iCode)
	{
	case IC_PAD_Y:
		return &pad.buttons.y;
	case IC_PAD_B:
		return &pad.buttons.b;
	case IC_PAD_A:
		return &pad.buttons.a;
	case IC_PAD_X:
		return &pad.buttons.x;
	case IC_PAD_DPAD_UP:
		return &pad.dpad.up;
	case IC_PAD_DPAD_RIGHT:
		return &pad.dpad.right;
	case IC_PAD_DPAD_DOWN:
		return &pad.dpad.down;
	case IC_PAD_DPAD_LEFT:
		return &pad.dpad.left;
	case IC_PAD_RIGHT_STICK:
		return &pad.buttons.rightStick;
	case IC_PAD_RIGHT_SHOULDER:
		return &pad.buttons.rightShoulder;
	case IC_PAD_LEFT_STICK:
		return &pad.buttons.leftStick;
	case IC_PAD_LEFT_SHOULDER:
		return &pad.buttons.leftShoulder;
	case IC_PAD_START:
		return &pad.buttons.start;
	case IC_PAD_BACK:
		return &pad.buttons.back;
	default:
		return nullptr;
	}
}

float* PadAxis(dxtk::GamePadState& pad, int iCode)
{
	switch (iCode)
	{
	case IC_PAD_RIGHT_X:
		return &pad.thumbSticks.rightX;
	case IC_PAD_RIGHT_Y:
		return &pad.thumbSticks.rightY;
	case IC_PAD_LEFT_X:
		return &pad.thumbSticks.leftX;
	case IC_PAD_LEFT_Y:
		return &pad.thumbSticks.leftY;
	// Both trigger codes share one analogue field and are absent from PadButton, so Down on a
	// trigger ends up here and writes 1.0.
	case IC_PAD_RIGHT_TRIGGER:
	case IC_PAD_RIGHT_TRIGGER_AXIS:
		return &pad.triggers.right;
	case IC_PAD_LEFT_TRIGGER:
	case IC_PAD_LEFT_TRIGGER_AXIS:
		return &pad.triggers.left;
	default:
		return nullptr;
	}
}

bool* MouseButton(dxtk::MouseState& mouse, int iCode)
{
	switch (iCode)
	{
	case IC_MOUSE_LEFT:
		return &mouse.leftButton;
	case IC_MOUSE_MIDDLE:
		return &mouse.middleButton;
	case IC_MOUSE_RIGHT:
		return &mouse.rightButton;
	case IC_MOUSE_X1:
		return &mouse.xButton1;
	case IC_MOUSE_X2:
		return &mouse.xButton2;
	default:
		return nullptr;
	}
}

int* MouseAxis(dxtk::MouseState& mouse, int iCode)
{
	switch (iCode)
	{
	case IC_MOUSE_X:
		return &mouse.x;
	case IC_MOUSE_Y:
		return &mouse.y;
	case IC_MOUSE_WHEEL:
		return &mouse.scrollWheelValue;
	default:
		return nullptr;
	}
}
} // namespace

ScriptedInput& ScriptedInput::Down(int iFrame, int iPlayer, int iCode)
{
	return Add(iFrame, iPlayer, iCode, 1.0f, true);
}

ScriptedInput& ScriptedInput::Up(int iFrame, int iPlayer, int iCode)
{
	return Add(iFrame, iPlayer, iCode, 0.0f, true);
}

ScriptedInput& ScriptedInput::Axis(int iFrame, int iPlayer, int iCode, float fValue)
{
	return Add(iFrame, iPlayer, iCode, fValue, false);
}

// With the default length, a press on frame 10 is released on frame 11. A length of 0 applies both
// steps before the same frame, so the game never sees the press.
ScriptedInput& ScriptedInput::Press(int iFrame, int iPlayer, int iCode, int iFrames)
{
	Down(iFrame, iPlayer, iCode);
	return Up(iFrame + iFrames, iPlayer, iCode);
}

// Takes effect at once instead of being queued, and leaves the pad's buttons and axes as they
// were.
void ScriptedInput::SetPadConnected(int iPlayer, bool bConnected)
{
	if (iPlayer == 0 || iPlayer == 1)
		m_Pads[PadOfPlayer(iPlayer)].connected = bConnected;
}

ScriptedInput& ScriptedInput::Add(int iFrame, int iPlayer, int iCode, float fValue, bool bButton)
{
	if (iPlayer != 0 && iPlayer != 1)
		ADD_FAILURE() << "ScriptedInput: there is no player " << iPlayer;
	else
		m_Steps.push_back(Step{iFrame, iPlayer, iCode, fValue, bButton, false});
	return *this;
}

void ScriptedInput::ApplyFrame(int iFrame)
{
	m_iFrame = iFrame;
	// Steps run in the order they were added, not by frame number. If several overdue steps touch
	// one control, the one added last decides its state. The flag keeps a step from running again
	// and overwriting later changes.
	for (Step& step : m_Steps)
	{
		if (!step.bApplied && step.iFrame <= iFrame)
		{
			Apply(step);
			step.bApplied = true;
		}
	}
}

void ScriptedInput::Apply(const Step& step)
{
	const bool bDown = step.fValue != 0.0f;
	// Keyboard codes are recognised first by having a virtual key; the mouse range comes next, and
	// whatever remains is treated as a pad code.
	if (const int iVirtualKey = VirtualKeyOfInputCode(step.iCode); iVirtualKey != 0)
	{
		if (step.iPlayer != 0)
			ADD_FAILURE() << "ScriptedInput: only player 0 has the keyboard (code " << step.iCode << ")";
		else
			m_Keyboard.SetKey(iVirtualKey, bDown);
		return;
	}
	if (step.iCode >= IC_MOUSE_LEFT && step.iCode <= IC_MOUSE_DELTA_WHEEL)
	{
		bool* pButton = MouseButton(m_Mouse, step.iCode);
		int* pAxis = MouseAxis(m_Mouse, step.iCode);
		// Codes inside the mouse range can still lack a field, such as the wheel delta, and a
		// button code given to Axis has no axis field; both are reported as test failures.
		if (step.iPlayer != 0 || (step.bButton ? !pButton : !pAxis))
			ADD_FAILURE() << "ScriptedInput: mouse code " << step.iCode << " cannot be scripted for player "
						  << step.iPlayer;
		else if (step.bButton)
			*pButton = bDown;
		else
			*pAxis = static_cast<int>(step.fValue);
		return;
	}
	dxtk::GamePadState& pad = m_Pads[PadOfPlayer(step.iPlayer)];
	// A button step that finds no pad button falls through to the axes, which is how triggers are
	// pulled and released.
	if (bool* pButton = step.bButton ? PadButton(pad, step.iCode) : nullptr)
		*pButton = bDown;
	else if (float* pAxis = PadAxis(pad, step.iCode))
		*pAxis = step.fValue;
	else
		ADD_FAILURE() << "ScriptedInput: code " << step.iCode << " cannot be scripted";
}

dxtk::GamePadState ScriptedInput::ReadGamePad(int iPad)
{
	return (iPad == 0 || iPad == 1) ? m_Pads[iPad] : dxtk::GamePadState{};
}

bool ScriptedInput::SetVibration(int iPad, float fLeftMotor, float fRightMotor)
{
	if (iPad != 0 && iPad != 1)
		return false;
	// Pads and players are numbered in opposite order: pad 1 is recorded under player 0. The
	// request is kept even if the pad is disconnected; only the return value tells.
	const int iPlayer = iPad == PadOfPlayer(0) ? 0 : 1;
	m_Rumble[iPlayer].push_back(Rumble{m_iFrame, fLeftMotor, fRightMotor});
	return m_Pads[iPad].connected;
}
} // namespace tes::test
