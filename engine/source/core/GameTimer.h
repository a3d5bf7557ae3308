#pragma once
// GameTimer: the engine's step timer. Elapsed seconds are the ticks of the last step over the tick rate.
#include <cstdint>

class GameTimer
{
public:
	virtual ~GameTimer() = default;

	virtual uint64_t GetTicksPerSecond() const { return 1000000000ull; }

	double GetElapsedSeconds() const
	{
		return static_cast<double>(m_uiElapsedTicks) / static_cast<double>(GetTicksPerSecond());
	}

	uint64_t m_uiElapsedTicks = 0;
	uint64_t m_uiTotalTicks = 0;
};
