// The message pump: SDL events become window messages in a queue, which PeekMessage hands out in order.
#include "win32/NativeWindow.h"
#include "win32/VirtualKeys.h"

#include <deque>

namespace w32
{
namespace
{
// Holds translated and posted messages in arrival order. There is no lock, so every user must be
// on the main thread.
std::deque<MSG>& Queue()
{
	static std::deque<MSG> s_Queue;
	return s_Queue;
}

void Post(HWND hWnd, UINT uiMsg, WPARAM wParam, LPARAM lParam) { Queue().push_back(MSG{hWnd, uiMsg, wParam, lParam}); }

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
	HWND hWnd = FindWindowBySdlId(event.windowID);
	if (hWnd == nullptr)
		return;
	// The maximized and restored events carry no size, so the current one is read from the window
	// for them.
	int iWidth = 0;
	int iHeight = 0;
	SDL_GetWindowSize(hWnd->pWindow, &iWidth, &iHeight);
	const bool bMaximized = (SDL_GetWindowFlags(hWnd->pWindow) & SDL_WINDOW_MAXIMIZED) != 0;
	switch (event.event)
	{
	case SDL_WINDOWEVENT_CLOSE:
		Post(hWnd, WM_CLOSE, 0, 0);
		break;
	case SDL_WINDOWEVENT_MOVED:
		// Each coordinate is cut to 16 bits, so an x of -5 is stored as 0xFFFB and must be read
		// back as signed.
		Post(hWnd, WM_MOVE, 0, MAKELPARAM(event.data1, event.data2));
		break;
	// SDL_WINDOWEVENT_RESIZED falls to the default on purpose of order: SDL sends it after this
	// event, and handling both would post WM_SIZE twice.
	case SDL_WINDOWEVENT_SIZE_CHANGED:
		Post(hWnd, WM_SIZE, bMaximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(event.data1, event.data2));
		break;
	case SDL_WINDOWEVENT_MINIMIZED:
		Post(hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
		break;
	case SDL_WINDOWEVENT_MAXIMIZED:
		Post(hWnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(iWidth, iHeight));
		break;
	case SDL_WINDOWEVENT_RESTORED:
		Post(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(iWidth, iHeight));
		break;
	case SDL_WINDOWEVENT_FOCUS_GAINED:
		Post(hWnd, WM_ACTIVATEAPP, 1, 0);
		break;
	case SDL_WINDOWEVENT_FOCUS_LOST:
		Post(hWnd, WM_ACTIVATEAPP, 0, 0);
		break;
	case SDL_WINDOWEVENT_EXPOSED:
		Post(hWnd, WM_PAINT, 0, 0);
		break;
	case SDL_WINDOWEVENT_ENTER:
		Post(hWnd, WM_MOUSEHOVER, 0, 0);
		break;
	default:
		break;
	}
}

void TranslateKeyEvent(const SDL_KeyboardEvent& event)
{
	// A key event without a known window falls back to the first window, whereas mouse events in
	// that case are dropped.
	HWND hWnd = FindWindowBySdlId(event.windowID);
	if (hWnd == nullptr)
		hWnd = FirstWindow();
	if (hWnd == nullptr)
		return;
	const int iVirtualKey = VirtualKeyFromScancode(event.keysym.scancode);
	if (iVirtualKey == 0)
		return;
	const bool bAlt = (event.keysym.mod & KMOD_ALT) != 0;
	const bool bDown = event.type == SDL_KEYDOWN;
	// Bit 0 is a repeat count of 1, and bits 16 to 23 hold the low byte of SDL's scancode.
	// Pressing A (SDL scancode 4) gives 0x00040001.
	LPARAM lParam = 1 | (LPARAM(event.keysym.scancode & 0xff) << 16);
	if (bAlt)
		lParam |= KF_ALTDOWN_BIT;
	// A release also sets the previous-state bit, since the key was down before it. Releasing A
	// without Alt gives 0xC0040001.
	if (!bDown)
		lParam |= KF_REPEAT_BIT | KF_UP_BIT;
	else if (event.repeat)
		lParam |= KF_REPEAT_BIT;
	const UINT uiMsg = bDown ? (bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (bAlt ? WM_SYSKEYUP : WM_KEYUP);
	Post(hWnd, uiMsg, WPARAM(iVirtualKey), lParam);
}

void TranslateEvent(const SDL_Event& event)
{
	switch (event.type)
	{
	case SDL_QUIT:
		Post(nullptr, WM_QUIT, 0, 0);
		break;
	case SDL_WINDOWEVENT:
		TranslateWindowEvent(event.window);
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		TranslateKeyEvent(event.key);
		break;
	case SDL_MOUSEMOTION:
		if (HWND hWnd = FindWindowBySdlId(event.motion.windowID))
			Post(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(event.motion.x, event.motion.y));
		break;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		if (HWND hWnd = FindWindowBySdlId(event.button.windowID))
		{
			const bool bDown = event.type == SDL_MOUSEBUTTONDOWN;
			const LPARAM lParam = MAKELPARAM(event.button.x, event.button.y);
			switch (event.button.button)
			{
			case SDL_BUTTON_LEFT: Post(hWnd, bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, lParam); break;
			case SDL_BUTTON_MIDDLE: Post(hWnd, bDown ? WM_MBUTTONDOWN : WM_MBUTTONUP, 0, lParam); break;
			case SDL_BUTTON_RIGHT: Post(hWnd, bDown ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, lParam); break;
			// The extra button's number goes in the high word of wParam, so XBUTTON2 arrives as
			// 0x20000.
			case SDL_BUTTON_X1: Post(hWnd, bDown ? WM_XBUTTONDOWN : WM_XBUTTONUP, WPARAM(XBUTTON1) << 16, lParam); break;
			case SDL_BUTTON_X2: Post(hWnd, bDown ? WM_XBUTTONDOWN : WM_XBUTTONUP, WPARAM(XBUTTON2) << 16, lParam); break;
			default: break;
			}
		}
		break;
	case SDL_MOUSEWHEEL:
		if (HWND hWnd = FindWindowBySdlId(event.wheel.windowID))
		{
			// One notch down is -120, which becomes 0xFF88 and then wParam 0xFF880000. The
			// uint16_t step stops sign extension from filling the bits above;
			// GET_WHEEL_DELTA_WPARAM restores -120.
			const int iDelta = event.wheel.y * WHEEL_DELTA;
			Post(hWnd, WM_MOUSEWHEEL, WPARAM(uint16_t(int16_t(iDelta))) << 16, 0);
		}
		break;
	default:
		break;
	}
}
} // namespace

// The window and filter arguments are ignored: the oldest message is handed out whatever its
// target or kind.
bool PeekMessage(MSG* pMsg, HWND, UINT, UINT, UINT uiRemove)
{
	if (pMsg == nullptr)
		return false;
	auto& queue = Queue();
	static bool s_bToldDisplayLost = false;
	if (IsDisplayLost())
	{
		// The display went away: nothing more comes from it, and the program quits as if asked to.
		if (!s_bToldDisplayLost)
			Post(nullptr, WM_QUIT, 0, 0);
		// Set once and never cleared, so a single quit is posted. Messages already queued are
		// still delivered ahead of it.
		s_bToldDisplayLost = true;
	}
	else if (queue.empty() && SDL_WasInit(SDL_INIT_EVENTS))
	{
		// SDL is polled only once the queue has run dry, and only until an event yields a message;
		// events that translate to nothing are skipped. The display is checked again on each turn
		// because polling itself may reveal the loss.
		SDL_Event event;
		while (queue.empty() && !IsDisplayLost() && SDL_PollEvent(&event))
			TranslateEvent(event);
	}
	if (queue.empty())
		return false;
	*pMsg = queue.front();
	// Without PM_REMOVE the message stays in front, and the next call returns it again.
	if (uiRemove & PM_REMOVE)
		queue.pop_front();
	return true;
}

bool TranslateMessage(const MSG*) { return false; }

LRESULT DispatchMessage(const MSG* pMsg)
{
	if (pMsg == nullptr)
		return 0;
	// Thread messages (quit) go to the application's one window.
	HWND hWnd = pMsg->hwnd ? pMsg->hwnd : FirstWindow();
	// With no window left, SendMessage gets null and returns 0.
	return SendMessage(hWnd, pMsg->message, pMsg->wParam, pMsg->lParam);
}

LRESULT SendMessage(HWND hWnd, UINT uiMsg, WPARAM wParam, LPARAM lParam)
{
	if (hWnd == nullptr || hWnd->pProc == nullptr)
		return 0;
	return hWnd->pProc(hWnd, uiMsg, wParam, lParam);
}

bool PostMessage(HWND hWnd, UINT uiMsg, WPARAM wParam, LPARAM lParam)
{
	Post(hWnd, uiMsg, wParam, lParam);
	return true;
}

// The exit code travels in wParam, and the quit waits behind messages already queued.
void PostQuitMessage(int iExitCode) { Post(nullptr, WM_QUIT, WPARAM(iExitCode), 0); }

LRESULT DefWindowProc(HWND hWnd, UINT uiMsg, WPARAM, LPARAM)
{
	// Closing is the one message with a default action; a window procedure that wants to keep its
	// window must not pass WM_CLOSE on.
	if (uiMsg == WM_CLOSE)
		DestroyWindow(hWnd);
	return 0;
}
} // namespace w32
