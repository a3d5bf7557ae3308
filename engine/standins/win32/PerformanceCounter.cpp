#include "win32/PerformanceCounter.h"

#include <time.h>

namespace tes::win32
{
namespace
{
constexpr int64_t kNanosecondsPerSecond = 1000000000;
// The counter runs at 10 MHz (100 ns a count), as Windows' does: the game timers count in 100 ns ticks and
// convert each measured delta with a truncating division, so a faster counter would lose every sub-tick
// remainder of the main loop's back-to-back polls and the clock would run slow.
constexpr int64_t kCounterFrequency = 10000000;
constexpr int64_t kNanosecondsPerCount = kNanosecondsPerSecond / kCounterFrequency;
} // namespace

bool QueryPerformanceFrequency(int64_t* pFrequency)
{
	if (pFrequency == nullptr)
		return false;
	timespec resolution{};
	if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0)
		return false;
	*pFrequency = kCounterFrequency;
	return true;
}

bool QueryPerformanceCounter(int64_t* pCounter)
{
	if (pCounter == nullptr)
		return false;
	timespec now{};
	if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
		return false;
	*pCounter = static_cast<int64_t>(now.tv_sec) * kCounterFrequency + now.tv_nsec / kNanosecondsPerCount;
	return true;
}
} // namespace tes::win32
