/*
 * Copies the shared keyboard device's state into the button map, one SetButtonState step per key
 * and update. The device belongs to the process, so shutting down one controller closes it for the
 * others too, and their button states then stay as they last were.
 */
#include "core/platform/input/KeyboardController.h"

#include "directxtk/Keyboard.h"

#include <memory>

namespace
{
// One keyboard device per process, made by the first keyboard controller.
std::unique_ptr<dxtk::Keyboard> s_pKeyboard;
} // namespace

std::pair<bool, float> KeyboardController::GetAxisValue(int iCode) const
{
	// Derived from the button map, so keys need no registered axes.
	const auto it = m_ButtonStates.find(iCode);
	if (it == m_ButtonStates.end())
		return {false, 0.0f};
	const bool bDown = it->second == BS_PRESSED || it->second == BS_HELD;
	return {true, bDown ? 1.0f : 0.0f};
}

void KeyboardController::InitializeDevice()
{
	if (!s_pKeyboard)
		s_pKeyboard = std::make_unique<dxtk::Keyboard>();
}

void KeyboardController::ShutdownDevice() { s_pKeyboard.reset(); }

void KeyboardController::UpdateDevice()
{
	if (!s_pKeyboard)
		return;
	// One snapshot serves the whole loop, so all keys are judged at the same moment.
	const dxtk::KeyboardState state = s_pKeyboard->GetState();
	m_bConnected = s_pKeyboard->IsConnected();
	for (int iCode = IC_KEYBOARD_FIRST; iCode <= IC_KEYBOARD_LAST; ++iCode)
		SetButtonState(iCode, state.IsKeyDown(VirtualKeyOfInputCode(iCode)));
}

void KeyboardController::InitButtons() { RegisterButtons(IC_KEYBOARD_FIRST, IC_KEYBOARD_LAST); }
