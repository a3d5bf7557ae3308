#pragma once
// How HLSL registers become Vulkan bindings. Every root signature is one push-descriptor set (set 0);
// each register class owns its own range of binding numbers, so b0, t0, u0 and s0 never collide.
// The shader compiler shifts registers by exactly these amounts.
#include <cstdint>

namespace d3d12 {

constexpr uint32_t kBindingShiftCBV = 0;      // b#: constant buffers
constexpr uint32_t kBindingShiftSRV = 16;     // t#: textures, typed and structured buffers
constexpr uint32_t kBindingShiftUAV = 32;     // u#: read-write buffers and images
constexpr uint32_t kBindingShiftSampler = 48; // s#: samplers

} // namespace d3d12
