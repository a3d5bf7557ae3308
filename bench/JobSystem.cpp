// Empty jobs through one job group on every worker, from queuing to the completion on the main thread.
#include "core/threading/JobManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>

namespace
{
// As the Application sets it: hardware threads minus one. TES_BENCH_WORKERS overrides it (7 models an 8-core machine).
uint32_t WorkerCount()
{
	if (const char* szWorkers = std::getenv("TES_BENCH_WORKERS"))
		return static_cast<uint32_t>(std::strtoul(szWorkers, nullptr, 10));
	const unsigned uiHardware = std::thread::hardware_concurrency();
	return uiHardware > 1 ? uiHardware - 1 : 1;
}

// Steady stream: each iteration queues a slice of empty jobs and runs the completions that are ready, keeping at
// most a bounded number in flight so the workers never run dry. The jobs counter is completions per second.
void BM_EmptyJobsThroughOneGroup(benchmark::State& state)
{
	const int iSlice = static_cast<int>(state.range(0));
	constexpr int64_t kMaxInFlight = 200000;
	JobManager manager(WorkerCount(), 10);
	const int iGroup = manager.CreateJobGroup();
	manager.Start();
	JobGroup* pGroup = manager.FindJobGroup(iGroup);

	int64_t iQueued = 0;
	int64_t iCompleted = 0;
	for (auto _ : state)
	{
		for (int i = 0; i < iSlice; ++i)
			pGroup->AddJob<bool>([] { return true; }, [&iCompleted](bool) { ++iCompleted; });
		iQueued += iSlice;
		do
			manager.ProcessFinishedJobs();
		while (iQueued - iCompleted > kMaxInFlight);
	}
	// Jobs still in flight are not counted.
	const int64_t iCounted = iCompleted;
	while (iCompleted < iQueued)
		manager.ProcessFinishedJobs();
	manager.Stop();

	state.counters["jobs"] = benchmark::Counter(static_cast<double>(iCounted), benchmark::Counter::kIsRate);
	state.counters["threads"] = static_cast<double>(WorkerCount());
}

BENCHMARK(BM_EmptyJobsThroughOneGroup)->Arg(1000)->MinTime(2.0)->UseRealTime();
} // namespace
