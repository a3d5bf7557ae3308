#pragma once
// Jobs for job-system tests: they count what happens to them in a JobLog that outlives them.
#include "core/threading/Job.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

struct JobLog
{
	std::atomic<int> m_iStarted{0};
	std::atomic<int> m_iExecuted{0};
	std::atomic<int> m_iFinished{0};
	std::atomic<int> m_iDeleted{0};
	std::atomic<std::thread::id> m_ExecuteThread{};
	std::atomic<std::thread::id> m_FinishThread{};
};

// A short job: records its run and returns.
class CountingJob : public Job
{
public:
	explicit CountingJob(JobLog& log, E_JobThreadType eType = JT_GENERAL) : m_Log(log) { m_eThreadType = eType; }
	~CountingJob() override { ++m_Log.m_iDeleted; }

	void Execute() override
	{
		++m_Log.m_iStarted;
		m_Log.m_ExecuteThread = std::this_thread::get_id();
		++m_Log.m_iExecuted;
	}
	void OnFinished() override
	{
		m_Log.m_FinishThread = std::this_thread::get_id();
		++m_Log.m_iFinished;
	}

private:
	JobLog& m_Log;
};

// A long-running job: runs until Stop is called, as the physics integrity job does.
class BlockingJob : public Job
{
public:
	explicit BlockingJob(JobLog& log, std::function<void()> onFinished = {}) : m_Log(log), m_OnFinished(std::move(onFinished)) {}
	~BlockingJob() override { ++m_Log.m_iDeleted; }

	void Execute() override
	{
		++m_Log.m_iStarted;
		m_Log.m_ExecuteThread = std::this_thread::get_id();
		while (!m_bStopRequested.load())
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		++m_Log.m_iExecuted;
	}
	void OnFinished() override
	{
		m_Log.m_FinishThread = std::this_thread::get_id();
		++m_Log.m_iFinished;
		if (m_OnFinished)
			m_OnFinished();
	}
	void Stop() override { m_bStopRequested.store(true); }

private:
	JobLog& m_Log;
	std::function<void()> m_OnFinished;
	std::atomic<bool> m_bStopRequested{false};
};

// Polls the condition until it holds or ten seconds have passed; for events on other threads.
template <typename Condition>
bool WaitUntil(Condition condition)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!condition())
	{
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}
