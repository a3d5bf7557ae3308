#pragma once
// Keyboard device: one bit per Windows virtual-key code; always connected.
#include "directxtk/DeviceSource.h"

#include <cstdint>

namespace dxtk
{
class Keyboard
{
public:
	KeyboardState GetState() const { return GetDeviceSource().ReadKeyboard(); }
	bool IsConnected() const { return true; }

	// The key state is read from the device itself, so window messages carry nothing it needs.
	static void ProcessMessage(uint32_t, uint64_t, int64_t) {}
};
} // namespace dxtk
