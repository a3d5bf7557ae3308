#include "core/Application.h"

#include "core/GameTimer.h"
#include "core/WINFileSystem.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/window/WindowContext.h"

#include <thread>

namespace
{
const char* const kSettingsPath = "Settings.tss";

uint32_t WorkerCount()
{
	const unsigned uiHardware = std::thread::hardware_concurrency();
	return uiHardware > 1 ? uiHardware - 1 : 1;
}
} // namespace

Application::Application() : Application(WorkerCount(), 10)
{
}

Application::Application(uint32_t uiWorkerCount, uint32_t uiIdleSleepMilliseconds)
	: m_Platform(this)
	, m_WorldManager(this)
	, m_ResourceManager(this)
	, m_JsonSerializer(&m_Settings, &m_Logger)
	, m_JobManager(uiWorkerCount, uiIdleSleepMilliseconds)
{
	m_bQuit.exchange(false);
}

Application::~Application() = default;

void Application::Run()
{
	StartUp();

	// 8. The frame timer is the only brake: Tick returns at once until a frame is due.
	GameTimer* pFrameTimer = m_Platform.m_pFrameTimer;
	const GameTimer::StepCallback runFrame = [this] { RunFrame(); };
	while (!m_bQuit.load())
	{
		const uint32_t uiFrame = pFrameTimer->m_uiFrameCount;
		pFrameTimer->Tick(runFrame);
		if (pFrameTimer->m_uiFrameCount == uiFrame)
			PumpWhileWaiting();
	}

	ShutDown();
}

void Application::StartUp()
{
	// 0. The log file first, so that everything start-up says is in it.
	if (!m_sLogFilePath.empty())
		m_Logger.OpenLogFile(m_sLogFilePath);

	// 1. File system (its job group exists before the job threads start).
	m_pFileSystem = new WINFileSystem(this);
	m_pFileSystem->Initialize();

	// 2. Logger and serializer.
	m_Logger.m_pApplication = this;
	m_JsonSerializer.m_pFileSystem = m_pFileSystem;

	// 3. Engine settings; a missing file gets the defaults (a failed write is ignored).
	if (!m_JsonSerializer.ReadClassFile(&m_Settings, kSettingsPath))
		m_JsonSerializer.WriteClassFile(&m_Settings, kSettingsPath);

	// 4. to 6.
	m_JobManager.Start();
	m_Platform.Initialize();
	OnInitialize();

	// 7. The time spent starting up is not frame time.
	m_Platform.m_pFrameTimer->ResetElapsedTime();
	m_Platform.m_pFixedTimer->ResetElapsedTime();
}

void Application::ShutDown()
{
	// 9. to 14.
	OnShutdown();
	m_JobManager.Stop();
	m_WorldManager.Clear();
	// Worlds queued but never put on the stack (a switch asked for in the last frame) go while the platform they
	// release into still exists.
	m_WorldManager.DropPendingOperations();
	m_ResourceManager.ClearCache(m_ResourceManager.m_VoxModels);
	m_ResourceManager.ClearCache(m_ResourceManager.m_Textures);
	m_ResourceManager.ClearCache(m_ResourceManager.m_Sounds);
	m_Platform.Shutdown();
	m_pFileSystem->Deinitialize();
	delete m_pFileSystem;
	m_pFileSystem = nullptr;
}

void Application::PumpWhileWaiting()
{
	// Between frames the window is still answered (closing it, SIGTERM through the window system's quit
	// message), at most every few milliseconds so that the wait stays cheap.
	constexpr auto kPumpPeriod = std::chrono::milliseconds(10);
	const auto now = std::chrono::steady_clock::now();
	if (now - m_LastPump < kPumpPeriod)
		return;
	m_LastPump = now;
	if (m_Platform.m_pWindowContext)
		m_Platform.m_pWindowContext->Poll();
}

void Application::RunFrame()
{
	RenderContext* pRenderContext = m_Platform.m_pRenderContext;
	GameTimer* pFrameTimer = m_Platform.m_pFrameTimer;
	const float fDeltaTime = pFrameTimer ? static_cast<float>(pFrameTimer->GetElapsedSeconds()) : 0.0f;

	// World stack changes happen only here, once the GPU no longer uses the current frame.
	if (m_WorldManager.HasPendingOperations())
	{
		if (pRenderContext)
			pRenderContext->WaitForGpu();
		m_WorldManager.SwapWorlds();
	}

	if (m_Platform.m_pWindowContext)
		m_Platform.m_pWindowContext->Poll();
	m_LastPump = std::chrono::steady_clock::now();
	if (m_Platform.m_pInputContext)
		m_Platform.m_pInputContext->Update();
	m_Platform.m_ImguiSystem.Update();
	if (pRenderContext)
		pRenderContext->Clear();

	OnUpdate();
	m_JobManager.ProcessFinishedJobs();

	World* pWorld = m_WorldManager.m_Worlds.empty() ? nullptr : m_WorldManager.m_Worlds.back();
	if (pWorld)
	{
		pWorld->PreTick();
		pWorld->Tick(fDeltaTime);
	}

	bool bRendered = false;
	GameTimer* pFixedTimer = m_Platform.m_pFixedTimer;
	if (pFixedTimer)
		pFixedTimer->Tick([this, pWorld, &bRendered] { RunFixedStep(pWorld, bRendered); });

	if (pWorld)
	{
		pWorld->PostTick(fDeltaTime);
		if (pRenderContext)
			pRenderContext->SetCameraData(pWorld->m_pMainCamera);
		if (bRendered)
			pWorld->Render(*pFixedTimer);
		pWorld->OnDrawGizmos(fDeltaTime);
	}

	OnRender();
	if (pRenderContext)
		pRenderContext->Present();
}

void Application::RunFixedStep(World* pWorld, bool& bRendered)
{
	// The image rate follows the fixed step; frames without one still tick and present.
	bRendered = true;
	if (pWorld)
	{
		const GameTimer& fixedTimer = *m_Platform.m_pFixedTimer;
		pWorld->FixedTick(fixedTimer);
		pWorld->PostFixedTick(fixedTimer);
	}
}
