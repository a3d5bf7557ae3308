#pragma once
// The default .vox palette, used by models whose file has no RGBA chunk.
#include <cstdint>

extern const uint32_t g_VoxDefaultPalette[256];
