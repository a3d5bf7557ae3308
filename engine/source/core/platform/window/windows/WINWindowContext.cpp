/*
 * Creates the native window, pumps its messages and switches it between windowed and full screen.
 * CreateAppWindow has to succeed before Initialize, which shows the window, stores the application
 * in it and subscribes to the render context's events. m_Position and m_ClientSize hold the
 * windowed placement: UpdatePosition and UpdateSize leave them alone during full screen, and
 * SetFullscreen(false) rebuilds the window from them. The configured size is corrected in the
 * settings themselves, so later readers see the value in use.
 */
#include "core/platform/window/windows/WINWindowContext.h"

#include "core/Application.h"
#include "core/platform/rendering/RenderContext.h"
#include "optick/Profiler.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
Settings& SettingsOf(Platform* pPlatform) { return pPlatform->m_pApplication->GetSettings(); }
} // namespace

WINWindowContext::WINWindowContext(Platform* pPlatform, const char* pClassName)
	: WindowContext(pPlatform), m_pClassName(pClassName)
{
}

WINWindowContext::~WINWindowContext()
{
	// The window itself lives until the process ends.
	w32::CoUninitialize();
}

bool WINWindowContext::CreateAppWindow()
{
	Settings& settings = SettingsOf(m_pPlatform);
	// Must come first: the rectangle below is built from the corrected size.
	ClampInitialSize(settings);

	w32::WNDCLASSEX windowClass;
	windowClass.style = w32::CS_OWNDC | w32::CS_HREDRAW | w32::CS_VREDRAW;
	windowClass.lpfnWndProc = &WndProc;
	windowClass.hIcon = 101;
	windowClass.hIconSm = 101;
	windowClass.hbrBackground = w32::COLOR_WINDOW + 1;
	windowClass.lpszClassName = m_pClassName;
	w32::RegisterClassEx(windowClass); // already registered by an earlier window is fine

	m_Rect = w32::RECT{0, 0, long(settings.m_InitialWindowSize.x), long(settings.m_InitialWindowSize.y)};
	// Grows the client rectangle by the frame. Left and top can become negative, so the outer size
	// is right - left by bottom - top, not right by bottom.
	w32::AdjustWindowRect(&m_Rect, w32::WS_OVERLAPPEDWINDOW, false);
	// In full screen the mask removes each of its own bits, which leaves style 0, a window without
	// a frame.
	const uint32_t uiStyle = settings.m_bFullscreen ? (w32::WS_OVERLAPPEDWINDOW & ~w32::WS_OVERLAPPEDWINDOW)
													: w32::WS_OVERLAPPEDWINDOW;
	m_hWnd = w32::CreateWindowEx(0, m_pClassName, settings.m_sTitle.c_str(), uiStyle, w32::CW_USEDEFAULT,
		w32::CW_USEDEFAULT, int(m_Rect.right - m_Rect.left), int(m_Rect.bottom - m_Rect.top), nullptr, nullptr,
		nullptr, nullptr);
	return m_hWnd != nullptr;
}

void WINWindowContext::ClampInitialSize(Settings& settings)
{
	// A negative metric would turn into a huge unsigned number, so it is raised to 0 first.
	glm::uvec2 display(unsigned(std::max(0, w32::GetSystemMetrics(w32::SM_CXSCREEN))),
		unsigned(std::max(0, w32::GetSystemMetrics(w32::SM_CYSCREEN))));
	// The headless drivers' display is a made-up size: windows there are not bound by it.
	const char* pDriver = SDL_GetCurrentVideoDriver();
	if (pDriver && (std::strcmp(pDriver, "offscreen") == 0 || std::strcmp(pDriver, "dummy") == 0))
		display = glm::uvec2(0);
	const glm::uvec2 requested = settings.m_InitialWindowSize;
	const glm::uvec2 size = Settings::ClampWindowSize(requested, display);
	if (size == requested)
		return;
	settings.m_InitialWindowSize = size;
	// The reasons are tried from most to least basic. A request of 0 x 720 is also below the
	// minimum width, but is reported as not being a window size.
	const bool bNoSize = requested.x == 0 || requested.y == 0 || requested.x > Settings::s_uiMaxWindowSide ||
						 requested.y > Settings::s_uiMaxWindowSide;
	std::string sWhy = "does not fit the display " + std::to_string(display.x) + " x " + std::to_string(display.y);
	if (bNoSize)
		sWhy = "is not a window size";
	else if (requested.x < Settings::s_uiMinWindowWidth || requested.y < Settings::s_uiMinWindowHeight)
		sWhy = "is below the smallest window";
	m_pPlatform->m_pApplication->GetLogger().Log(LL_WARNING, "Platform",
		"InitialWindowSize " + std::to_string(requested.x) + " x " + std::to_string(requested.y) + " " + sWhy +
			"; using " + std::to_string(size.x) + " x " + std::to_string(size.y));
}

void WINWindowContext::Initialize()
{
	Settings& settings = SettingsOf(m_pPlatform);
	if (RenderContext* pRenderContext = m_pPlatform->m_pRenderContext)
	{
		// Both subscriptions capture this, so the window context must outlive any event the render
		// context raises while they are in place.
		pRenderContext->m_OnFullscreenChanged.Subscribe(this, [this](bool bFullscreen) { SetFullscreen(bFullscreen); });
		pRenderContext->m_OnResize.Subscribe(
			this, [this](unsigned uiWidth, unsigned uiHeight, glm::ivec2 delta) { UpdateSize(uiWidth, uiHeight, delta); });
	}

	w32::ShowWindow(m_hWnd, settings.m_bFullscreen ? w32::SW_SHOWMAXIMIZED : w32::SW_SHOWNORMAL);
	// Makes the application reachable from the window handle; until this line the window's user
	// data does not hold it.
	w32::SetWindowLongPtr(m_hWnd, w32::GWLP_USERDATA, reinterpret_cast<intptr_t>(m_pPlatform->m_pApplication));

	w32::RECT clientRect;
	w32::GetClientRect(m_hWnd, &clientRect);
	m_ClientSize = glm::ivec2(clientRect.right - clientRect.left, clientRect.bottom - clientRect.top);
	// Starting full screen, the client area covers the monitor; leaving full screen must give back the
	// configured windowed client area instead.
	if (settings.m_bFullscreen)
		m_ClientSize = glm::ivec2(settings.m_InitialWindowSize);

	w32::RECT windowRect;
	w32::GetWindowRect(m_hWnd, &windowRect);
	m_Position = glm::ivec2(windowRect.left, windowRect.top);
}

void WINWindowContext::Poll()
{
	TES_PROFILE_EVENT("Input");
	w32::MSG msg;
	// A null window accepts messages for any window of this thread, and PeekMessage returns at
	// once when the queue is empty, so the loop never blocks the frame.
	while (w32::PeekMessage(&msg, nullptr, 0, 0, w32::PM_REMOVE))
	{
		// Key presses that produce text are posted as extra character messages, which a later turn
		// of this same loop picks up.
		w32::TranslateMessage(&msg);
		w32::DispatchMessage(&msg);
	}
}

void WINWindowContext::UpdatePosition()
{
	// In full screen the window sits at the monitor's corner; storing that would lose the place to
	// return to.
	if (SettingsOf(m_pPlatform).m_bFullscreen)
		return;
	w32::RECT windowRect;
	w32::GetWindowRect(m_hWnd, &windowRect);
	if (windowRect.left != 0 && windowRect.top != 0)
		m_Position = glm::ivec2(windowRect.left, windowRect.top);
}

void WINWindowContext::UpdateSize(unsigned, unsigned, glm::ivec2)
{
	// Likewise the monitor-sized client area must not replace the windowed size.
	if (SettingsOf(m_pPlatform).m_bFullscreen)
		return;
	w32::GetClientRect(m_hWnd, &m_Rect);
	m_ClientSize = glm::ivec2(m_Rect.right - m_Rect.left, m_Rect.bottom - m_Rect.top);
}

void WINWindowContext::SetFullscreen(bool bFullscreen)
{
	if (bFullscreen)
	{
		// Without a frame style the client area can fill the whole window, and so the whole
		// monitor.
		w32::SetWindowLongPtr(m_hWnd, w32::GWL_STYLE, 0);
		w32::MONITORINFO monitorInfo;
		w32::GetMonitorInfo(w32::MonitorFromWindow(m_hWnd, w32::MONITOR_DEFAULTTONEAREST), &monitorInfo);
		const w32::RECT& monitor = monitorInfo.rcMonitor;
		// The monitor's own origin is used because it need not be 0: a second screen spanning 1920
		// to 3840 gives left 1920 and width 1920. SWP_FRAMECHANGED makes the new style take
		// effect.
		w32::SetWindowPos(m_hWnd, w32::HWND_TOPMOST, int(monitor.left), int(monitor.top),
			int(monitor.right - monitor.left), int(monitor.bottom - monitor.top),
			w32::SWP_FRAMECHANGED | w32::SWP_NOACTIVATE);
		w32::ShowWindow(m_hWnd, w32::SW_MAXIMIZE);
		return;
	}

	w32::SetWindowLongPtr(m_hWnd, w32::GWL_STYLE, w32::WS_OVERLAPPEDWINDOW);
	// m_ClientSize is the client area; the frame goes around it, or the window would shrink by the frame on
	// every round trip through full screen.
	w32::RECT outer{0, 0, long(m_ClientSize.x), long(m_ClientSize.y)};
	w32::AdjustWindowRect(&outer, w32::WS_OVERLAPPEDWINDOW, false);
	// HWND_NOTOPMOST takes back the topmost placement set on entering full screen; otherwise the
	// window would stay above the others.
	w32::SetWindowPos(m_hWnd, w32::HWND_NOTOPMOST, m_Position.x, m_Position.y, int(outer.right - outer.left),
		int(outer.bottom - outer.top), w32::SWP_FRAMECHANGED | w32::SWP_NOACTIVATE);
	w32::ShowWindow(m_hWnd, w32::SW_SHOWNORMAL);
}

glm::ivec2 WINWindowContext::GetClientSize() const
{
	w32::RECT clientRect;
	// Asks the window itself, since m_ClientSize keeps the windowed size during full screen. A
	// failed query yields 0 x 0, which callers have to expect.
	if (!w32::GetClientRect(m_hWnd, &clientRect))
		return glm::ivec2(0);
	return glm::ivec2(clientRect.right - clientRect.left, clientRect.bottom - clientRect.top);
}
