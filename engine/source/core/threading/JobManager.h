#pragma once
// JobManager: the job system's worker threads and job groups.
//
// Contract:
// - Every operation except WorkerLoop runs on the main thread. Work is queued in groups (JobGroup); each worker
//   thread takes jobs of its kind (physics, file, general) from the active groups, one per pass, and sleeps for
//   the idle period after a pass that found nothing. It never holds the group lock while it sleeps.
// - Start makes one physics, one file and one general thread, then max(0, worker count - 3) more general ones.
// - Completions (Job::OnFinished) run only in ProcessFinishedJobs, on the calling thread, each job deleted right
//   after its completion. Completions run with no lock held, so they may call any group operation.
//   ProcessFinishedJobs runs the jobs finished when it was called; jobs finishing meanwhile wait for the next call.
// - RemoveJobGroup and PauseJobGroup ask the group's running jobs to stop, wait for them to return, then run all
//   finished completions before returning. Removing deletes the group's waiting jobs unrun; pausing keeps them
//   for ResumeJobGroup. RemoveJobGroup also discards a paused group. Unknown ids are ignored.
// - Stop asks every running job to stop, deletes the active groups with their waiting jobs unrun, joins every
//   thread and runs the remaining completions. Paused groups survive Stop; the destructor deletes them.
// - FindJobGroup looks only at active groups and takes no lock: main thread, or a job while it executes.
#include "core/threading/Job.h"
#include "core/threading/JobGroup.h"
#include "core/threading/JobThread.h"
#include "core/threading/RWLock.h"

#include <concurrentqueue.h>

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

class JobManager
{
public:
	JobManager(uint32_t uiWorkerCount, uint32_t uiIdleSleepMilliseconds);
	~JobManager();

	JobManager(const JobManager&) = delete;
	JobManager& operator=(const JobManager&) = delete;

	void Start();
	void Stop();

	int CreateJobGroup();
	JobGroup* FindJobGroup(int iId);
	void RemoveJobGroup(int iId);
	void PauseJobGroup(int iId);
	void ResumeJobGroup(int iId);

	void ProcessFinishedJobs();

	int GetThreadCount() const { return m_iThreadCount; }
	int GetWorkerCount() const { return m_iWorkerCount; }
	const std::vector<JobThread*>& GetThreads() const { return m_Threads; }
	bool IsPaused(int iId) const { return m_PausedJobGroups.count(iId) != 0; }

private:
	void StartThread(E_JobThreadType eType);
	void WorkerLoop(JobThread* pThread);
	// Marks the group as stopping and asks every job of it that a worker is executing to stop.
	void StopRunningJobs(JobGroup* pGroup);

	moodycamel::ConcurrentQueue<Job*> m_FinishedJobs;
	// Only the main thread dequeues finished jobs; a nested ProcessFinishedJobs (from a completion) reuses it
	// between dequeues, never during one.
	moodycamel::ConsumerToken m_FinishedToken{m_FinishedJobs};
	std::vector<JobThread*> m_Threads;
	int m_iThreadCount = 0;
	int m_iWorkerCount;
	uint32_t m_uiIdleSleepMs;
	std::atomic<bool> m_bStop{false};
	RWLock m_GroupLock;
	int m_iNextGroupId = 0;
	std::unordered_map<int, JobGroup*> m_JobGroups;
	std::unordered_map<int, JobGroup*> m_PausedJobGroups;
};
