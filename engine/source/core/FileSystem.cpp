#include "core/FileSystem.h"

#include "core/Application.h"
#include "core/threading/JobManager.h"

#include <cassert>

std::atomic<int> FileSystem::s_iLastHandle{0};

FileSystem::FileSystem(Application* pApplication) : FileSystem(&pApplication->GetJobManager())
{
	m_pApplication = pApplication;
}

FileSystem::FileSystem(JobManager* pJobManager) : m_pJobManager(pJobManager)
{
	assert(pJobManager != nullptr);
	m_iJobGroupId = m_pJobManager->CreateJobGroup();
}
