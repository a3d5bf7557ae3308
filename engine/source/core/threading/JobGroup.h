#pragma once
// JobGroup: a job manager's set of per-kind job queues under one id.
//
// Contract:
// - Exactly one lock-free multi-producer multi-consumer queue per E_JobThreadType, created with the group.
// - The group owns the jobs waiting in its queues; deleting the group deletes them unrun, without completion.
// - AddJob and QueueJob may be called from any thread; only workers of a kind take jobs from that kind's queue.
// - A queued job's pointer stays valid for its queuer only until its completion has run.
#include "core/threading/Job.h"

#include <concurrentqueue.h>

#include <array>
#include <atomic>
#include <cassert>
#include <functional>
#include <utility>

class JobManager;

class JobGroup
{
public:
	using Queue = moodycamel::ConcurrentQueue<Job*>;

	JobGroup(JobManager* pJobManager, int iId);
	~JobGroup();

	JobGroup(const JobGroup&) = delete;
	JobGroup& operator=(const JobGroup&) = delete;

	// Builds a general job from the two callables, queues it and returns it.
	template <typename T>
	GenericJob<T>* AddJob(std::function<T()> work, std::function<void(T)> onFinished)
	{
		GenericJob<T>* pJob = new GenericJob<T>(std::move(work), std::move(onFinished));
		QueueJob(pJob);
		return pJob;
	}

	// Stamps the job with this group's manager and id and queues it for its own thread kind.
	void QueueJob(Job* pJob);

	Queue& GetQueue(E_JobThreadType eType)
	{
		assert(eType >= 0 && eType < JT_COUNT);
		return m_Queues[eType];
	}

	std::array<Queue, JT_COUNT> m_Queues;
	JobManager* m_pJobManager;
	int m_iId;
	// Set by the main thread while it removes or pauses the group: a worker that has just taken one of its jobs
	// stops that job itself, because the main thread may have looked for running jobs before it was current.
	std::atomic<bool> m_bStopRequested{false};
};
