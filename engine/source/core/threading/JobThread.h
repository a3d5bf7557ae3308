#pragma once
// JobThread: one worker thread of the job manager and the job it is executing.
//
// Contract:
// - m_pCurrentJob is written only by the worker (SetCurrentJob, exclusive) and read by the main thread
//   (GetCurrentJob, shared) to find the job to stop. Null between jobs.
// - Owned by the JobManager, which joins m_pThread before deleting the JobThread.
#include "core/threading/Job.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

class JobThread
{
public:
	explicit JobThread(E_JobThreadType eThreadType) : m_eThreadType(eThreadType) {}

	JobThread(const JobThread&) = delete;
	JobThread& operator=(const JobThread&) = delete;

	Job* GetCurrentJob() const
	{
		std::shared_lock lock(m_CurrentJobLock);
		return m_pCurrentJob;
	}

	void SetCurrentJob(Job* pJob)
	{
		std::unique_lock lock(m_CurrentJobLock);
		m_pCurrentJob = pJob;
	}

	mutable std::shared_mutex m_CurrentJobLock;
	std::unique_ptr<std::thread> m_pThread;
	Job* m_pCurrentJob = nullptr;
	E_JobThreadType m_eThreadType;
};
