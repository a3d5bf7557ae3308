/*
 * Reads the shared mouse device into button states, absolute axes and per-frame changes. The
 * absolute axes also serve as the memory of the previous frame, from which the changes are
 * computed.
 */
#include "core/platform/input/MouseController.h"

#include "core/platform/window/WindowContext.h"
#include "directxtk/Mouse.h"

#include <memory>

namespace
{
// One mouse device per process, made by the first mouse controller and bound to the window.
std::unique_ptr<dxtk::Mouse> s_pMouse;
} // namespace

void MouseController::InitializeDevice()
{
	// A later controller reuses the open device, which stays bound to the first one's window.
	if (s_pMouse)
		return;
	s_pMouse = std::make_unique<dxtk::Mouse>();
	if (m_pWindowContext != nullptr)
	{
		// The returned pointer is the address of the handle, hence the dereference.
		if (void** ppHandle = static_cast<void**>(m_pWindowContext->GetNativeHandle()))
			s_pMouse->SetWindow(*ppHandle);
	}
}

void MouseController::ShutdownDevice() { s_pMouse.reset(); }

void MouseController::UpdateDevice()
{
	if (!s_pMouse)
		return;
	const dxtk::MouseState state = s_pMouse->GetState();
	m_bConnected = s_pMouse->IsConnected();
	SetButtonState(IC_MOUSE_LEFT, state.leftButton);
	SetButtonState(IC_MOUSE_MIDDLE, state.middleButton);
	SetButtonState(IC_MOUSE_RIGHT, state.rightButton);
	SetButtonState(IC_MOUSE_X1, state.xButton1);
	SetButtonState(IC_MOUSE_X2, state.xButton2);

	const float values[3] = {float(state.x), float(state.y), float(state.scrollWheelValue)};
	for (int i = 0; i < 3; ++i)
	{
		const int iAxis = IC_MOUSE_X + i;
		// The change must be taken before the absolute value is overwritten: x going from 100 to
		// 130 stores 30, then 130. The loop relies on both code groups running x, y, wheel.
		SetAxisValue(IC_MOUSE_DELTA_X + i, values[i] - GetAxisValue(iAxis).second);
		SetAxisValue(iAxis, values[i]);
	}
}

void MouseController::InitButtons() { RegisterButtons(IC_MOUSE_LEFT, IC_MOUSE_X2); }

void MouseController::InitAxes() { RegisterAxes(IC_MOUSE_X, IC_MOUSE_DELTA_WHEEL); }
