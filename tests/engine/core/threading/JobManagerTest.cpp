/*
 * Runs real worker threads and follows jobs from a group's queue to a worker and back to the
 * thread that calls ProcessFinishedJobs, where completions run and jobs are deleted. The tests
 * also fix which threads Start creates, how group ids are given out and how unknown ids are
 * treated. Because workers run on their own schedule, the tests poll with WaitUntil before they
 * check results, and shared counters are atomic.
 */
#include "core/threading/JobManager.h"

#include "threading/TestJobs.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
struct ThreadCase
{
	// The requested total, dedicated threads included: 7 gives two dedicated and five general
	// ones. Requests below 3 still give 3, so that each kind has a thread.
	uint32_t uiWorkerCount;
	std::vector<E_JobThreadType> expectedKinds;
};

class JobManagerThreads : public testing::TestWithParam<ThreadCase>
{
};
} // namespace

TEST_P(JobManagerThreads, StartMakesDedicatedThreadsThenGeneralOnes)
{
	const ThreadCase& testCase = GetParam();
	JobManager manager(testCase.uiWorkerCount, 10);
	// The constructor creates no threads; they exist only between Start and Stop.
	EXPECT_EQ(manager.GetThreadCount(), 0);

	manager.Start();
	ASSERT_EQ(manager.GetThreadCount(), static_cast<int>(testCase.expectedKinds.size()));
	std::vector<E_JobThreadType> kinds;
	for (const JobThread* pThread : manager.GetThreads())
		kinds.push_back(pThread->m_eThreadType);
	EXPECT_EQ(kinds, testCase.expectedKinds);

	manager.Stop();
	EXPECT_EQ(manager.GetThreadCount(), 0);
	EXPECT_TRUE(manager.GetThreads().empty());
}

INSTANTIATE_TEST_SUITE_P(WorkerCounts, JobManagerThreads,
	testing::Values(
		ThreadCase{7, {JT_PHYSICS, JT_FILE_IO, JT_GENERAL, JT_GENERAL, JT_GENERAL, JT_GENERAL, JT_GENERAL}},
		ThreadCase{3, {JT_PHYSICS, JT_FILE_IO, JT_GENERAL}},
		ThreadCase{1, {JT_PHYSICS, JT_FILE_IO, JT_GENERAL}},
		ThreadCase{0, {JT_PHYSICS, JT_FILE_IO, JT_GENERAL}}),
	[](const testing::TestParamInfo<ThreadCase>& info) { return "Workers" + std::to_string(info.param.uiWorkerCount); });

TEST(JobManager, GroupIdsCountUpFromZeroAndAreNeverReused)
{
	JobManager manager(3, 10);
	// Allowed before Start: the file system makes its group first.
	EXPECT_EQ(manager.CreateJobGroup(), 0);
	EXPECT_EQ(manager.CreateJobGroup(), 1);
	// Group 0 is removed before the next one is created, so getting 2 shows that freed ids are not
	// handed out again.
	manager.RemoveJobGroup(0);
	EXPECT_EQ(manager.FindJobGroup(0), nullptr);
	EXPECT_EQ(manager.CreateJobGroup(), 2);

	JobGroup* pGroup = manager.FindJobGroup(2);
	ASSERT_NE(pGroup, nullptr);
	EXPECT_EQ(pGroup->m_iId, 2);
	EXPECT_EQ(pGroup->m_pJobManager, &manager);
}

TEST(JobManager, UnknownIdsAreIgnored)
{
	JobManager manager(3, 10);
	manager.CreateJobGroup();
	manager.RemoveJobGroup(42);
	manager.PauseJobGroup(42);
	manager.ResumeJobGroup(42);
	manager.ResumeJobGroup(0); // active, not paused
	EXPECT_NE(manager.FindJobGroup(0), nullptr);
	EXPECT_FALSE(manager.IsPaused(0));
	manager.ProcessFinishedJobs(); // nothing finished: nothing happens
}

TEST(JobManager, AddJobStampsTheJobAndCompletionRunsOnlyInProcessFinishedJobs)
{
	JobManager manager(3, 10);
	const int iGroup = manager.CreateJobGroup();
	manager.Start();

	// The work stores its thread id before it sets this flag, so once the flag is seen the id can
	// be read. iResult and finishThread need no atomics because the completion runs on this
	// thread.
	std::atomic<bool> bWorkDone{false};
	std::atomic<std::thread::id> workThread{};
	int iResult = 0;
	std::thread::id finishThread{};
	GenericJob<int>* pJob = manager.FindJobGroup(iGroup)->AddJob<int>(
		[&]() {
			workThread = std::this_thread::get_id();
			bWorkDone = true;
			return 42;
		},
		[&](int iValue) {
			iResult = iValue;
			finishThread = std::this_thread::get_id();
		});
	// The job is deleted after its completion, so pJob may be used only until ProcessFinishedJobs
	// is called below.
	EXPECT_EQ(pJob->m_pJobManager, &manager);
	EXPECT_EQ(pJob->m_iJobGroupId, iGroup);
	EXPECT_EQ(pJob->m_eThreadType, JT_GENERAL);

	ASSERT_TRUE(WaitUntil([&] { return bWorkDone.load(); }));
	EXPECT_FALSE(pJob->m_bPending.load()) << "cleared when a worker started it; deleted only after its completion";
	// The worker has finished; still nothing happens on this side until the main thread asks.
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	EXPECT_EQ(iResult, 0);

	ASSERT_TRUE(WaitUntil([&] {
		manager.ProcessFinishedJobs();
		// Zero means "not completed yet", which works only because the job returns a nonzero
		// value.
		return iResult != 0;
	}));
	EXPECT_EQ(iResult, 42);
	EXPECT_EQ(finishThread, std::this_thread::get_id());
	EXPECT_NE(workThread.load(), std::this_thread::get_id());
	// With three threads, index 2 is the only general one, after physics and file I/O.
	EXPECT_EQ(workThread.load(), manager.GetThreads()[2]->m_pThread->get_id());
	manager.Stop();
}

TEST(JobManager, EachJobRunsOnAThreadOfItsKind)
{
	JobManager manager(7, 10);
	const int iGroup = manager.CreateJobGroup();
	manager.Start();
	JobGroup* pGroup = manager.FindJobGroup(iGroup);

	for (E_JobThreadType eType : {JT_PHYSICS, JT_FILE_IO, JT_GENERAL})
	{
		// Jobs write into this log by reference, so each round must wait for its job to finish
		// before the log goes out of scope.
		JobLog log;
		pGroup->QueueJob(new CountingJob(log, eType));
		ASSERT_TRUE(WaitUntil([&] {
			manager.ProcessFinishedJobs();
			return log.m_iFinished.load() == 1;
		}));
		// Thread id and kind must match on the same thread; checking them separately could pass
		// for a job that ran on the wrong one.
		bool bRanOnItsKind = false;
		for (const JobThread* pThread : manager.GetThreads())
			bRanOnItsKind |= pThread->m_pThread->get_id() == log.m_ExecuteThread.load() && pThread->m_eThreadType == eType;
		EXPECT_TRUE(bRanOnItsKind) << "kind " << eType;
		EXPECT_EQ(log.m_iDeleted.load(), 1);
	}
	manager.Stop();
}

TEST(JobManager, ManyJobsFromSeveralProducersAllCompleteOnce)
{
	JobManager manager(7, 1);
	const int iGroup = manager.CreateJobGroup();
	manager.Start();
	JobGroup* pGroup = manager.FindJobGroup(iGroup);

	JobLog log;
	constexpr int kPerProducer = 2000;
	std::vector<std::thread> producers;
	for (int i = 0; i < 3; ++i)
		producers.emplace_back([&] {
			for (int j = 0; j < kPerProducer; ++j)
				pGroup->QueueJob(new CountingJob(log));
		});
	for (int j = 0; j < kPerProducer; ++j)
		pGroup->QueueJob(new CountingJob(log));
	for (std::thread& producer : producers)
		producer.join();

	// Three producers and this thread queue 2000 jobs each, 8000 in total. Completions are
	// collected over repeated calls, since one call need not cover them all.
	ASSERT_TRUE(WaitUntil([&] {
		manager.ProcessFinishedJobs();
		return log.m_iFinished.load() == 4 * kPerProducer;
	}));
	EXPECT_EQ(log.m_iExecuted.load(), 4 * kPerProducer);
	EXPECT_EQ(log.m_iDeleted.load(), 4 * kPerProducer);
	manager.Stop();
}

TEST(JobManagerDeathTest, StartTwiceIsAContractError)
{
	// The "threadsafe" style runs the test again in a fresh process instead of only forking, which
	// matters for code that starts threads.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
		{
			JobManager manager(3, 10);
			manager.Start();
			manager.Start();
		},
		"JobManager::Start runs once");
}

// Workers may finish jobs faster than the main thread runs completions; each call must still return.
TEST(JobManager, ProcessFinishedJobsReturnsWhileWorkersKeepFinishing)
{
	JobManager manager(14, 1);
	const int iGroup = manager.CreateJobGroup();
	manager.Start();
	JobGroup* pGroup = manager.FindJobGroup(iGroup);

	JobLog log;
	std::atomic<bool> bProducing{true};
	std::vector<std::thread> producers;
	for (int i = 0; i < 4; ++i)
		producers.emplace_back([&] {
			while (bProducing.load())
				pGroup->QueueJob(new CountingJob(log));
		});
	// No completions have been processed so far, so over a thousand finished jobs are waiting when
	// the call below begins.
	ASSERT_TRUE(WaitUntil([&] { return log.m_iExecuted.load() > 1000; }));
	// The producers only stop once this returns.
	manager.ProcessFinishedJobs();
	bProducing = false;
	for (std::thread& producer : producers)
		producer.join();
	// The producers are joined first because they still use pGroup, and Stop discards the group.
	// Stop also runs the outstanding completions, so both counters must agree afterwards.
	manager.Stop();
	EXPECT_GT(log.m_iFinished.load(), 0);
	EXPECT_EQ(log.m_iExecuted.load(), log.m_iFinished.load());
}
