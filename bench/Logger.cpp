// Cost of one log entry (the log grows for the whole run) and of one frame-timer Tick.
#include "core/Logger.h"
#include "core/WINGameTimer.h"

#include <benchmark/benchmark.h>

static void BM_LoggerLog(benchmark::State& state)
{
	Logger logger;
	// Built before the loop to keep the string's construction out of the timing.
	const std::string sMessage = "Loaded chunk at 3, 4";
	for (auto _ : state)
		logger.Log(LL_INFO, "ChunkSystem", sMessage);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoggerLog);

static void BM_LoggerLogFromThreads(benchmark::State& state)
{
	// Static because each of the four threads runs this function and they must share one log.
	// Thread 0 creates and deletes it; the library holds all threads at the start and end of the
	// timed loop, so none logs before creation or after deletion.
	static Logger* s_pLogger = nullptr;
	if (state.thread_index() == 0)
		s_pLogger = new Logger();
	for (auto _ : state)
		s_pLogger->Log(LL_INFO, "World", "worker entry");
	if (state.thread_index() == 0)
	{
		delete s_pLogger;
		s_pLogger = nullptr;
	}
}
BENCHMARK(BM_LoggerLogFromThreads)->Threads(4)->UseRealTime();

static void BM_FrameTimerTick(benchmark::State& state)
{
	WINGameTimer timer;
	timer.m_uiFrameLimitTicks = 50000;
	int iFrames = 0;
	for (auto _ : state)
		timer.Tick([&] { ++iFrames; });
	benchmark::DoNotOptimize(iFrames);
}
BENCHMARK(BM_FrameTimerTick);
