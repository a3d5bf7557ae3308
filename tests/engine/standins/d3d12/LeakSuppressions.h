// Under AddressSanitizer: the Vulkan driver (lavapipe) and the validation layer keep allocations past
// vkDestroyInstance. They are loaded for good here so their frames carry names, and only their leaks are
// suppressed; leaks in our own code are still reported. SDL's X11 driver (the window swap-chain test) starts the
// system's D-Bus client, which keeps one buffer until exit.
#pragma once
// Include from exactly one source file of a test program.
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() {
	return "leak:libvulkan_lvp.so\n"
		   "leak:libVkLayer_khronos_validation.so\n"
		   "leak:libLLVM\n"
		   "leak:libdbus-1.so\n";
}

namespace {

struct KeepDriversLoaded {
	KeepDriversLoaded() {
		dlopen( "libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE );
		dlopen( "libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_NODELETE );
	}
} s_KeepDriversLoaded;

} // namespace
