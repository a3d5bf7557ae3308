/*
 * Checks that the profiling macros feed the counters: frames, events per category, currently open
 * events and registered threads. The counters are shared by the whole process, so each test starts
 * with Reset.
 */
#include "optick/Profiler.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
void ProfiledWork() { TES_PROFILE_EVENT("Input"); }
} // namespace

TEST(Profiler, CountsFramesEventsAndThreads)
{
	prof::Reset();
	TES_PROFILE_THREAD("MainThread");
	TES_PROFILE_FRAME("MainThread");
	{
		TES_PROFILE_EVENT("Gameplay");
		EXPECT_EQ(prof::GetCounters().uiOpenEvents, 1u);
		ProfiledWork();
	}
	const prof::Counters counters = prof::GetCounters();
	EXPECT_EQ(counters.uiFrames, 1u);
	// "Gameplay" and the "Input" event nested in it; both closed when their scopes ended, leaving
	// none open.
	EXPECT_EQ(counters.uiEvents, 2u);
	EXPECT_EQ(counters.uiOpenEvents, 0u);
	EXPECT_EQ(prof::GetCategoryEventCount("Input"), 1u);
	EXPECT_EQ(prof::GetCategoryEventCount("Physics"), 0u);
	EXPECT_EQ(prof::GetRegisteredThreads(), std::vector<std::string>{"MainThread"});
}

TEST(Profiler, EventsFromManyThreadsAreAllCounted)
{
	prof::Reset();
	std::vector<std::thread> threads;
	for (int i = 0; i < 4; ++i)
	{
		threads.emplace_back([] {
			TES_PROFILE_THREAD("Worker");
			for (int j = 0; j < 1000; ++j)
				ProfiledWork();
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(prof::GetCounters().uiEvents, 4000u);
	EXPECT_EQ(prof::GetCategoryEventCount("Input"), 4000u);
	// Four threads register under the same name and are still counted separately.
	EXPECT_EQ(prof::GetRegisteredThreads().size(), 4u);
}
