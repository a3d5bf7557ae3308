#pragma once
// The high-resolution performance counter of the win32 layer.
//
// Contract:
// - QueryPerformanceFrequency stores the counter's counts per second (always > 0) and returns true,
//   or returns false when there is no usable counter.
// - QueryPerformanceCounter stores the current count and returns true, or returns false on failure.
// - The counter is monotonic and shared by the whole process; both calls are thread-safe.
// Backed by clock_gettime(CLOCK_MONOTONIC); one count is one nanosecond.
#include <cstdint>

namespace tes::win32
{
bool QueryPerformanceFrequency(int64_t* pFrequency);
bool QueryPerformanceCounter(int64_t* pCounter);
} // namespace tes::win32
