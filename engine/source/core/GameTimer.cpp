/*
 * Reads the local wall clock into hours, minutes and seconds, clears a timer's carried-over ticks
 * and frame counts, and turns seconds into whole ticks.
 */
#include "core/GameTimer.h"

#include <cmath>
#include <ctime>
#include <limits>

bool ReadLocalTimeOfDay(TimeOfDay* pTimeOfDay)
{
	const std::time_t now = std::time(nullptr);
	if (now == static_cast<std::time_t>(-1))
		return false;
	std::tm local{};
	if (localtime_r(&now, &local) == nullptr)
		return false;
	pTimeOfDay->m_uHour = static_cast<uint8_t>(local.tm_hour);
	pTimeOfDay->m_uMinute = static_cast<uint8_t>(local.tm_min);
	pTimeOfDay->m_uSecond = static_cast<uint8_t>(local.tm_sec);
	return true;
}

void GameTimer::ResetElapsedTime()
{
	m_uiLeftOverTicks = 0;
	m_uiFramesPerSecond = 0;
	m_uiFramesThisSecond = 0;
}

uint64_t GameTimer::SecondsToTicks(double dSeconds, uint64_t uiTicksPerSecond)
{
	const double dTicks = static_cast<double>(uiTicksPerSecond) * dSeconds;
	// Written so that NaN also fails the test and gives 0, like zero and negative periods.
	if (!(dTicks > 0.0))
		return 0;
	// 2^64 as a double; anything at or above it does not fit (the conversion would be undefined).
	constexpr double kLimit = 18446744073709551616.0;
	if (dTicks >= kLimit)
		return std::numeric_limits<uint64_t>::max();
	// The cast truncates: 0.0025 s at 1000 ticks per second is 2.5 ticks and gives 2.
	return static_cast<uint64_t>(dTicks);
}
