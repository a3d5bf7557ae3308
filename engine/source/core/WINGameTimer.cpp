/*
 * Turns counter readings into timer ticks and decides when a frame or fixed step is due. Each Tick
 * converts the counter time since the last one, adds it to the left-over ticks and, once a period
 * is full, updates the totals and runs the callback. Frames per second are counted from the
 * unclamped counter time, apart from the game time.
 */
#include "core/WINGameTimer.h"

#include "win32/PerformanceCounter.h"

#include <stdexcept>
#include <utility>

WINGameTimer::Clock WINGameTimer::SystemClock()
{
	Clock clock;
	clock.m_QueryFrequency = [](int64_t* pFrequency) { return tes::win32::QueryPerformanceFrequency(pFrequency); };
	clock.m_QueryCounter = [](int64_t* pCounter) { return tes::win32::QueryPerformanceCounter(pCounter); };
	clock.m_QueryTimeOfDay = [](TimeOfDay* pTimeOfDay) { return ReadLocalTimeOfDay(pTimeOfDay); };
	return clock;
}

WINGameTimer::WINGameTimer() : WINGameTimer(SystemClock()) {}

WINGameTimer::WINGameTimer(Clock clock) : m_Clock(std::move(clock))
{
	int64_t iFrequency = 0;
	// A frequency of 0 would divide every later conversion by zero: treat it as having no counter.
	if (!m_Clock.m_QueryFrequency || !m_Clock.m_QueryFrequency(&iFrequency) || iFrequency <= 0)
		throw std::runtime_error("QueryPerformanceFrequency");
	m_iCounterFrequency = iFrequency;
	// The first Tick measures from construction.
	m_iLastCounter = ReadCounter();
	// At 10 MHz this is 1,000,000 counts, a tenth of a second.
	m_uiMaxCounterDelta = static_cast<uint64_t>(m_iCounterFrequency) / 10;
}

int64_t WINGameTimer::ReadCounter() const
{
	int64_t iCounter = 0;
	if (!m_Clock.m_QueryCounter || !m_Clock.m_QueryCounter(&iCounter))
		throw std::runtime_error("QueryPerformanceCounter");
	return iCounter;
}

const TimeOfDay* WINGameTimer::GetTimeOfDay()
{
	if (m_bTimeOfDayStale.load())
	{
		TimeOfDay now;
		// A failed read keeps the previous time of day, and it is not tried again until the next
		// Tick.
		if (m_Clock.m_QueryTimeOfDay && m_Clock.m_QueryTimeOfDay(&now))
			m_TimeOfDay = now;
		m_bTimeOfDayStale.store(false);
	}
	return &m_TimeOfDay;
}

void WINGameTimer::Tick(const StepCallback& callback)
{
	m_bTimeOfDayStale.store(true);

	const int64_t iNow = ReadCounter();
	uint64_t uiCounterDelta = static_cast<uint64_t>(iNow) - static_cast<uint64_t>(m_iLastCounter);
	// Added before the clamp below, so a long stall still counts in full here.
	m_uiCounterSecondAccumulator += uiCounterDelta;
	m_iLastCounter = iNow;

	if (uiCounterDelta > m_uiMaxCounterDelta)
		uiCounterDelta = m_uiMaxCounterDelta;

	// Multiply first for precision; 128 bits so no counter frequency can overflow the product.
	const unsigned __int128 uiScaled = static_cast<unsigned __int128>(uiCounterDelta) * GetTicksPerSecond();
	uint64_t uiDelta = static_cast<uint64_t>(uiScaled / static_cast<uint64_t>(m_iCounterFrequency));

	const uint32_t uiLastFrameCount = m_uiFrameCount;

	if (m_bIsFixedTimeStep)
	{
		const uint64_t uiTarget = m_uiTargetElapsedTicks > 0 ? m_uiTargetElapsedTicks : 1;
		// A delta within a quarter of a millisecond of the period is taken as exactly one period,
		// so small counter jitter does not drift the fixed step.
		const uint64_t uiDistance = uiDelta > uiTarget ? uiDelta - uiTarget : uiTarget - uiDelta;
		// The limit is 2,500 ticks. With a period of 166,667, a delta of 165,000 is 1,667 away and
		// becomes 166,667.
		if (uiDistance < GetTicksPerSecond() / 4000)
			uiDelta = uiTarget;

		m_uiLeftOverTicks += uiDelta;
		if (m_uiLeftOverTicks >= uiTarget)
		{
			// With 400,000 ticks left over and a period of 166,667, two periods are taken: the
			// total grows by 333,334 and 66,666 ticks wait for the next Tick.
			const uint64_t uiPeriods = m_uiLeftOverTicks / uiTarget;
			m_uiFrameCount += static_cast<uint32_t>(uiPeriods);
			m_uiTotalTicks += uiPeriods * uiTarget;
			m_uiLeftOverTicks -= uiPeriods * uiTarget;
			m_uiElapsedTicks = uiTarget;
			if (callback)
				callback();
		}
	}
	else
	{
		// Time below the limit is carried over, not lost. With a limit of 50,000 ticks, two deltas
		// of 30,000 give no frame, then one of 60,000.
		m_uiLeftOverTicks += uiDelta;
		if (m_uiLeftOverTicks >= m_uiFrameLimitTicks)
		{
			m_uiTotalTicks += m_uiLeftOverTicks;
			m_uiElapsedTicks = m_uiLeftOverTicks;
			m_uiFrameCount = uiLastFrameCount + 1;
			m_uiLeftOverTicks = 0;
			if (callback)
				callback();
		}
	}

	if (m_uiFrameCount != uiLastFrameCount)
		++m_uiFramesThisSecond;
	const uint64_t uiFrequency = static_cast<uint64_t>(m_iCounterFrequency);
	if (m_uiCounterSecondAccumulator >= uiFrequency)
	{
		m_uiFramesPerSecond = m_uiFramesThisSecond;
		m_uiFramesThisSecond = 0;
		// The remainder is kept so the seconds do not drift: after 2.3 seconds, 0.3 stay.
		m_uiCounterSecondAccumulator %= uiFrequency;
	}
}
