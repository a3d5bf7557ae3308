#include "core/Platform.h"

#include "core/Application.h"
#include "core/platform/audio/AudioContext.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/window/WindowContext.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{
[[noreturn]] void FatalConfiguration(const char* pKind, int iValue)
{
	std::fprintf(stderr, "Unsupported %s %d in Settings.tss; start-up stopped.\n", pKind, iValue);
	std::fflush(stderr);
	std::exit(EXIT_FAILURE);
}

uint64_t PeriodTicks(Logger& logger, const char* pName, double dSeconds, uint64_t uiTicksPerSecond)
{
	const uint64_t uiTicks = GameTimer::SecondsToTicks(dSeconds, uiTicksPerSecond);
	if (uiTicks > 0)
		return uiTicks;
	logger.Log(LL_WARNING, "Platform",
			   std::string(pName) + " " + std::to_string(dSeconds) + " is shorter than one timer tick; using one tick");
	return 1;
}
} // namespace

std::string Platform::NormalizeWorkingDirectory(const std::string& sDirectory)
{
	std::string sResult = sDirectory;
	for (char& c : sResult)
	{
		if (c == '\\')
			c = '/';
	}
	sResult += '/';
	return sResult;
}

void Platform::SetFrameTimer(GameTimer* pFrameTimer)
{
	auto lock = m_pApplication->GetLogger().Lock();
	m_pFrameTimer = pFrameTimer;
}

void Platform::Initialize()
{
	Settings& settings = m_pApplication->GetSettings();
	Logger& logger = m_pApplication->GetLogger();

	// 1. The three kinds.
	const E_PlatformType ePlatform = settings.GetPlatformType();
	const E_RenderingAPI eRender = settings.GetRenderApiType();
	const E_AudioAPI eAudio = settings.GetAudioApiType();
	SetFrameTimer(nullptr);
	m_pFixedTimer = nullptr;

	// 2. Platform kind.
	if (ePlatform != PT_WINDOWS)
		FatalConfiguration("PlatformType", ePlatform);
	// Refuse the other kinds before building anything, so a bad file stops start-up cleanly.
	if (eRender != RA_DIRECTX12 && eRender != RA_OPENGL && eRender != RA_OPENGLES)
		FatalConfiguration("RenderApiType", eRender);
	if (eAudio != AA_FMOD)
		FatalConfiguration("AudioApiType", eAudio);

	// 2.1 and 2.2: the timers.
	WINGameTimer* pFrameTimer = new WINGameTimer(m_TimerClock);
	pFrameTimer->m_bIsFixedTimeStep = false;
	pFrameTimer->m_uiFrameLimitTicks =
		GameTimer::SecondsToTicks(settings.GetFrameLimit(), pFrameTimer->GetTicksPerSecond());
	WINGameTimer* pFixedTimer = new WINGameTimer(m_TimerClock);
	pFixedTimer->m_bIsFixedTimeStep = true;
	pFixedTimer->m_uiTargetElapsedTicks =
		PeriodTicks(logger, "FixedTimeStep", settings.GetFixedTimeStep(), pFixedTimer->GetTicksPerSecond());
	m_pFixedTimer = pFixedTimer;
	SetFrameTimer(pFrameTimer);

	// 2.3 Input: constructed now, initialized with the window below.
	m_pInputContext = new InputContextNew();

	// 2.4 and 2.5: the window ("TessarynWindow") and the overlay's platform back end are built here once
	// the window layer exists; until then there is no window and the frame loop skips its message pump.

	// 2.6 Working directory.
	std::error_code error;
	const std::filesystem::path currentPath = std::filesystem::current_path(error);
	m_sWorkingDirectory = error ? std::string() : NormalizeWorkingDirectory(currentPath.string());

	// 3. Render kind. Its context is built here once the renderer exists. Direct3D 12 initializes the window,
	// the render context, then input; the OpenGL kinds the window, input, then the render context.
	if (m_pWindowContext)
		m_pWindowContext->Initialize();
	m_pInputContext->Initialize(m_pWindowContext);

	// 4. Audio kind: the FMOD context is built here once the audio layer exists.
	if (m_pAudioContext)
		m_pAudioContext->Initialize();

	// 5 and 6: the overlay's back ends and its Dear ImGui context follow the render context.
}

void Platform::Shutdown()
{
	// 1 to 3: the input devices and the overlay's back ends are released here once they exist.

	// 4.
	if (m_pRenderContext)
		m_pRenderContext->Shutdown();

	// 5. Delete in order: input, window, render, audio, frame timer, fixed-step timer.
	delete m_pInputContext;
	m_pInputContext = nullptr;
	delete m_pWindowContext;
	m_pWindowContext = nullptr;
	delete m_pRenderContext;
	m_pRenderContext = nullptr;
	delete m_pAudioContext;
	m_pAudioContext = nullptr;
	GameTimer* pFrameTimer = m_pFrameTimer;
	SetFrameTimer(nullptr);
	delete pFrameTimer;
	delete m_pFixedTimer;
	m_pFixedTimer = nullptr;
}
