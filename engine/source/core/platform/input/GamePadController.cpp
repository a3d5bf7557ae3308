/*
 * Reads one game pad per controller and turns its state into button and axis values. The
 * controllers share a single device object, created by the first InitializeDevice and destroyed by
 * the last ShutdownDevice, so the two calls must be paired. Each update stores the buttons, then
 * the axis changes, then the axis values, and finally sends a pending vibration.
 */
#include "core/platform/input/GamePadController.h"

#include "directxtk/GamePad.h"

#include <memory>

namespace
{
// The game-pad device lives while at least one pad controller does.
std::unique_ptr<dxtk::GamePad> s_pGamePad;
int s_iNextPadIndex = 0;
int s_iLivePads = 0;
} // namespace

void GamePadController::Initialize(WindowContext* pWindowContext)
{
	// The number is taken once and passed to GetState, so the order of initialization decides
	// which physical pad a controller reads.
	m_iPadIndex = s_iNextPadIndex++;
	InputController::Initialize(pWindowContext);
}

void GamePadController::InitializeDevice()
{
	// Counted even when the device exists already, since ShutdownDevice destroys it when the count
	// returns to 0.
	++s_iLivePads;
	if (!s_pGamePad)
		s_pGamePad = std::make_unique<dxtk::GamePad>();
}

void GamePadController::ShutdownDevice()
{
	// Pad numbers belong to the device object: the next device numbers its pads from 0 again.
	if (s_iLivePads > 0 && --s_iLivePads == 0)
	{
		s_pGamePad.reset();
		s_iNextPadIndex = 0;
	}
}

void GamePadController::UpdateDevice()
{
	if (!s_pGamePad)
		return;
	// In this mode the dead zone is applied to each stick axis separately.
	const dxtk::GamePadState state = s_pGamePad->GetState(m_iPadIndex, dxtk::GamePad::DEAD_ZONE_INDEPENDENT_AXES);
	m_bConnected = state.connected;

	SetButtonState(IC_PAD_Y, state.buttons.y);
	SetButtonState(IC_PAD_B, state.buttons.b);
	SetButtonState(IC_PAD_A, state.buttons.a);
	SetButtonState(IC_PAD_X, state.buttons.x);
	SetButtonState(IC_PAD_DPAD_UP, state.dpad.up);
	SetButtonState(IC_PAD_DPAD_RIGHT, state.dpad.right);
	SetButtonState(IC_PAD_DPAD_DOWN, state.dpad.down);
	SetButtonState(IC_PAD_DPAD_LEFT, state.dpad.left);
	SetButtonState(IC_PAD_RIGHT_STICK, state.buttons.rightStick);
	SetButtonState(IC_PAD_RIGHT_SHOULDER, state.buttons.rightShoulder);
	// The analog trigger becomes a button only above the threshold: 0.5 is still released, 0.51 is
	// pressed.
	SetButtonState(IC_PAD_RIGHT_TRIGGER, state.triggers.right > 0.5f);
	SetButtonState(IC_PAD_LEFT_STICK, state.buttons.leftStick);
	SetButtonState(IC_PAD_LEFT_SHOULDER, state.buttons.leftShoulder);
	SetButtonState(IC_PAD_LEFT_TRIGGER, state.triggers.left > 0.5f);
	SetButtonState(IC_PAD_START, state.buttons.start);
	SetButtonState(IC_PAD_BACK, state.buttons.back);

	// The order must match the axis codes counted up from IC_PAD_RIGHT_X and from
	// IC_PAD_DELTA_RIGHT_X.
	const float values[6] = {state.thumbSticks.rightX, state.thumbSticks.rightY, state.thumbSticks.leftX,
		state.thumbSticks.leftY, state.triggers.right, state.triggers.left};
	// Changes come first, while GetAxisValue still returns the previous frame's value: going from
	// 0.2 to 0.5 stores 0.3. With the loops swapped every change would be 0.
	for (int i = 0; i < 6; ++i)
		SetAxisValue(IC_PAD_DELTA_RIGHT_X + i, values[i] - GetAxisValue(IC_PAD_RIGHT_X + i).second);
	for (int i = 0; i < 6; ++i)
		SetAxisValue(IC_PAD_RIGHT_X + i, values[i]);

	if (m_bVibrate)
	{
		s_pGamePad->SetVibration(m_iPadIndex, m_fLeftMotor, m_fRightMotor, 0.0f, 0.0f);
		// The pad keeps its motor speeds until told otherwise, so stopping them takes another
		// request with both motors at 0.
		m_bVibrate = false;
	}
}

void GamePadController::InitButtons()
{
	// The ranges include both ends. Back is registered separately because its code does not
	// directly follow Start.
	RegisterButtons(IC_PAD_Y, IC_PAD_START);
	RegisterButtons(IC_PAD_BACK, IC_PAD_BACK);
}

void GamePadController::InitAxes() { RegisterAxes(IC_PAD_RIGHT_X, IC_PAD_DELTA_LEFT_TRIGGER); }
