#pragma once
// GameTimer: the engine's step timer.
//
// Contract:
// - Measures real time in integer ticks (GetTicksPerSecond per second) and calls the step callback of Tick
//   at most once per call, when a step is due.
// - Variable mode (the frame timer): a step is due once m_uiFrameLimitTicks have accumulated; the step's
//   elapsed time is everything accumulated since the previous step.
// - Fixed mode (the fixed-step timer): a step is due once one period (m_uiTargetElapsedTicks) has accumulated;
//   all whole periods are consumed by one callback, and the elapsed time is always one period. A period of
//   0 ticks counts as 1 tick, so a too-small setting can neither divide by zero nor step without consuming time.
// - Conversions always use the timer's own GetTicksPerSecond.
// - Created, configured, ticked and reset on the main thread. GetTimeOfDay may be called from other threads
//   when the caller serialises those calls (the logger does, under its lock); Tick only marks the cached
//   time of day stale, through an atomic flag.
#include <atomic>
#include <cstdint>
#include <functional>

struct TimeOfDay
{
	uint8_t m_uHour = 0;
	uint8_t m_uMinute = 0;
	uint8_t m_uSecond = 0;
};

// Reads the local wall-clock time of day; false (and *pTimeOfDay untouched) when the system cannot tell.
bool ReadLocalTimeOfDay(TimeOfDay* pTimeOfDay);

class GameTimer
{
public:
	using StepCallback = std::function<void()>;

	GameTimer() = default;
	virtual ~GameTimer() = default;

	GameTimer(const GameTimer&) = delete;
	GameTimer& operator=(const GameTimer&) = delete;

	virtual uint64_t GetTicksPerSecond() const { return 1000000000ull; }
	// Refreshes the cached time of day when it is stale and returns it.
	virtual const TimeOfDay* GetTimeOfDay() = 0;
	// Drops the accumulated, not yet stepped time and the frames-per-second counts.
	virtual void ResetElapsedTime();
	// Measures the time since the previous measurement and calls callback once when a step is due.
	virtual void Tick(const StepCallback& callback) = 0;

	double GetElapsedSeconds() const { return TicksToSeconds(m_uiElapsedTicks); }
	double TicksToSeconds(uint64_t uiTicks) const
	{
		return static_cast<double>(uiTicks) / static_cast<double>(GetTicksPerSecond());
	}

	// Seconds (a settings value) to whole ticks, truncated. NaN, negative and zero give 0;
	// values beyond the range of uint64 give its maximum.
	static uint64_t SecondsToTicks(double dSeconds, uint64_t uiTicksPerSecond);

	uint64_t m_uiElapsedTicks = 0;
	uint64_t m_uiTotalTicks = 0;
	uint64_t m_uiLeftOverTicks = 0;
	uint64_t m_uiFrameLimitTicks = 0;
	uint32_t m_uiFrameCount = 0;
	uint32_t m_uiFramesPerSecond = 0;
	uint32_t m_uiFramesThisSecond = 0;
	bool m_bIsFixedTimeStep = false;
	uint64_t m_uiTargetElapsedTicks = 0;
	TimeOfDay m_TimeOfDay;
	std::atomic<bool> m_bTimeOfDayStale{true};
};
