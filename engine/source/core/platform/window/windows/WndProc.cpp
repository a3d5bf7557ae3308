// The application window's procedure: messages to devices, render-context resizes, quit and full screen.
#include "core/Application.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/window/windows/WINWindowContext.h"

#include "directxtk/Keyboard.h"
#include "directxtk/Mouse.h"
#include "win32/VirtualKeys.h"

namespace
{
// The mode the program started in, copied once from the settings by WndProc. Later full-screen
// toggles change m_bFullscreen but not this copy.
bool s_bInitialFullscreenRead = false;
bool s_bInitialFullscreen = false;
// Set while the window is in the task bar, so the first size message after it can be told apart
// from a real resize.
bool s_bMinimized = false;
bool s_bInSizeMove = false;

// WM_EXITSIZEMOVE carries no size, so the client area is read from the window itself. Does nothing
// before a render context exists.
void ResizeToClient(Application& application, w32::HWND hWnd)
{
	RenderContext* pRenderContext = application.GetPlatform().m_pRenderContext;
	if (pRenderContext == nullptr)
		return;
	w32::RECT clientRect;
	w32::GetClientRect(hWnd, &clientRect);
	pRenderContext->Resize(unsigned(clientRect.right - clientRect.left), unsigned(clientRect.bottom - clientRect.top));
}
} // namespace

// Cases that break still reach DefWindowProc at the end; cases that return replace the default
// handling with their own result.
w32::LRESULT WndProc(w32::HWND hWnd, w32::UINT uiMsg, w32::WPARAM wParam, w32::LPARAM lParam)
{
	// The user-data slot is null until the application pointer is stored there, so messages sent
	// before that get only default handling.
	auto* pApplication = reinterpret_cast<Application*>(w32::GetWindowLongPtr(hWnd, w32::GWLP_USERDATA));
	if (pApplication == nullptr)
		return w32::DefWindowProc(hWnd, uiMsg, wParam, lParam);

	Settings& settings = pApplication->GetSettings();
	Platform& platform = pApplication->GetPlatform();
	if (!s_bInitialFullscreenRead)
	{
		s_bInitialFullscreenRead = true;
		s_bInitialFullscreen = settings.m_bFullscreen;
	}

	switch (uiMsg)
	{
	case w32::WM_DESTROY:
		w32::PostQuitMessage(0);
		break;
	case w32::WM_MOVE:
		if (!s_bInitialFullscreen && platform.m_pWindowContext != nullptr)
			platform.m_pWindowContext->UpdatePosition();
		break;
	case w32::WM_SIZE:
		if (wParam == w32::SIZE_MINIMIZED)
		{
			if (!s_bMinimized)
				s_bMinimized = true;
		}
		else if (s_bMinimized)
		{
			// Coming back from the task bar does not resize.
			s_bMinimized = false;
		}
		else if (!s_bInSizeMove && platform.m_pRenderContext != nullptr)
		{
			// The client width is in the low word and the height in the high word: 0x02D00500
			// gives 1280 by 720.
			platform.m_pRenderContext->Resize(w32::LOWORD(uint64_t(lParam)), w32::HIWORD(uint64_t(lParam)));
		}
		break;
	case w32::WM_PAINT:
		// BeginPaint and EndPaint validate the update region, otherwise Windows would keep sending
		// WM_PAINT. During a drag this is left to DefWindowProc.
		if (!s_bInSizeMove)
		{
			w32::BeginPaint(hWnd);
			w32::EndPaint(hWnd);
		}
		break;
	// Must not reach DefWindowProc, which would destroy the window on WM_CLOSE while the current
	// frame may still use it.
	case w32::WM_CLOSE:
	case w32::WM_QUIT:
		// The window stays; the frame loop ends after the current frame.
		pApplication->RequestQuit();
		return 1;
	case w32::WM_ACTIVATEAPP:
		dxtk::Keyboard::ProcessMessage(uiMsg, wParam, lParam);
		dxtk::Mouse::ProcessMessage(uiMsg, wParam, lParam);
		break;
	case w32::WM_GETMINMAXINFO:
		if (lParam != 0)
		{
			auto* pInfo = reinterpret_cast<w32::MINMAXINFO*>(intptr_t(lParam));
			// The minimum applies to the whole window, frame included, not to the client area.
			pInfo->ptMinTrackSize = w32::POINT{320, 200};
		}
		break;
	case w32::WM_INPUT:
	case w32::WM_MOUSEMOVE:
	case w32::WM_LBUTTONDOWN:
	case w32::WM_LBUTTONUP:
	case w32::WM_RBUTTONDOWN:
	case w32::WM_RBUTTONUP:
	case w32::WM_MBUTTONDOWN:
	case w32::WM_MBUTTONUP:
	case w32::WM_MOUSEWHEEL:
	case w32::WM_XBUTTONDOWN:
	case w32::WM_XBUTTONUP:
	case w32::WM_MOUSEHOVER:
		dxtk::Mouse::ProcessMessage(uiMsg, wParam, lParam);
		break;
	case w32::WM_KEYDOWN:
	case w32::WM_KEYUP:
	case w32::WM_SYSKEYUP:
		dxtk::Keyboard::ProcessMessage(uiMsg, wParam, lParam);
		break;
	case w32::WM_SYSKEYDOWN:
		dxtk::Keyboard::ProcessMessage(uiMsg, wParam, lParam);
		// Alt+Return, not a repeat: context bit set, previous-state bit clear.
		if (wParam == w32::WPARAM(w32::VK_RETURN) &&
			(lParam & (w32::KF_ALTDOWN_BIT | w32::KF_REPEAT_BIT)) == w32::KF_ALTDOWN_BIT)
		{
			// The setting is flipped before the broadcast, so listeners that read the settings see
			// the new mode.
			settings.m_bFullscreen = !settings.m_bFullscreen;
			settings.m_OnFullscreenChanged.Broadcast(settings.m_bFullscreen);
		}
		break;
	case w32::WM_MENUCHAR:
		// MNC_CLOSE in the high word closes the menu silently; default handling would beep for
		// Alt+Return, which matches no menu item.
		return w32::LRESULT(w32::MNC_CLOSE) << 16;
	case w32::WM_POWERBROADCAST:
		if (wParam == w32::PBT_APMQUERYSUSPEND || wParam == w32::PBT_APMRESUMESUSPEND)
			return 1;
		break;
	case w32::WM_DEVICECHANGE:
		return 0;
	case w32::WM_ENTERSIZEMOVE:
		// Until WM_EXITSIZEMOVE, size messages do not reach the render context; a whole drag costs
		// one resize at its end.
		s_bInSizeMove = true;
		break;
	case w32::WM_EXITSIZEMOVE:
		s_bInSizeMove = false;
		if (!s_bInitialFullscreen)
			ResizeToClient(*pApplication, hWnd);
		break;
	default:
		break;
	}
	return w32::DefWindowProc(hWnd, uiMsg, wParam, lParam);
}
