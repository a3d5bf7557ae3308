/*
 * Checks how the logger keeps entries in memory: their order, their index by category, their time
 * of day and the events sent to subscribers. Log stores a message, and its position goes both into
 * the category's index list and to the listeners. The time comes from the platform's frame timer
 * once the platform is initialized and from the system clock before that, so tests choose the
 * source by calling Initialize or leaving it out. TakeSnapshot provides a copy that can be read
 * while other threads go on logging.
 */
#include "core/Logger.h"
#include "core/FakeClock.h"
#include "core/GameTimer.h"
#include "core/TestApplication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
int SecondOfDay(const LogMessage& message)
{
	return message.m_uHour * 3600 + message.m_uMinute * 60 + message.m_uSecond;
}

int SecondOfDayNow()
{
	TimeOfDay now;
	EXPECT_TRUE(ReadLocalTimeOfDay(&now));
	// A failed clock read is recorded as a test failure, but the helper still returns a value.
	return now.m_uHour * 3600 + now.m_uMinute * 60 + now.m_uSecond;
}

// True when two seconds of the day are at most two seconds apart (also across midnight).
bool CloseInTime(int iA, int iB)
{
	// Adding a full day keeps the left side of % from going negative. For 23:59:59 and 00:00:01,
	// 86399 - 1 + 86400 leaves 86398; swapped, 1 - 86399 + 86400 leaves 2. Both count as close.
	const int iDiff = (iA - iB + 86400) % 86400;
	return iDiff <= 2 || iDiff >= 86398;
}
} // namespace

TEST(Logger, IndexesEntriesByPositionAndCategory)
{
	Logger logger;
	std::vector<int> announced;
	logger.m_OnMessageLogged.Subscribe(&announced, [&](LogMessage&, int iIndex) { announced.push_back(iIndex); });

	logger.Log(LL_INFO, "World", "first");
	logger.Log(LL_WARNING, "JsonSerializer", "second");
	logger.Log(LL_ERROR, "World", "third");
	EXPECT_EQ(logger.m_CategoryIndices.at("World"), (std::vector<int>{0, 2}));
	EXPECT_EQ(logger.m_CategoryIndices.at("JsonSerializer"), (std::vector<int>{1}));
	ASSERT_EQ(logger.m_Messages.size(), 3u);
	EXPECT_EQ(logger.m_Messages[1]->m_sMessage, "second");
	EXPECT_EQ(logger.m_Messages[1]->m_sCategory, "JsonSerializer");
	EXPECT_EQ(logger.m_Messages[1]->m_iLevel, LL_WARNING);

	// Starting at 3 makes i equal to the position of the new entry, and each pass also adds a new
	// category.
	for (int i = 3; i < 10; ++i)
		logger.Log(LL_INFO, "Category" + std::to_string(i), "more");
	EXPECT_EQ(announced, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(Logger, NewCategoriesAreAnnouncedBeforeTheirFirstEntry)
{
	Logger logger;
	std::vector<std::string> events;
	// Both listeners append to the same vector, so it records the order between the two kinds of
	// event.
	logger.m_OnCategoryAdded.Subscribe(&events, [&](std::string sCategory) { events.push_back("category " + sCategory); });
	logger.m_OnMessageLogged.Subscribe(&events, [&](LogMessage& message, int) {
		events.push_back("entry " + message.m_sCategory + " " + std::to_string(message.m_iLevel));
	});

	logger.Log(LL_INFO, "World", "a");
	logger.Log(7, "world", "b");   // another category: names are case-sensitive; any level is kept
	logger.Log(-1, "", "c");       // the empty name is a category too
	logger.Log(LL_INFO, "World", "d");
	logger.AddCategory("World");   // known: nothing happens
	logger.AddCategory("Audio");   // registered without an entry
	// The level is printed as its number, so LL_INFO shows as 0. The empty category leaves two
	// spaces in "entry  -1".
	const std::vector<std::string> expected = {"category World", "entry World 0", "category world", "entry world 7",
											   "category ", "entry  -1", "entry World 0", "category Audio"};
	EXPECT_EQ(events, expected);
	EXPECT_EQ(logger.m_CategoryIndices.size(), 4u);
	EXPECT_TRUE(logger.m_CategoryIndices.at("Audio").empty());
}

TEST(Logger, WithoutAFrameTimerEntriesUseTheSystemClock)
{
	// No application at all, and an application whose platform has not started yet (settings read first).
	Logger standalone;
	standalone.Log(LL_ERROR, "JsonSerializer", "bad file");

	CallLog calls;
	TestApplication app(&calls);
	app.GetLogger().m_pApplication = &app;
	// Guards the premise: the logger has an application here, but no frame timer to ask.
	ASSERT_EQ(app.GetPlatform().m_pFrameTimer, nullptr);
	app.GetLogger().Log(LL_ERROR, "JsonSerializer", "bad Settings.tss");

	const int iNow = SecondOfDayNow();
	EXPECT_TRUE(CloseInTime(SecondOfDay(*standalone.m_Messages[0]), iNow));
	EXPECT_TRUE(CloseInTime(SecondOfDay(*app.GetLogger().m_Messages[0]), iNow));
}

TEST(Logger, EntriesShareTheFrameTimersTimeOfDayUntilItTicks)
{
	auto pClock = std::make_shared<FakeClockState>();
	pClock->m_TimeOfDay = {12, 34, 56};
	CallLog calls;
	TestApplication app(&calls);
	Logger& logger = app.GetLogger();
	logger.m_pApplication = &app;
	// The fake clock has to be in place before Initialize, which sets up the frame timer.
	app.GetPlatform().m_TimerClock = MakeFakeClock(pClock);
	app.GetPlatform().Initialize();

	logger.Log(LL_INFO, "World", "a");
	pClock->m_TimeOfDay = {13, 0, 1};
	logger.Log(LL_INFO, "World", "b");
	// The clock has moved on to 13:00:01, yet entry b reuses the time read for entry a, so one
	// read serves both.
	EXPECT_EQ(pClock->m_iTimeOfDayReads, 1);
	app.GetPlatform().m_pFrameTimer->Tick([] {});
	logger.Log(LL_INFO, "World", "c");
	EXPECT_EQ(pClock->m_iTimeOfDayReads, 2);

	const LogSnapshot snapshot = logger.TakeSnapshot();
	ASSERT_EQ(snapshot.m_Messages.size(), 3u);
	EXPECT_EQ(SecondOfDay(snapshot.m_Messages[0]), 12 * 3600 + 34 * 60 + 56);
	EXPECT_EQ(SecondOfDay(snapshot.m_Messages[1]), 12 * 3600 + 34 * 60 + 56);
	// Only the entry logged after the tick carries the new time, 46801 seconds into the day; the
	// two before it stay at 45296.
	EXPECT_EQ(SecondOfDay(snapshot.m_Messages[2]), 13 * 3600 + 1);
	app.GetPlatform().Shutdown();
}

TEST(Logger, WorkersLogWhileTheMainThreadReadsAndTicks)
{
	CallLog calls;
	TestApplication app(&calls);
	Logger& logger = app.GetLogger();
	logger.m_pApplication = &app;
	app.GetPlatform().Initialize(); // the real clock

	constexpr int kThreads = 6;
	constexpr int kEntries = 400;
	const char* const categories[] = {"World", "ChunkSystem", "JsonSerializer"};
	std::atomic<int> iRunning{kThreads};
	std::vector<std::thread> workers;
	for (int t = 0; t < kThreads; ++t)
	{
		workers.emplace_back([&, t] {
			// The text holds thread and entry number, such as "4:17", which the order check at the
			// end parses again.
			for (int i = 0; i < kEntries; ++i)
				logger.Log(LL_INFO, categories[i % 3], std::to_string(t) + ":" + std::to_string(i));
			// Counted down after the last entry, so the main loop cannot see 0 while a worker
			// still has something to log.
			--iRunning;
		});
	}

	int iSnapshots = 0;
	// Takes at least three snapshots even when the workers finish before the loop gets going.
	while (iRunning.load() > 0 || iSnapshots < 3)
	{
		app.GetPlatform().m_pFrameTimer->Tick([] {});
		const LogSnapshot snapshot = logger.TakeSnapshot();
		size_t uiIndexed = 0;
		for (const auto& [sCategory, indices] : snapshot.m_CategoryIndices)
		{
			uiIndexed += indices.size();
			for (int iIndex : indices)
			{
				ASSERT_LT(static_cast<size_t>(iIndex), snapshot.m_Messages.size());
				ASSERT_EQ(snapshot.m_Messages[iIndex].m_sCategory, sCategory);
			}
		}
		// Messages and indices must be copied as one consistent state. A snapshot that caught a
		// message stored but not yet indexed would make these totals differ.
		ASSERT_EQ(uiIndexed, snapshot.m_Messages.size());
		++iSnapshots;
	}
	for (std::thread& worker : workers)
		worker.join();

	const LogSnapshot snapshot = logger.TakeSnapshot();
	ASSERT_EQ(snapshot.m_Messages.size(), static_cast<size_t>(kThreads * kEntries));
	// Each thread's entries keep its own order.
	std::vector<int> next(kThreads, 0);
	// Entries of different threads may mix freely, but after "0:5" the next one from thread 0 must
	// be "0:6".
	for (const LogMessage& message : snapshot.m_Messages)
	{
		const size_t uiColon = message.m_sMessage.find(':');
		const int iThread = std::stoi(message.m_sMessage.substr(0, uiColon));
		const int iEntry = std::stoi(message.m_sMessage.substr(uiColon + 1));
		ASSERT_EQ(iEntry, next[iThread]);
		++next[iThread];
	}
	app.GetPlatform().Shutdown();
}

TEST(LoggerDeathTest, ListenersMustNotLog)
{
	// This style runs the binary again for the child process instead of continuing from a plain
	// fork, which matters once a process has threads.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The listener calls Log while the outer Log is still notifying it; the logger must end the
	// process with a message.
	EXPECT_DEATH(
		{
			Logger logger;
			logger.m_OnMessageLogged.Subscribe(&logger, [&](LogMessage&, int) { logger.Log(LL_INFO, "Unknown", "again"); });
			logger.Log(LL_INFO, "Unknown", "once");
		},
		"must not log");
}
