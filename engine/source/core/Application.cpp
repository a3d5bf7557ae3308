#include "core/Application.h"

#include <algorithm>
#include <thread>

namespace
{
uint32_t WorkerCount()
{
	const unsigned uiHardware = std::thread::hardware_concurrency();
	return uiHardware > 1 ? uiHardware - 1 : 1;
}
} // namespace

Application::Application()
	: m_Platform(this)
	, m_WorldManager(this)
	, m_ResourceManager(this)
	, m_JsonSerializer(&m_Settings, &m_Logger)
	, m_JobManager(WorkerCount(), 10)
{
	m_bQuit.exchange(false);
}

Application::~Application() = default;

void Application::Run() {}
void Application::RunFrame() {}
void Application::RunFixedStep(World*, bool& bRendered) { bRendered = true; }
