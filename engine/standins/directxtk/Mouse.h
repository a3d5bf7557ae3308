#pragma once
// Mouse device: five buttons, the cursor in window coordinates and the running wheel total
// (120 per notch, the window system's wheel step).
#include "directxtk/DeviceSource.h"

#include <cstdint>

namespace dxtk
{
class Mouse
{
public:
	MouseState GetState() const { return GetDeviceSource().ReadMouse(); }
	bool IsConnected() const { return GetDeviceSource().IsMouseConnected(); }

	// The window whose coordinates the cursor is reported in (a w32::HWND).
	void SetWindow(void* hWnd) { m_hWnd = hWnd; }
	void* GetWindow() const { return m_hWnd; }

	// The state is read from the device itself, so window messages carry nothing it needs.
	static void ProcessMessage(uint32_t, uint64_t, int64_t) {}

private:
	void* m_hWnd = nullptr;
};
} // namespace dxtk
