#include "core/threading/JobManager.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <mutex>
#include <shared_mutex>

JobManager::JobManager(uint32_t uiWorkerCount, uint32_t uiIdleSleepMilliseconds)
	: m_iWorkerCount(static_cast<int>(uiWorkerCount)), m_uiIdleSleepMs(uiIdleSleepMilliseconds)
{
}

JobManager::~JobManager()
{
	if (!m_Threads.empty())
		Stop();

	// Whatever is left was never started or was paused at the end: deleted with its waiting jobs, unrun.
	for (auto& [iId, pGroup] : m_JobGroups)
		delete pGroup;
	m_JobGroups.clear();
	for (auto& [iId, pGroup] : m_PausedJobGroups)
		delete pGroup;
	m_PausedJobGroups.clear();

	Job* pJob = nullptr;
	while (m_FinishedJobs.try_dequeue(m_FinishedToken, pJob))
		delete pJob;
}

void JobManager::Start()
{
	assert(m_Threads.empty() && !m_bStop.load() && "JobManager::Start runs once");
	StartThread(JT_PHYSICS);
	StartThread(JT_FILE_IO);
	StartThread(JT_GENERAL);
	for (int i = 3; i < m_iWorkerCount; ++i)
		StartThread(JT_GENERAL);
}

void JobManager::StartThread(E_JobThreadType eType)
{
	JobThread* pThread = new JobThread(eType);
	pThread->m_pThread = std::make_unique<std::thread>(&JobManager::WorkerLoop, this, pThread);
	m_Threads.push_back(pThread);
	++m_iThreadCount;
}

void JobManager::Stop()
{
	m_bStop.exchange(true);

	// Running jobs first: the groups can only be deleted once every worker has ended its pass, and a
	// long-running job ends its pass only when asked to. A worker that takes a job after this loop sees
	// m_bStop and stops the job itself.
	for (JobThread* pThread : m_Threads)
	{
		if (Job* pJob = pThread->GetCurrentJob())
			pJob->Stop();
	}

	std::vector<JobGroup*> groups;
	{
		std::unique_lock lock(m_GroupLock);
		for (auto& [iId, pGroup] : m_JobGroups)
			groups.push_back(pGroup);
		m_JobGroups.clear();
	}
	// No worker can reach these any more: they were only reachable through the table.
	for (JobGroup* pGroup : groups)
		delete pGroup;

	for (JobThread* pThread : m_Threads)
	{
		if (Job* pJob = pThread->GetCurrentJob())
			pJob->Stop();
		pThread->m_pThread->join();
		delete pThread;
		--m_iThreadCount;
	}
	m_Threads.clear();

	ProcessFinishedJobs();
}

int JobManager::CreateJobGroup()
{
	const int iId = m_iNextGroupId++;
	JobGroup* pGroup = new JobGroup(this, iId);
	std::unique_lock lock(m_GroupLock);
	m_JobGroups.emplace(iId, pGroup);
	return iId;
}

JobGroup* JobManager::FindJobGroup(int iId)
{
	auto it = m_JobGroups.find(iId);
	return it != m_JobGroups.end() ? it->second : nullptr;
}

void JobManager::StopRunningJobs(JobGroup* pGroup)
{
	pGroup->m_bStopRequested.store(true);
	for (JobThread* pThread : m_Threads)
	{
		Job* pJob = pThread->GetCurrentJob();
		if (pJob != nullptr && pJob->m_iJobGroupId == pGroup->m_iId)
			pJob->Stop();
	}
}

void JobManager::RemoveJobGroup(int iId)
{
	// A paused group has no running job and no worker sees it: discard it at once.
	if (auto itPaused = m_PausedJobGroups.find(iId); itPaused != m_PausedJobGroups.end())
	{
		JobGroup* pGroup = itPaused->second;
		m_PausedJobGroups.erase(itPaused);
		delete pGroup;
		return;
	}

	JobGroup* pGroup = FindJobGroup(iId);
	if (pGroup == nullptr)
		return;

	StopRunningJobs(pGroup);
	{
		// Waits until the stopped jobs have returned and every worker has ended its pass.
		std::unique_lock lock(m_GroupLock);
		m_JobGroups.erase(iId);
	}
	delete pGroup;

	// Outside the lock, so that a completion may call group operations.
	ProcessFinishedJobs();
}

void JobManager::PauseJobGroup(int iId)
{
	JobGroup* pGroup = FindJobGroup(iId);
	if (pGroup == nullptr)
		return;

	StopRunningJobs(pGroup);
	{
		std::unique_lock lock(m_GroupLock);
		m_JobGroups.erase(iId);
	}
	// No worker can see the group now, so the flag can be reset for its resumption.
	pGroup->m_bStopRequested.store(false);
	m_PausedJobGroups.emplace(iId, pGroup);

	ProcessFinishedJobs();
}

void JobManager::ResumeJobGroup(int iId)
{
	auto it = m_PausedJobGroups.find(iId);
	if (it == m_PausedJobGroups.end())
		return;

	JobGroup* pGroup = it->second;
	m_PausedJobGroups.erase(it);
	std::unique_lock lock(m_GroupLock);
	m_JobGroups.emplace(iId, pGroup);
}

void JobManager::ProcessFinishedJobs()
{
	// Only the jobs finished when the call starts: busy workers may refill the queue faster than completions
	// run, so draining it until empty might never return. Later ones wait for the next call.
	size_t uiRemaining = m_FinishedJobs.size_approx();
	Job* jobs[64];
	while (uiRemaining > 0)
	{
		// In batches, through this thread's token: a plain dequeue would look at every worker's sub-queue each time.
		const size_t uiCount = m_FinishedJobs.try_dequeue_bulk(m_FinishedToken, jobs, std::min<size_t>(uiRemaining, 64));
		if (uiCount == 0)
			break;
		uiRemaining -= uiCount;
		for (size_t i = 0; i < uiCount; ++i)
		{
			jobs[i]->OnFinished();
			delete jobs[i];
		}
	}
}

void JobManager::WorkerLoop(JobThread* pThread)
{
	const E_JobThreadType eType = pThread->m_eThreadType;
	while (!m_bStop.load())
	{
		bool bFound = false;
		{
			std::shared_lock lock(m_GroupLock);
			for (auto& [iId, pGroup] : m_JobGroups)
			{
				Job* pJob = nullptr;
				if (!pGroup->GetQueue(eType).try_dequeue(pJob))
					continue;

				bFound = true;
				pThread->SetCurrentJob(pJob);
				pJob->m_bPending.store(false);
				// The main thread sets these flags before it looks for running jobs to stop; seen here after
				// SetCurrentJob, one of the two sides is certain to stop this job.
				if (m_bStop.load() || pGroup->m_bStopRequested.load())
					pJob->Stop();
				pJob->Execute();
				pThread->SetCurrentJob(nullptr);
				m_FinishedJobs.enqueue(pJob);
				break;
			}
		}
		// The sleep happens outside the lock: a sleeping reader would hold writers off for the whole period.
		if (!bFound)
			std::this_thread::sleep_for(std::chrono::milliseconds(m_uiIdleSleepMs));
	}
}
