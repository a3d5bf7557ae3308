#pragma once
// What the benchmark programs share. Header only: every bench/<Name>.cpp is a program of its own.
// - BenchApplication: an application that is never run; its worlds are unloaded before its members go (the world
//   manager's own clean-up would come after the job manager is gone). Worker count and idle sleep as given, or the
//   application's defaults.
// - FixedStepTimer: a timer whose every step is a sixtieth of a second and whose Tick runs the step at once, so a
//   benchmark drives fixed steps without waiting for real time.
#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/WorldManager.h"

#include <cstdint>

namespace tes::bench
{
class BenchApplication : public Application
{
public:
	BenchApplication() = default;
	BenchApplication(uint32_t uiWorkerCount, uint32_t uiIdleSleepMilliseconds)
		: Application(uiWorkerCount, uiIdleSleepMilliseconds)
	{
	}
	~BenchApplication() override { GetWorldManager().Clear(); }
};

class FixedStepTimer : public GameTimer
{
public:
	FixedStepTimer() { m_uiElapsedTicks = GetTicksPerSecond() / 60; }
	const TimeOfDay* GetTimeOfDay() override { return &m_TimeOfDay; }
	void Tick(const StepCallback& callback) override { callback(); }
};
} // namespace tes::bench
