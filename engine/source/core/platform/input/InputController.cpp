/*
 * Keeps one device's button states and axis values in two maps keyed by input code. Initialize
 * fills the maps through the InitButtons and InitAxes hooks; after that the setters change only
 * codes already present, so a reading for any other code is dropped.
 */
#include "core/platform/input/InputController.h"

void InputController::Initialize(WindowContext* pWindowContext)
{
	// Stored before InitializeDevice, because a device may need the window while it opens, as the
	// mouse does.
	m_pWindowContext = pWindowContext;
	InitializeDevice();
	InitButtons();
	InitAxes();
}

void InputController::Shutdown() { ShutdownDevice(); }

void InputController::Update() { UpdateDevice(); }

std::pair<bool, float> InputController::GetAxisValue(int iCode) const
{
	const auto it = m_AxisValues.find(iCode);
	if (it == m_AxisValues.end())
		return {false, 0.0f};
	return {true, it->second};
}

E_ButtonState InputController::GetButtonState(int iCode) const
{
	const auto it = m_ButtonStates.find(iCode);
	return it == m_ButtonStates.end() ? BS_UP : it->second;
}

// Each call is one step of the cycle, so it must run once per button per frame: from BS_UP, the
// readings down, down, up, up give PRESSED, HELD, RELEASED, UP.
void InputController::SetButtonState(int iCode, bool bDown)
{
	const auto it = m_ButtonStates.find(iCode);
	if (it == m_ButtonStates.end())
		return;
	E_ButtonState& eState = it->second;
	switch (eState)
	{
	case BS_UP:
		if (bDown)
			eState = BS_PRESSED;
		break;
	case BS_PRESSED:
		eState = bDown ? BS_HELD : BS_RELEASED;
		break;
	case BS_HELD:
		if (!bDown)
			eState = BS_RELEASED;
		break;
	case BS_RELEASED:
		eState = bDown ? BS_PRESSED : BS_UP;
		break;
	}
}

void InputController::SetAxisValue(int iCode, float fValue)
{
	const auto it = m_AxisValues.find(iCode);
	if (it != m_AxisValues.end())
		it->second = fValue;
}

void InputController::RegisterButtons(int iFirst, int iLast)
{
	for (int iCode = iFirst; iCode <= iLast; ++iCode)
		m_ButtonStates[iCode] = BS_UP;
}

void InputController::RegisterAxes(int iFirst, int iLast)
{
	for (int iCode = iFirst; iCode <= iLast; ++iCode)
		m_AxisValues[iCode] = 0.0f;
}
