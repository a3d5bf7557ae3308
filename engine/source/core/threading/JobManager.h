#pragma once
#include <cstdint>
#include <functional>
#include <utility>

class JobManager;

enum E_JobThreadType : int
{
	JT_GENERAL = 0,
	JT_PHYSICS = 1,
	JT_FILE_IO = 2,
};

class Job
{
public:
	virtual ~Job() = default;
	virtual void Execute() = 0;
	virtual void OnFinished() = 0;
	virtual void Stop() {}

	JobManager* m_pJobManager = nullptr;
	E_JobThreadType m_eThreadType = JT_GENERAL;
	int m_iJobGroupId = -1;
	bool m_bPending = true;
};

template <typename T>
class GenericJob : public Job
{
public:
	GenericJob(std::function<T()>&& work, std::function<void(T)>&& onFinished)
		: m_Work(std::move(work)), m_OnFinishedCallback(std::move(onFinished))
	{
	}

	void Execute() override { m_Result = m_Work(); }
	void OnFinished() override { m_OnFinishedCallback(m_Result); }

	std::function<T()> m_Work;
	std::function<void(T)> m_OnFinishedCallback;
	T m_Result{};
};

class JobGroup
{
public:
	template <typename T>
	GenericJob<T>* AddJob(std::function<T()> work, std::function<void(T)> onFinished)
	{
		return nullptr;
	}

	JobManager* m_pJobManager = nullptr;
	int m_iId = -1;
};

class JobManager
{
public:
	JobManager(uint32_t uiWorkerCount, uint32_t uiIdleSleepMilliseconds)
		: m_uiWorkerCount(uiWorkerCount), m_uiIdleSleepMilliseconds(uiIdleSleepMilliseconds)
	{
	}

	int CreateJobGroup() { return m_iNextGroupId++; }
	JobGroup* FindJobGroup(int iId) { return nullptr; }
	void RemoveJobGroup(int iId) {}
	void PauseJobGroup(int iId) {}
	void ResumeJobGroup(int iId) {}

	uint32_t m_uiWorkerCount;
	uint32_t m_uiIdleSleepMilliseconds;
	int m_iNextGroupId = 0;
};
