#include "core/Platform.h"

#include "core/Application.h"
#include "core/platform/audio/FMODContext.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/rendering/EGLRenderContext.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/window/windows/WINWindowContext.h"
#include "editor/imgui/DXImContext.h"
#include "editor/imgui/GLImContext.h"
#include "editor/imgui/W32ImPlatform.h"
#include "win32/NativeWindow.h"
#include "win32/PerformanceCounter.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{
std::string UnsupportedKind(const char* pKind, int iValue)
{
	return std::string("Unsupported ") + pKind + " " + std::to_string(iValue) + " in Settings.tss";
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

// A period from the settings kept within what a frame or step can sensibly take; a change is logged.
double ClampPeriod(Logger& logger, const char* pName, double dSeconds, double dMin, double dMax)
{
	// Written so that NaN fails the first test and takes the minimum.
	const double dClamped = dSeconds >= dMin ? std::min(dSeconds, dMax) : dMin;
	if (!(dClamped == dSeconds))
	{
		char szText[160];
		std::snprintf(szText, sizeof(szText), "%s %g is outside %g to %g seconds; using %g", pName, dSeconds, dMin,
			dMax, dClamped);
		logger.Log(LL_WARNING, "Platform", szText);
	}
	return dClamped;
}

// Dear ImGui's navigation and editing keys, read from the engine's key codes.
void FillImguiKeyMap(ImGuiIO& io)
{
	io.KeyMap[ImGuiKey_Tab] = IC_TAB;
	io.KeyMap[ImGuiKey_LeftArrow] = IC_LEFT;
	io.KeyMap[ImGuiKey_RightArrow] = IC_RIGHT;
	io.KeyMap[ImGuiKey_UpArrow] = IC_UP;
	io.KeyMap[ImGuiKey_DownArrow] = IC_DOWN;
	io.KeyMap[ImGuiKey_PageUp] = 8;
	io.KeyMap[ImGuiKey_PageDown] = 9;
	io.KeyMap[ImGuiKey_Home] = 11;
	io.KeyMap[ImGuiKey_End] = 10;
	io.KeyMap[ImGuiKey_Insert] = 20;
	io.KeyMap[ImGuiKey_Delete] = 21;
	io.KeyMap[ImGuiKey_Backspace] = IC_BACK;
	io.KeyMap[ImGuiKey_Space] = IC_SPACE;
	io.KeyMap[ImGuiKey_Enter] = IC_ENTER;
	io.KeyMap[ImGuiKey_Escape] = IC_ESCAPE;
	io.KeyMap[ImGuiKey_A] = 33;
	io.KeyMap[ImGuiKey_C] = 35;
	io.KeyMap[ImGuiKey_V] = 54;
	io.KeyMap[ImGuiKey_X] = 56;
	io.KeyMap[ImGuiKey_Y] = 57;
	io.KeyMap[ImGuiKey_Z] = 58;
}

// Direct3D 12 presents through a Vulkan surface on the window; the headless video drivers have none.
bool WindowTakesVulkan(WindowContext* pWindowContext, std::string& sDriver)
{
	const char* pDriver = SDL_GetCurrentVideoDriver();
	sDriver = pDriver ? pDriver : "none";
	w32::HWND* phWnd = static_cast<w32::HWND*>(pWindowContext->GetNativeHandle());
	const w32::HWND hWnd = phWnd ? *phWnd : nullptr;
	return hWnd && hWnd->pWindow && (SDL_GetWindowFlags(hWnd->pWindow) & SDL_WINDOW_VULKAN) != 0;
}
} // namespace

void Platform::StopStartUp(const std::string& sMessage)
{
	const std::string sLine = sMessage + "; start-up stopped.";
	Logger* pLogger = m_pApplication ? &m_pApplication->GetLogger() : nullptr;
	if (pLogger)
	{
		pLogger->SetEchoToStandardError(true);
		pLogger->Log(LL_ERROR, "Platform", sLine);
		pLogger->CloseLogFile();
	}
	else
		std::fprintf(stderr, "%s\n", sLine.c_str());
	std::fflush(stdout);
	std::fflush(stderr);
	// Without static destructors: worker threads may be running, and nothing is being saved yet.
	std::_Exit(EXIT_FAILURE);
}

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
	const E_PlatformType ePlatform = settings.m_ePlatformType;
	const E_RenderingAPI eRender = settings.m_eRenderApiType;
	const E_AudioAPI eAudio = settings.m_eAudioApiType;
	SetFrameTimer(nullptr);
	m_pFixedTimer = nullptr;

	// 2. Platform kind. The other kinds are refused before anything is built, so a bad file stops start-up
	// without a half-made window or device behind it.
	if (ePlatform != PT_WINDOWS)
		StopStartUp(UnsupportedKind("PlatformType", ePlatform));
	if (eRender != RA_DIRECTX12 && eRender != RA_OPENGL && eRender != RA_OPENGLES)
		StopStartUp(UnsupportedKind("RenderApiType", eRender));
	if (eAudio != AA_FMOD)
		StopStartUp(UnsupportedKind("AudioApiType", eAudio));

	// 2.1 and 2.2: the timers. A frame limit of minutes would stop the loop from answering the window (and
	// signals); a fixed step of 0 or of minutes would never render.
	settings.SetFrameLimit(
		ClampPeriod(logger, "FrameLimit", settings.GetFrameLimit(), 0.0, Settings::s_dMaxFrameLimit));
	settings.SetFixedTimeStep(ClampPeriod(logger, "FixedTimeStep", settings.GetFixedTimeStep(),
		Settings::s_dMinFixedTimeStep, Settings::s_dMaxFixedTimeStep));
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

	// 2.3 Input: constructed now, initialized once the window exists.
	m_pInputContext = new InputContextNew();

	// 2.4 The window.
	WINWindowContext* pWindowContext = new WINWindowContext(this, WINWindowContext::DEFAULT_CLASS_NAME);
	m_pWindowContext = pWindowContext;
	if (!pWindowContext->CreateAppWindow())
		StopStartUp("The application window could not be created");

	// 2.5 The overlay's platform back end: the counter's frequency and value, and the window.
	W32ImPlatform* pImPlatform = new W32ImPlatform();
	int64_t iFrequency = 0;
	int64_t iCounter = 0;
	tes::win32::QueryPerformanceFrequency(&iFrequency);
	tes::win32::QueryPerformanceCounter(&iCounter);
	W32ImPlatform::SetTiming(iFrequency, iCounter);
	W32ImPlatform::SetWindow(*static_cast<w32::HWND*>(m_pWindowContext->GetNativeHandle()));

	// 2.6 Working directory.
	std::error_code error;
	const std::filesystem::path currentPath = std::filesystem::current_path(error);
	m_sWorkingDirectory = error ? std::string() : NormalizeWorkingDirectory(currentPath.string());

	// 3. Render kind. Direct3D 12 initializes the window, the render context, then input; the OpenGL kinds the
	// window, input, then the render context. Direct3D 12 needs a window it can present to: without one (the
	// headless video drivers) start-up logs it and goes on with the context that draws nothing.
	ImContext* pImContext = nullptr;
	std::string sDriver;
	const bool bDirect3D = eRender == RA_DIRECTX12 && WindowTakesVulkan(m_pWindowContext, sDriver);
	if (eRender == RA_DIRECTX12 && !bDirect3D)
	{
		// The headless drivers are a deliberate choice (tests, servers): a note on stderr. A real display
		// without Vulkan is a problem worth a log line.
		const std::string sMessage = "Direct3D 12 needs a window that Vulkan can draw into (video driver \"" + sDriver +
									 "\"); the render context draws nothing";
		if (sDriver == "offscreen" || sDriver == "dummy")
			std::fprintf(stderr, "%s\n", sMessage.c_str());
		else
			logger.Log(LL_WARNING, "Platform", sMessage);
	}
	if (bDirect3D)
	{
		w32::CoInitializeEx(nullptr, 0);
		DX12RenderContext* pRenderContext = new DX12RenderContext(this);
		pRenderContext->m_uiDesktopWidth = uint32_t(std::max(1, w32::GetSystemMetrics(w32::SM_CXSCREEN)));
		pRenderContext->m_uiDesktopHeight = uint32_t(std::max(1, w32::GetSystemMetrics(w32::SM_CYSCREEN)));
		m_pRenderContext = pRenderContext;
		w32::CoUninitialize();
		m_pWindowContext->Initialize();
		m_pRenderContext->Initialize(&settings);
		m_pInputContext->Initialize(m_pWindowContext);
		DXImContext* pDXImContext = new DXImContext(pRenderContext);
		pDXImContext->Setup(pRenderContext->m_pDevice, d3d12::DXGI_FORMAT_R8G8B8A8_UNORM, 2, 5000, 10000);
		pDXImContext->AttachTo(pRenderContext);
		pImContext = pDXImContext;
	}
	else
	{
		m_pRenderContext = new EGLRenderContext(this);
		m_pWindowContext->Initialize();
		m_pInputContext->Initialize(m_pWindowContext);
		m_pRenderContext->Initialize(&settings);
		pImContext = new GLImContext(m_pRenderContext);
	}

	// 4. Audio kind (only FMOD passes the check above).
	FMODContext* pAudioContext = new FMODContext(this, &logger);
	pAudioContext->m_fMusicVolume = 1.0f;
	m_pAudioContext = pAudioContext;
	m_pAudioContext->Initialize();

	// 5. The overlay driver.
	m_ImguiSystem.m_pContext = pImContext;
	m_ImguiSystem.m_pRenderContext = m_pRenderContext;
	m_ImguiSystem.m_pPlatform = pImPlatform;

	// 6. The Dear ImGui context: no ini file (the overlay saves no layout), the engine's key codes.
	IMGUI_CHECKVERSION();
	m_pImguiContext = ImGui::CreateContext();
	ImGuiIO& io = ImGui::GetIO();
	io.IniFilename = nullptr;
	m_ImguiSystem.SetupStyle();
	m_ImguiSystem.LoadTextFont();
	io.ImeWindowHandle = *static_cast<w32::HWND*>(m_pWindowContext->GetNativeHandle());
	FillImguiKeyMap(io);
}

void Platform::Shutdown()
{
	// 1. The input devices.
	if (m_pInputContext)
	{
		m_pInputContext->GetMouseController()->Shutdown();
		m_pInputContext->GetKeyboardController()->Shutdown();
		for (GamePadController& gamePad : m_pInputContext->m_GamePadControllers)
			gamePad.Shutdown();
	}

	// 2. The overlay's back ends.
	if (m_ImguiSystem.m_pContext)
	{
		m_ImguiSystem.m_pContext->Shutdown();
		delete m_ImguiSystem.m_pContext;
		m_ImguiSystem.m_pContext = nullptr;
	}
	delete m_ImguiSystem.m_pPlatform;
	m_ImguiSystem.m_pPlatform = nullptr;
	m_ImguiSystem.m_pRenderContext = nullptr;

	// 3.
	if (m_pImguiContext)
	{
		ImGui::DestroyContext(m_pImguiContext);
		m_pImguiContext = nullptr;
	}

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
