#include "core/threading/JobManager.h"

#include "threading/TestJobs.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
// Three threads, one of them general: a blocking job keeps every general worker busy so that the jobs queued
// behind it stay queued.
class GroupOperations : public testing::Test
{
protected:
	void SetUp() override
	{
		m_iGroup = m_Manager.CreateJobGroup();
		m_Manager.Start();
		m_pGroup = m_Manager.FindJobGroup(m_iGroup);
	}

	void TearDown() override { m_Manager.Stop(); }

	// Queues a blocking job, waits until a worker runs it, then queues iCount short jobs behind it.
	void BlockThenQueue(int iCount, std::function<void()> onBlockerFinished = {})
	{
		m_pGroup->QueueJob(new BlockingJob(m_Blocker, std::move(onBlockerFinished)));
		ASSERT_TRUE(WaitUntil([&] { return m_Blocker.m_iStarted.load() == 1; }));
		for (int i = 0; i < iCount; ++i)
			m_pGroup->QueueJob(new CountingJob(m_Queued));
	}

	JobManager m_Manager{3, 10};
	int m_iGroup = -1;
	JobGroup* m_pGroup = nullptr;
	JobLog m_Blocker;
	JobLog m_Queued;
};
} // namespace

TEST_F(GroupOperations, RemoveStopsTheRunningJobAndDeletesQueuedOnesUnrun)
{
	BlockThenQueue(5);

	m_Manager.RemoveJobGroup(m_iGroup);

	// The running job was asked to stop, returned, and its completion ran on this thread before Remove returned.
	EXPECT_EQ(m_Blocker.m_iExecuted.load(), 1);
	EXPECT_EQ(m_Blocker.m_iFinished.load(), 1);
	EXPECT_EQ(m_Blocker.m_FinishThread.load(), std::this_thread::get_id());
	EXPECT_EQ(m_Blocker.m_iDeleted.load(), 1);
	// The queued ones are gone without running or completing.
	EXPECT_EQ(m_Queued.m_iDeleted.load(), 5);
	EXPECT_EQ(m_Manager.FindJobGroup(m_iGroup), nullptr);

	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	m_Manager.ProcessFinishedJobs();
	EXPECT_EQ(m_Queued.m_iStarted.load(), 0);
	EXPECT_EQ(m_Queued.m_iFinished.load(), 0);
}

TEST_F(GroupOperations, PausedGroupRunsNothingUntilResumed)
{
	BlockThenQueue(5);

	m_Manager.PauseJobGroup(m_iGroup);
	EXPECT_TRUE(m_Manager.IsPaused(m_iGroup));
	EXPECT_EQ(m_Manager.FindJobGroup(m_iGroup), nullptr);
	EXPECT_EQ(m_Blocker.m_iFinished.load(), 1) << "the stopped job completes inside PauseJobGroup";

	// Several idle periods pass: the general worker is free, yet the paused group's jobs wait.
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	m_Manager.ProcessFinishedJobs();
	EXPECT_EQ(m_Queued.m_iStarted.load(), 0);
	EXPECT_EQ(m_Queued.m_iDeleted.load(), 0);

	m_Manager.ResumeJobGroup(m_iGroup);
	EXPECT_EQ(m_Manager.FindJobGroup(m_iGroup), m_pGroup);
	ASSERT_TRUE(WaitUntil([&] {
		m_Manager.ProcessFinishedJobs();
		return m_Queued.m_iFinished.load() == 5;
	}));
	// The stopped job is not run again.
	EXPECT_EQ(m_Blocker.m_iStarted.load(), 1);
}

TEST_F(GroupOperations, RemoveDiscardsAPausedGroupWithItsWaitingJobs)
{
	BlockThenQueue(3);
	m_Manager.PauseJobGroup(m_iGroup);

	m_Manager.RemoveJobGroup(m_iGroup);
	EXPECT_FALSE(m_Manager.IsPaused(m_iGroup));
	EXPECT_EQ(m_Queued.m_iDeleted.load(), 3);

	m_Manager.ResumeJobGroup(m_iGroup); // nothing left to resume
	EXPECT_EQ(m_Manager.FindJobGroup(m_iGroup), nullptr);
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	m_Manager.ProcessFinishedJobs();
	EXPECT_EQ(m_Queued.m_iStarted.load(), 0);
	EXPECT_EQ(m_Queued.m_iFinished.load(), 0);
}

TEST_F(GroupOperations, CompletionsMayCallGroupOperations)
{
	const int iOther = m_Manager.CreateJobGroup();
	int iCreated = -1;
	// Runs inside PauseJobGroup: removes the group being paused, pauses another and makes a new one.
	BlockThenQueue(2, [&] {
		m_Manager.RemoveJobGroup(m_iGroup);
		m_Manager.PauseJobGroup(iOther);
		iCreated = m_Manager.CreateJobGroup();
	});

	m_Manager.PauseJobGroup(m_iGroup);

	EXPECT_EQ(m_Blocker.m_iFinished.load(), 1);
	EXPECT_FALSE(m_Manager.IsPaused(m_iGroup));
	EXPECT_EQ(m_Manager.FindJobGroup(m_iGroup), nullptr);
	EXPECT_EQ(m_Queued.m_iDeleted.load(), 2);
	EXPECT_TRUE(m_Manager.IsPaused(iOther));
	EXPECT_EQ(iCreated, iOther + 1);
	EXPECT_NE(m_Manager.FindJobGroup(iCreated), nullptr);
}

TEST_F(GroupOperations, StopReturnsWhileALongJobRunsAndDeletesQueuedJobsUnrun)
{
	BlockThenQueue(4);

	m_Manager.Stop();

	EXPECT_EQ(m_Manager.GetThreadCount(), 0);
	EXPECT_EQ(m_Blocker.m_iFinished.load(), 1) << "the stopped job completes in Stop's last step";
	EXPECT_EQ(m_Blocker.m_FinishThread.load(), std::this_thread::get_id());
	EXPECT_EQ(m_Queued.m_iStarted.load(), 0);
	EXPECT_EQ(m_Queued.m_iFinished.load(), 0);
	EXPECT_EQ(m_Queued.m_iDeleted.load(), 4);
	EXPECT_EQ(m_Manager.FindJobGroup(m_iGroup), nullptr);
}

TEST(JobManagerStop, LeavesPausedGroupsToTheDestructor)
{
	JobLog log;
	{
		JobManager manager(3, 10);
		const int iGroup = manager.CreateJobGroup();
		JobGroup* pGroup = manager.FindJobGroup(iGroup);
		manager.PauseJobGroup(iGroup);
		pGroup->QueueJob(new CountingJob(log));
		manager.Start();
		manager.Stop();
		EXPECT_TRUE(manager.IsPaused(iGroup));
		EXPECT_EQ(log.m_iDeleted.load(), 0);
	}
	EXPECT_EQ(log.m_iDeleted.load(), 1);
	EXPECT_EQ(log.m_iStarted.load(), 0);
}

// Long jobs are queued while workers are taking them: a job taken just as the main thread looks for running
// jobs must still be stopped, or the operation would wait for it forever.
TEST(JobManagerStop, NeverWaitsForALongJobTakenDuringTheStop)
{
	std::mt19937 random(7);
	for (int iRound = 0; iRound < 30; ++iRound)
	{
		JobLog log;
		JobManager manager(14, 0);
		const int iGroup = manager.CreateJobGroup();
		manager.Start();
		for (int i = 0; i < 40; ++i)
			manager.FindJobGroup(iGroup)->QueueJob(new BlockingJob(log));
		std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));

		manager.Stop();
		EXPECT_EQ(log.m_iStarted.load(), log.m_iFinished.load());
		EXPECT_EQ(log.m_iDeleted.load(), 40);
	}
}

TEST(JobManagerRemove, NeverWaitsForALongJobTakenDuringTheRemoval)
{
	std::mt19937 random(11);
	JobManager manager(14, 0);
	manager.Start();
	for (int iRound = 0; iRound < 30; ++iRound)
	{
		JobLog log;
		const int iGroup = manager.CreateJobGroup();
		for (int i = 0; i < 40; ++i)
			manager.FindJobGroup(iGroup)->QueueJob(new BlockingJob(log));
		std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));

		if (iRound % 2 == 0)
			manager.RemoveJobGroup(iGroup);
		else
		{
			manager.PauseJobGroup(iGroup);
			manager.RemoveJobGroup(iGroup);
		}
		EXPECT_EQ(log.m_iStarted.load(), log.m_iFinished.load());
		EXPECT_EQ(log.m_iDeleted.load(), 40);
	}
	manager.Stop();
}

// Workers take the group lock shared for every pass; the main thread's exclusive operations must still get it,
// both while the workers idle and while they are busy with a stream of short jobs.
TEST(JobManagerLock, GroupOperationsGetThroughIdleAndBusyWorkers)
{
	JobManager manager(14, 10);
	const int iBusy = manager.CreateJobGroup();
	manager.Start();

	for (int i = 0; i < 200; ++i)
	{
		const int iGroup = manager.CreateJobGroup();
		manager.PauseJobGroup(iGroup);
		manager.ResumeJobGroup(iGroup);
		manager.RemoveJobGroup(iGroup);
	}

	JobLog log;
	JobGroup* pBusy = manager.FindJobGroup(iBusy);
	std::atomic<bool> bProducing{true};
	int iQueued = 0;
	std::thread producer([&] {
		while (bProducing.load())
		{
			pBusy->QueueJob(new CountingJob(log));
			++iQueued;
		}
	});
	ASSERT_TRUE(WaitUntil([&] { return log.m_iExecuted.load() > 1000; }));
	for (int i = 0; i < 200; ++i)
	{
		const int iGroup = manager.CreateJobGroup();
		manager.PauseJobGroup(iGroup);
		manager.ResumeJobGroup(iGroup);
		manager.RemoveJobGroup(iGroup);
	}
	bProducing = false;
	producer.join();
	manager.Stop();
	EXPECT_GT(log.m_iFinished.load(), 0);
	EXPECT_EQ(log.m_iExecuted.load(), log.m_iFinished.load());
	EXPECT_EQ(log.m_iDeleted.load(), iQueued);
}
