#pragma once
// WINGameTimer: the game timer over the high-resolution performance counter. One tick is 100 nanoseconds.
//
// Contract (beyond GameTimer's):
// - The constructor reads the counter frequency and the current counter; it throws std::runtime_error
//   "QueryPerformanceFrequency" or "QueryPerformanceCounter" when either read fails, and so does Tick
//   when its counter read fails.
// - One Tick accepts at most a tenth of a second of counter time (longer stalls are dropped), while the
//   frames-per-second second still advances by the real time.
// - The time of day is read from the system at most once per Tick (cached until the next Tick).
// - The clock (counter and local time) is injectable, so tests can step time exactly.
#include "core/GameTimer.h"

#include <functional>

class WINGameTimer : public GameTimer
{
public:
	struct Clock
	{
		std::function<bool(int64_t*)> m_QueryFrequency;
		std::function<bool(int64_t*)> m_QueryCounter;
		std::function<bool(TimeOfDay*)> m_QueryTimeOfDay;
	};
	// The performance counter of the win32 layer and the local wall clock.
	static Clock SystemClock();

	WINGameTimer();
	explicit WINGameTimer(Clock clock);

	uint64_t GetTicksPerSecond() const override { return 10000000ull; }
	const TimeOfDay* GetTimeOfDay() override;
	void Tick(const StepCallback& callback) override;

	int64_t m_iLastCounter = 0;
	int64_t m_iCounterFrequency = 0;
	uint64_t m_uiMaxCounterDelta = 0;
	uint64_t m_uiCounterSecondAccumulator = 0;

private:
	int64_t ReadCounter() const;

	Clock m_Clock;
};
