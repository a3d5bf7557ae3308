#pragma once
// A hand-stepped clock for WINGameTimer: tests move the counter and the wall clock exactly.
#include "core/WINGameTimer.h"

#include <memory>

struct FakeClockState
{
	int64_t m_iFrequency = 10000000; // counts per second; equal to the timer's ticks by default
	int64_t m_iCounter = 0;
	int64_t m_iAutoAdvance = 0; // added to the counter after every read, so a loop that polls sees time pass
	bool m_bCounterFails = false;
	bool m_bFrequencyFails = false;
	TimeOfDay m_TimeOfDay{12, 34, 56};
	int m_iTimeOfDayReads = 0;

	void AdvanceSeconds(double dSeconds) { m_iCounter += static_cast<int64_t>(dSeconds * m_iFrequency); }
};

inline WINGameTimer::Clock MakeFakeClock(const std::shared_ptr<FakeClockState>& pState)
{
	WINGameTimer::Clock clock;
	clock.m_QueryFrequency = [pState](int64_t* pFrequency) {
		*pFrequency = pState->m_iFrequency;
		return !pState->m_bFrequencyFails;
	};
	clock.m_QueryCounter = [pState](int64_t* pCounter) {
		*pCounter = pState->m_iCounter;
		pState->m_iCounter += pState->m_iAutoAdvance;
		return !pState->m_bCounterFails;
	};
	clock.m_QueryTimeOfDay = [pState](TimeOfDay* pTimeOfDay) {
		++pState->m_iTimeOfDayReads;
		*pTimeOfDay = pState->m_TimeOfDay;
		return true;
	};
	return clock;
}
