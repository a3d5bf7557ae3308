#include "win32/PerformanceCounter.h"

#include <time.h>

namespace tes::win32
{
namespace
{
constexpr int64_t kNanosecondsPerSecond = 1000000000;
}

bool QueryPerformanceFrequency(int64_t* pFrequency)
{
	if (pFrequency == nullptr)
		return false;
	timespec resolution{};
	if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0)
		return false;
	*pFrequency = kNanosecondsPerSecond;
	return true;
}

bool QueryPerformanceCounter(int64_t* pCounter)
{
	if (pCounter == nullptr)
		return false;
	timespec now{};
	if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
		return false;
	*pCounter = static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
	return true;
}
} // namespace tes::win32
