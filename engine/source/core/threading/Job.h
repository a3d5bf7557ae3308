#pragma once
// Job: one unit of work for the job system.
//
// Contract:
// - Execute runs once on a worker thread of the job's kind (m_eThreadType); OnFinished then runs once on the
//   main thread, inside JobManager::ProcessFinishedJobs; the manager deletes the job right after.
// - Stop may be called from the main thread (or by the worker just before Execute) at any time after the job
//   was taken from its queue, also before Execute has begun: a long-running job must honour a stop asked for
//   before it started (keep the request in a flag that Execute does not reset). Stop may be called more than once.
// - A job deleted with its group (remove or stop of the manager) never executes and never completes.
// - GenericJob's work runs on the worker and must not touch main-thread state; its completion may.
#include <atomic>
#include <functional>
#include <utility>

class JobManager;

enum E_JobThreadType : int
{
	JT_GENERAL = 0,
	JT_PHYSICS = 1,
	JT_FILE_IO = 2,
	JT_COUNT = 3,
};

class Job
{
public:
	Job() = default;
	virtual ~Job() = default;

	Job(const Job&) = delete;
	Job& operator=(const Job&) = delete;

	virtual void Execute() = 0;
	virtual void OnFinished() = 0;
	virtual void Stop() {}

	JobManager* m_pJobManager = nullptr;
	E_JobThreadType m_eThreadType = JT_GENERAL;
	int m_iJobGroupId = -1;
	// Written by the worker that starts the job, readable from any thread.
	std::atomic<bool> m_bPending{true};
};

template <typename T>
class GenericJob : public Job
{
public:
	GenericJob(std::function<T()> work, std::function<void(T)> onFinished)
		: m_Work(std::move(work)), m_OnFinishedCallback(std::move(onFinished))
	{
	}

	// An empty work callable throws std::bad_function_call on the worker.
	void Execute() override { m_Result = m_Work(); }
	void OnFinished() override { m_OnFinishedCallback(m_Result); }

	std::function<T()> m_Work;
	std::function<void(T)> m_OnFinishedCallback;
	T m_Result{};
};
