/*
 * Hands jobs to per-kind queues and deletes those still waiting when the group is destroyed.
 */
#include "core/threading/JobGroup.h"

JobGroup::JobGroup(JobManager* pJobManager, int iId) : m_pJobManager(pJobManager), m_iId(iId)
{
}

JobGroup::~JobGroup()
{
	for (Queue& queue : m_Queues)
	{
		Job* pJob = nullptr;
		while (queue.try_dequeue(pJob))
			delete pJob;
	}
}

void JobGroup::QueueJob(Job* pJob)
{
	assert(pJob != nullptr);
	// Both fields are set before enqueue, since a worker may take the job at once.
	pJob->m_pJobManager = m_pJobManager;
	pJob->m_iJobGroupId = m_iId;
	GetQueue(pJob->m_eThreadType).enqueue(pJob);
}
