/*
 * Checks how the timer turns counter readings into steps, in fixed mode, where it counts whole
 * periods, and in variable mode, where it waits for a frame limit. Most tests advance a fake
 * counter, tick once and then read the timer's public fields, so every expected number can be
 * worked out by hand. The rest cover conversions between seconds and ticks, the cached time of
 * day, and the machine's real clock.
 */
#include "core/GameTimer.h"
#include "core/WINGameTimer.h"
#include "core/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace
{
constexpr uint64_t kPeriod = 166666; // 1/60 s at 10,000,000 ticks per second

struct TimerFixture : ::testing::Test
{
	std::shared_ptr<FakeClockState> m_pClock = std::make_shared<FakeClockState>();
	std::unique_ptr<WINGameTimer> m_pTimer;
	int m_iCalls = 0;

	// Also called from inside tests to get a new timer, because frequency and starting counter are
	// read at construction.
	void SetUp() override { m_pTimer = std::make_unique<WINGameTimer>(MakeFakeClock(m_pClock)); }

	// Switches the timer from its default variable mode; the target is in timer ticks, not counter
	// units.
	void MakeFixed(uint64_t uiTarget = kPeriod)
	{
		m_pTimer->m_bIsFixedTimeStep = true;
		m_pTimer->m_uiTargetElapsedTicks = uiTarget;
	}
	void TickAfter(int64_t iCounts)
	{
		m_pClock->m_iCounter += iCounts;
		m_pTimer->Tick([this] { ++m_iCalls; });
	}
};

// Gives the text of a thrown runtime_error, or an empty string when nothing was thrown. Other
// exception types pass through and fail the test.
std::string ThrownMessage(const std::function<void()>& action)
{
	try
	{
		action();
	}
	catch (const std::runtime_error& error)
	{
		return error.what();
	}
	return "";
}
} // namespace

TEST_F(TimerFixture, ConstructionReadsFrequencyAndCounter)
{
	m_pClock->m_iCounter = 12345;
	WINGameTimer timer(MakeFakeClock(m_pClock));
	EXPECT_EQ(timer.m_iCounterFrequency, 10000000);
	EXPECT_EQ(timer.m_iLastCounter, 12345);
	// A tenth of a second in counter units: 10,000,000 / 10.
	EXPECT_EQ(timer.m_uiMaxCounterDelta, 1000000u);
	EXPECT_EQ(timer.m_uiFrameCount, 0u);
	EXPECT_FALSE(timer.m_bIsFixedTimeStep);
	EXPECT_TRUE(timer.m_bTimeOfDayStale.load());
}

TEST_F(TimerFixture, CounterFailuresThrowNamedExceptions)
{
	m_pClock->m_bFrequencyFails = true;
	EXPECT_EQ(ThrownMessage([&] { WINGameTimer timer(MakeFakeClock(m_pClock)); }), "QueryPerformanceFrequency");

	m_pClock->m_bFrequencyFails = false;
	m_pClock->m_iFrequency = 0; // would divide every conversion by zero
	EXPECT_EQ(ThrownMessage([&] { WINGameTimer timer(MakeFakeClock(m_pClock)); }), "QueryPerformanceFrequency");

	m_pClock->m_iFrequency = 10000000;
	m_pClock->m_bCounterFails = true;
	EXPECT_EQ(ThrownMessage([&] { WINGameTimer timer(MakeFakeClock(m_pClock)); }), "QueryPerformanceCounter");

	// Construction has to succeed first, so that the failure comes from the read inside Tick.
	m_pClock->m_bCounterFails = false;
	WINGameTimer timer(MakeFakeClock(m_pClock));
	m_pClock->m_bCounterFails = true;
	EXPECT_EQ(ThrownMessage([&] { timer.Tick([] {}); }), "QueryPerformanceCounter");
}

TEST_F(TimerFixture, FixedModeStepsThreePeriodsWithOneCallback)
{
	MakeFixed();
	// 500,098 ticks hold three periods with 100 left over. Frame count and total time advance by
	// all three, but the callback runs once and the elapsed time stays one period. The per-second
	// count follows callbacks, so it is 1.
	TickAfter(3 * kPeriod + 100);
	EXPECT_EQ(m_iCalls, 1);
	EXPECT_EQ(m_pTimer->m_uiFrameCount, 3u);
	EXPECT_EQ(m_pTimer->m_uiTotalTicks, 3 * kPeriod);
	EXPECT_EQ(m_pTimer->m_uiElapsedTicks, kPeriod);
	EXPECT_EQ(m_pTimer->m_uiLeftOverTicks, 100u);
	EXPECT_EQ(m_pTimer->m_uiFramesThisSecond, 1u);
	EXPECT_DOUBLE_EQ(m_pTimer->GetElapsedSeconds(), kPeriod / 1e7);
}

TEST_F(TimerFixture, FixedModeLessThanOnePeriodDoesNotStep)
{
	MakeFixed();
	TickAfter(kPeriod); // one step, elapsed = one period
	m_pTimer->m_uiElapsedTicks = 777; // marker: must survive the next, stepless Tick
	TickAfter(kPeriod / 2);
	EXPECT_EQ(m_iCalls, 1);
	EXPECT_EQ(m_pTimer->m_uiElapsedTicks, 777u);
	EXPECT_EQ(m_pTimer->m_uiLeftOverTicks, kPeriod / 2);
	EXPECT_EQ(m_pTimer->m_uiFrameCount, 1u);
	EXPECT_EQ(m_pTimer->m_uiFramesThisSecond, 1u);
}

TEST_F(TimerFixture, FixedModeSnapsDeltasWithinAQuarterMillisecond)
{
	struct Case
	{
		int64_t iOffset;
		int iCalls;
		uint64_t uiLeftOver;
	};
	// A delta less than 2,500 ticks (0.25 ms) away from the period is taken as exactly one period,
	// which leaves no remainder. At 2,500 the snap no longer applies: 169,166 steps and keeps
	// 2,500, while 164,166 is too short to step and is kept whole.
	const Case cases[] = {
		{0, 1, 0},
		{2499, 1, 0},
		{-2499, 1, 0},
		{2500, 1, 2500},
		{-2500, 0, kPeriod - 2500},
	};
	for (const Case& c : cases)
	{
		// A new timer starts from the current counter with no leftover ticks, so the cases don't
		// affect each other. The call count belongs to the fixture and is reset by hand.
		SetUp();
		m_iCalls = 0;
		MakeFixed();
		TickAfter(static_cast<int64_t>(kPeriod) + c.iOffset);
		EXPECT_EQ(m_iCalls, c.iCalls) << "offset " << c.iOffset;
		EXPECT_EQ(m_pTimer->m_uiLeftOverTicks, c.uiLeftOver) << "offset " << c.iOffset;
	}
}

TEST_F(TimerFixture, FixedModeZeroPeriodCountsAsOneTick)
{
	// A period that truncated to 0 ticks: no division by zero, one callback per Tick, one tick per period.
	MakeFixed(0);
	TickAfter(5000);
	EXPECT_EQ(m_iCalls, 1);
	EXPECT_EQ(m_pTimer->m_uiElapsedTicks, 1u);
	EXPECT_EQ(m_pTimer->m_uiFrameCount, 5000u);
	EXPECT_EQ(m_pTimer->m_uiTotalTicks, 5000u);
	EXPECT_EQ(m_pTimer->m_uiLeftOverTicks, 0u);
	TickAfter(5000);
	EXPECT_EQ(m_iCalls, 2);
}

TEST_F(TimerFixture, VariableModeWaitsForTheFrameLimit)
{
	m_pTimer->m_uiFrameLimitTicks = 50000;
	TickAfter(20000);
	TickAfter(20000);
	EXPECT_EQ(m_iCalls, 0);
	EXPECT_EQ(m_pTimer->m_uiFrameCount, 0u);
	// 20,000 + 20,000 + 15,000 passes the limit. The step takes all 55,000 ticks, where fixed mode
	// would keep a remainder.
	TickAfter(15000);
	EXPECT_EQ(m_iCalls, 1);
	EXPECT_EQ(m_pTimer->m_uiElapsedTicks, 55000u);
	EXPECT_EQ(m_pTimer->m_uiTotalTicks, 55000u);
	EXPECT_EQ(m_pTimer->m_uiLeftOverTicks, 0u);
	EXPECT_EQ(m_pTimer->m_uiFrameCount, 1u);
}

TEST_F(TimerFixture, VariableModeZeroLimitStepsEveryTick)
{
	// With no limit set, even a delta of zero makes a step.
	TickAfter(0);
	TickAfter(10);
	EXPECT_EQ(m_iCalls, 2);
	EXPECT_EQ(m_pTimer->m_uiElapsedTicks, 10u);
}

TEST_F(TimerFixture, StallIsClampedToATenthOfASecond)
{
	// 20,000,000 counts are cut to 1,000,000 for game time only; the accumulator for the frame
	// rate sees them uncut and wraps to 0.
	TickAfter(2 * m_pClock->m_iFrequency);
	EXPECT_EQ(m_pTimer->m_uiElapsedTicks, 1000000u);
	EXPECT_EQ(m_pTimer->m_uiTotalTicks, 1000000u);
	// The frames-per-second second advanced by the whole two seconds.
	EXPECT_EQ(m_pTimer->m_uiFramesPerSecond, 1u);
	EXPECT_EQ(m_pTimer->m_uiFramesThisSecond, 0u);
	EXPECT_EQ(m_pTimer->m_uiCounterSecondAccumulator, 0u);
}

TEST_F(TimerFixture, FramesPerSecondCountsCallbacksOfTheLastSecond)
{
	m_pTimer->m_uiFrameLimitTicks = 400000;
	for (int i = 0; i < 20; ++i)
		TickAfter(m_pClock->m_iFrequency / 40); // 40 Ticks per second of 250,000 ticks: every second one steps
	// Two ticks give 500,000, which passes the 400,000 limit, so 20 ticks make 10 steps in half a
	// second. The rate is published only once a full second has passed, so it is still 0 here and
	// becomes 20 after the next half.
	EXPECT_EQ(m_iCalls, 10);
	EXPECT_EQ(m_pTimer->m_uiFramesPerSecond, 0u);
	for (int i = 0; i < 20; ++i)
		TickAfter(m_pClock->m_iFrequency / 40);
	EXPECT_EQ(m_pTimer->m_uiFramesPerSecond, 20u);
	EXPECT_EQ(m_pTimer->m_uiFramesThisSecond, 0u);
}

TEST_F(TimerFixture, OtherCounterFrequenciesConvertToHundredNanosecondTicks)
{
	m_pClock->m_iFrequency = 1000000000; // nanoseconds, as the Linux counter
	// Rebuilds the timer so that it picks up the new frequency. 50,000,000 / 1,000,000,000 s is
	// 0.05 s, or 500,000 ticks of 100 ns.
	SetUp();
	TickAfter(50000000); // 0.05 s
	EXPECT_EQ(m_pTimer->m_uiElapsedTicks, 500000u);
	EXPECT_EQ(m_pTimer->m_uiMaxCounterDelta, 100000000u);
}

TEST_F(TimerFixture, ResetKeepsTheLastCounter)
{
	m_pTimer->m_uiFrameLimitTicks = 50000;
	TickAfter(30000);
	m_pTimer->m_uiFramesThisSecond = 5;
	// Drops the 30,000 ticks already gathered. Had they stayed, the next step would report 80,000
	// elapsed ticks instead of 50,000.
	m_pTimer->ResetElapsedTime();
	EXPECT_EQ(m_pTimer->m_uiLeftOverTicks, 0u);
	EXPECT_EQ(m_pTimer->m_uiFramesThisSecond, 0u);
	TickAfter(50000); // measured from the previous Tick, not from the reset
	EXPECT_EQ(m_iCalls, 1);
	EXPECT_EQ(m_pTimer->m_uiElapsedTicks, 50000u);
}

TEST_F(TimerFixture, TimeOfDayIsCachedUntilTheNextTick)
{
	const TimeOfDay* pFirst = m_pTimer->GetTimeOfDay();
	EXPECT_EQ(pFirst->m_uSecond, 56);
	m_pClock->m_TimeOfDay.m_uSecond = 57;
	const TimeOfDay* pSecond = m_pTimer->GetTimeOfDay();
	EXPECT_EQ(pSecond, pFirst);
	EXPECT_EQ(pSecond->m_uSecond, 56);
	EXPECT_EQ(m_pClock->m_iTimeOfDayReads, 1);

	// A tick only marks the cached time as stale; the clock is read again at the next request.
	TickAfter(1);
	EXPECT_EQ(m_pTimer->GetTimeOfDay()->m_uSecond, 57);
	EXPECT_EQ(m_pClock->m_iTimeOfDayReads, 2);
}

TEST(GameTimer, ConversionsUseTheTimersOwnTickRate)
{
	// Fills in the virtual methods so that the base class's own tick rate can be tested. The same
	// 1,000,000,000 ticks are 1 s at its rate and 100 s at WINGameTimer's.
	struct BaseRateTimer : GameTimer
	{
		const TimeOfDay* GetTimeOfDay() override { return &m_TimeOfDay; }
		void Tick(const StepCallback&) override {}
	};
	BaseRateTimer base;
	EXPECT_EQ(base.GetTicksPerSecond(), 1000000000u);
	base.m_uiElapsedTicks = 1000000000;
	EXPECT_DOUBLE_EQ(base.GetElapsedSeconds(), 1.0);

	auto pClock = std::make_shared<FakeClockState>();
	WINGameTimer timer(MakeFakeClock(pClock));
	EXPECT_EQ(timer.GetTicksPerSecond(), 10000000u);
	timer.m_uiElapsedTicks = 1000000000;
	EXPECT_DOUBLE_EQ(timer.GetElapsedSeconds(), 100.0);
	EXPECT_DOUBLE_EQ(timer.TicksToSeconds(5000000), 0.5);
}

TEST(GameTimer, SecondsToTicksTruncatesAndRejectsBadValues)
{
	const uint64_t uiMax = std::numeric_limits<uint64_t>::max();
	struct Case
	{
		double dSeconds;
		uint64_t uiTicks;
	};
	// Fractions are cut, not rounded: 1/60 s is 166,666.67 ticks and gives 166,666. Negative
	// values and NaN give 0, and values too large for 64 bits stop at the maximum.
	const Case cases[] = {
		{0.005, 50000},
		{1.0 / 60.0, 166666},
		{0.0, 0},
		{-1.0, 0},
		{1e-9, 0},
		{std::nan(""), 0},
		{1e300, uiMax},
		{std::numeric_limits<double>::infinity(), uiMax},
		{-std::numeric_limits<double>::infinity(), 0},
	};
	for (const Case& c : cases)
		EXPECT_EQ(GameTimer::SecondsToTicks(c.dSeconds, 10000000), c.uiTicks) << c.dSeconds;
}

TEST(GameTimer, SystemClockRuns)
{
	WINGameTimer timer;
	EXPECT_GT(timer.m_iCounterFrequency, 0);
	int iCalls = 0;
	timer.Tick([&] { ++iCalls; });
	EXPECT_EQ(iCalls, 1);
	const TimeOfDay* pNow = timer.GetTimeOfDay();
	EXPECT_LT(pNow->m_uHour, 24);
	EXPECT_LT(pNow->m_uMinute, 60);
	// Allows 60 for a leap second.
	EXPECT_LT(pNow->m_uSecond, 61);
}

// The frame timer on the machine's own counter, polled back to back as the main loop does, keeps up with the
// wall clock: no time may be lost to rounding between polls.
TEST(WINGameTimerOnTheSystemCounter, BackToBackPollsKeepUpWithTheWallClock)
{
	WINGameTimer timer;
	timer.m_uiFrameLimitTicks = timer.GetTicksPerSecond() / 1000; // a 1 ms frame limit
	const auto start = std::chrono::steady_clock::now();
	uint64_t uiFrames = 0;
	while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(60))
		timer.Tick([&] { ++uiFrames; });
	const double dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	// Leftover ticks are added because time gathered since the last frame isn't in the total yet.
	// On a nanosecond counter, a poll after 50 ns is half a tick; if each poll dropped its
	// fraction, the measured time would fall far behind dWall.
	const double dMeasured = timer.TicksToSeconds(timer.m_uiTotalTicks + timer.m_uiLeftOverTicks);
	EXPECT_GT(dMeasured, 0.5 * dWall);
	EXPECT_GT(uiFrames, 0u);
}
