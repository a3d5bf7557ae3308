#pragma once
#include <cstdint>

class JobManager
{
public:
	JobManager(uint32_t uiWorkerCount, uint32_t uiIdleSleepMilliseconds)
		: m_uiWorkerCount(uiWorkerCount), m_uiIdleSleepMilliseconds(uiIdleSleepMilliseconds)
	{
	}

	void Start() {}
	void Stop() {}
	void ProcessFinishedJobs() {}

	uint32_t m_uiWorkerCount;
	uint32_t m_uiIdleSleepMilliseconds;
};
