/*
 * Implements a small set of Win32 window calls on top of SDL2. A handle is the raw address of a
 * NativeWindow record owned by one process-wide list, and the calls that take a handle look it up
 * there before using it. Callers speak in outer rectangles while SDL works with client areas, so
 * sizes and positions are converted through FrameOf in both directions. A class has to be
 * registered before CreateWindowEx can find its procedure, which is then asked for its minimum
 * size on creation and on later style or user data changes.
 */
#include "win32/NativeWindow.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

namespace w32
{
namespace
{
std::map<std::string, WNDCLASSEX>& Classes()
{
	// Built on the first call, so a registration that runs during another file's static
	// initialization still finds a constructed map.
	static std::map<std::string, WNDCLASSEX> s_Classes;
	return s_Classes;
}

std::vector<std::unique_ptr<NativeWindow>>& Windows()
{
	// Sole owner of the records. Growing the vector moves the unique_ptrs, not the records, so
	// handles already given out stay valid.
	static std::vector<std::unique_ptr<NativeWindow>> s_Windows;
	return s_Windows;
}

bool IsLive(HWND hWnd)
{
	// Compares addresses without dereferencing hWnd, so a null or already destroyed handle can be
	// passed in and gives false.
	for (const auto& pWindow : Windows())
	{
		if (pWindow.get() == hWnd)
			return true;
	}
	return false;
}

// Set when the X connection breaks and never cleared. Atomic because Xlib calls the handler on
// whichever thread hit the error.
std::atomic<bool> s_bDisplayLost{false};

// Xlib's defaults end the process when the connection to the X server breaks. Returning instead leaves the
// display dead (later calls do nothing) and the message pump turns the loss into WM_QUIT, so the program
// shuts down as after any quit.
void OnDisplayLost(Display*, void*)
{
	s_bDisplayLost.store(true);
}

void WatchDisplay(SDL_Window* pWindow)
{
	SDL_SysWMinfo info;
	// SDL_GetWindowWMInfo reads the version from the struct to learn which layout the caller was
	// built with, so it must be filled in first.
	SDL_VERSION(&info.version);
	// info.info is a union, so the subsystem has to be checked before the x11 member is read. With
	// other video drivers no handler is installed.
	if (SDL_GetWindowWMInfo(pWindow, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr)
	{
		// Xlib's own handler exits too; this one only tells and lets the exit handler above run.
		XSetIOErrorHandler([](Display*) {
			// exchange returns the old value, so only the first call prints even if several calls
			// fail on the dead connection.
			static std::atomic<bool> s_bTold{false};
			if (!s_bTold.exchange(true))
				OutputDebugStringA("The connection to the X server was lost; shutting down\n");
			return 0;
		});
		// This handler belongs to one display connection, while the one above is process-wide.
		// Each new window installs the same pair again, which changes nothing.
		XSetIOErrorExitHandler(info.info.x11.display, &OnDisplayLost, nullptr);
	}
}

bool HasFrame(uint32_t uiStyle) { return (uiStyle & (WS_CAPTION | WS_THICKFRAME)) != 0; }

// SDL keeps a minimum client size, so the procedure is asked for its limits whenever the frame or the
// procedure's data change (SDL does not ask while the user drags the frame).
void ApplySizeLimits(HWND hWnd)
{
	MINMAXINFO info;
	// The procedure fills info through the pointer in LPARAM before SendMessage returns, so info
	// must be read only afterwards.
	SendMessage(hWnd, WM_GETMINMAXINFO, 0, LPARAM(reinterpret_cast<intptr_t>(&info)));
	if (info.ptMinTrackSize.x > 0 && info.ptMinTrackSize.y > 0)
	{
		const RECT frame = FrameOf(hWnd->uiStyle);
		// The limits are outer sizes and SDL wants client sizes: a minimum width of 800 with side
		// borders of 8 each becomes 784. SDL rejects a minimum below 1, hence the clamp.
		SDL_SetWindowMinimumSize(hWnd->pWindow, std::max(1, int(info.ptMinTrackSize.x - frame.left - frame.right)),
			std::max(1, int(info.ptMinTrackSize.y - frame.top - frame.bottom)));
	}
}

// Applies the style's decorations to the SDL window; the client size stays.
void ApplyStyle(NativeWindow& window)
{
	SDL_SetWindowBordered(window.pWindow, HasFrame(window.uiStyle) ? SDL_TRUE : SDL_FALSE);
	// WS_THICKFRAME alone decides resizing, so a window with only a caption has a border but a
	// fixed size.
	SDL_SetWindowResizable(window.pWindow, (window.uiStyle & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
}
} // namespace

// The fields are border thicknesses, not coordinates: callers subtract left and top and add right
// and bottom to get from client to outer. A frameless style gives all zeros, so the same
// arithmetic works without a special case.
RECT FrameOf(uint32_t uiStyle)
{
	if (!HasFrame(uiStyle))
		return RECT{};
	return RECT{FRAME_LEFT, FRAME_TOP, FRAME_RIGHT, FRAME_BOTTOM};
}

HWND FindWindowBySdlId(uint32_t uiId)
{
	// An event can name a window that is already gone; the search then ends in null, which callers
	// must expect.
	for (const auto& pWindow : Windows())
	{
		if (SDL_GetWindowID(pWindow->pWindow) == uiId)
			return pWindow.get();
	}
	return nullptr;
}

// The oldest window still alive: creation appends and erasing keeps the order.
HWND FirstWindow() { return Windows().empty() ? nullptr : Windows().front().get(); }

bool RegisterClassEx(const WNDCLASSEX& windowClass)
{
	if (windowClass.lpszClassName == nullptr || windowClass.lpfnWndProc == nullptr)
		return false;
	// emplace does not overwrite, so a second registration under the same name returns false and
	// the first procedure stays in use.
	return Classes().emplace(windowClass.lpszClassName, windowClass).second;
}

// Grows a client rectangle to its outer one in place. This is the inverse of the shrinking in
// CreateWindowEx: a client width of 1280 adjusted here and passed there comes out as 1280 again.
bool AdjustWindowRect(RECT* pRect, uint32_t uiStyle, bool)
{
	if (pRect == nullptr)
		return false;
	const RECT frame = FrameOf(uiStyle);
	pRect->left -= frame.left;
	pRect->top -= frame.top;
	pRect->right += frame.right;
	pRect->bottom += frame.bottom;
	return true;
}

// Returns a handle that stays valid until DestroyWindow, or null when the class is unknown or SDL
// fails. The window starts hidden and needs ShowWindow. The unnamed parameters are ignored.
HWND CreateWindowEx(uint32_t, const char* pClassName, const char* pTitle, uint32_t uiStyle, int x, int y, int iWidth,
	int iHeight, HWND, void*, void*, void*)
{
	if (pClassName == nullptr)
		return nullptr;
	const auto itClass = Classes().find(pClassName);
	if (itClass == Classes().end())
		return nullptr;
	// Video starts on demand, here or in GetSystemMetrics, whichever runs first.
	if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
	{
		OutputDebugStringA((std::string("SDL video initialization failed: ") + SDL_GetError() + "\n").c_str());
		return nullptr;
	}

	const RECT frame = FrameOf(uiStyle);
	const int iClientWidth = std::max(1, iWidth - int(frame.left + frame.right));
	const int iClientHeight = std::max(1, iHeight - int(frame.top + frame.bottom));
	// x and y name the outer corner while SDL places the client area: x = 100 with a left border
	// of 8 asks SDL for 108.
	const int iX = x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : x + int(frame.left);
	// A default x makes y default too, whereas a default y alone leaves x as given.
	const int iY = (x == CW_USEDEFAULT || y == CW_USEDEFAULT) ? int(SDL_WINDOWPOS_UNDEFINED) : y + int(frame.top);

	// Until the record joins the list this pointer owns it, so the failure returns below free it.
	auto pWindow = std::make_unique<NativeWindow>();
	pWindow->sTitle = pTitle ? pTitle : "";
	pWindow->pProc = itClass->second.lpfnWndProc;
	pWindow->uiStyle = uiStyle;
	// Windows that a Vulkan surface can draw into when the video driver allows it (the Direct3D 12 layer
	// presents there); the headless drivers have no Vulkan and get a plain window.
	pWindow->pWindow = SDL_CreateWindow(pWindow->sTitle.c_str(), iX, iY, iClientWidth, iClientHeight,
		SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_VULKAN);
	if (pWindow->pWindow == nullptr)
		pWindow->pWindow = SDL_CreateWindow(pWindow->sTitle.c_str(), iX, iY, iClientWidth, iClientHeight,
			SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
	if (pWindow->pWindow == nullptr)
	{
		OutputDebugStringA((std::string("SDL window creation failed: ") + SDL_GetError() + "\n").c_str());
		return nullptr;
	}
	WatchDisplay(pWindow->pWindow);
	ApplyStyle(*pWindow);
	// The raw pointer has to be taken before the move below empties pWindow.
	HWND hWnd = pWindow.get();
	Windows().push_back(std::move(pWindow));

	// Runs after the window joined the list, because the procedure may answer by calling functions
	// here that reject unlisted handles.
	ApplySizeLimits(hWnd);
	return hWnd;
}

bool DestroyWindow(HWND hWnd)
{
	auto& windows = Windows();
	const auto it = std::find_if(windows.begin(), windows.end(), [hWnd](const auto& p) { return p.get() == hWnd; });
	if (it == windows.end())
		return false;
	// Sent while the window is still listed and its SDL window exists, so the procedure can still
	// query it. After the erase below the handle is dead and IsLive refuses it.
	SendMessage(hWnd, WM_DESTROY, 0, 0);
	SDL_DestroyWindow((*it)->pWindow);
	windows.erase(it);
	return true;
}

bool ShowWindow(HWND hWnd, int iCommand)
{
	if (!IsLive(hWnd))
		return false;
	SDL_Window* pWindow = hWnd->pWindow;
	switch (iCommand)
	{
	case SW_HIDE:
		SDL_HideWindow(pWindow);
		break;
	case SW_SHOWMINIMIZED:
		SDL_ShowWindow(pWindow);
		SDL_MinimizeWindow(pWindow);
		break;
	case SW_MAXIMIZE:
		SDL_ShowWindow(pWindow);
		if (HasFrame(hWnd->uiStyle))
		{
			SDL_MaximizeWindow(pWindow);
		}
		else
		{
			// A window without frame maximizes over its whole monitor.
			MONITORINFO info;
			GetMonitorInfo(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &info);
			// Without a frame, outer and client rectangles are the same, so the client area covers
			// the full monitor bounds rather than just the work area.
			SetWindowPos(hWnd, nullptr, info.rcMonitor.left, info.rcMonitor.top,
				info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top,
				SWP_NOZORDER | SWP_NOACTIVATE);
		}
		break;
	case SW_RESTORE:
	case SW_SHOWNORMAL:
		if (SDL_GetWindowFlags(pWindow) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
			SDL_RestoreWindow(pWindow);
		SDL_ShowWindow(pWindow);
		break;
	// Other commands only make the window visible and leave a maximized or minimized state as it
	// is.
	default:
		SDL_ShowWindow(pWindow);
		break;
	}
	return true;
}

bool SetWindowPos(HWND hWnd, HWND hInsertAfter, int x, int y, int cx, int cy, UINT uiFlags)
{
	if (!IsLive(hWnd))
		return false;
	SDL_Window* pWindow = hWnd->pWindow;
	const RECT frame = FrameOf(hWnd->uiStyle);
	// Only the two topmost markers have an effect; any other hInsertAfter, null included, leaves
	// the stacking as it was.
	if (!(uiFlags & SWP_NOZORDER) && (hInsertAfter == HWND_TOPMOST || hInsertAfter == HWND_NOTOPMOST))
	{
		hWnd->bTopMost = hInsertAfter == HWND_TOPMOST;
		SDL_SetWindowAlwaysOnTop(pWindow, hWnd->bTopMost ? SDL_TRUE : SDL_FALSE);
	}
	// A maximized window keeps its size until restored; placing it explicitly restores it first.
	if (!(uiFlags & SWP_NOSIZE) && (SDL_GetWindowFlags(pWindow) & SDL_WINDOW_MAXIMIZED))
		SDL_RestoreWindow(pWindow);
	if (!(uiFlags & SWP_NOSIZE))
	{
		// cx and cy are outer sizes: 816 with side borders of 8 each gives a client width of 800.
		SDL_SetWindowSize(pWindow, std::max(1, cx - int(frame.left + frame.right)),
			std::max(1, cy - int(frame.top + frame.bottom)));
	}
	if (!(uiFlags & SWP_NOMOVE))
		SDL_SetWindowPosition(pWindow, x + int(frame.left), y + int(frame.top));
	return true;
}

// Returns the previous value. A 0 can also mean a dead handle or an unsupported index, so it does
// not prove failure.
intptr_t SetWindowLongPtr(HWND hWnd, int iIndex, intptr_t value)
{
	if (!IsLive(hWnd))
		return 0;
	intptr_t previous = 0;
	if (iIndex == GWL_STYLE)
	{
		previous = intptr_t(hWnd->uiStyle);
		// Stored first, because both calls below read the style from the record.
		hWnd->uiStyle = uint32_t(value);
		ApplyStyle(*hWnd);
		ApplySizeLimits(hWnd);
	}
	else if (iIndex == GWLP_USERDATA)
	{
		previous = hWnd->userData;
		// Stored before the limits are asked for, so the procedure sees the new value when it
		// handles the message.
		hWnd->userData = value;
		ApplySizeLimits(hWnd);
	}
	return previous;
}

intptr_t GetWindowLongPtr(HWND hWnd, int iIndex)
{
	if (!IsLive(hWnd))
		return 0;
	if (iIndex == GWL_STYLE)
		return intptr_t(hWnd->uiStyle);
	if (iIndex == GWLP_USERDATA)
		return hWnd->userData;
	return 0;
}

bool GetClientRect(HWND hWnd, RECT* pRect)
{
	if (!IsLive(hWnd) || pRect == nullptr)
		return false;
	int iWidth = 0;
	int iHeight = 0;
	// These are SDL window units; on a high-DPI display the drawable may have more pixels than
	// this.
	SDL_GetWindowSize(hWnd->pWindow, &iWidth, &iHeight);
	*pRect = RECT{0, 0, iWidth, iHeight};
	return true;
}

bool GetWindowRect(HWND hWnd, RECT* pRect)
{
	if (!IsLive(hWnd) || pRect == nullptr)
		return false;
	int x = 0;
	int y = 0;
	int iWidth = 0;
	int iHeight = 0;
	// SDL reports the client area, so the frame is added back: position 108 and width 800 with
	// side borders of 8 give left 100 and right 916.
	SDL_GetWindowPosition(hWnd->pWindow, &x, &y);
	SDL_GetWindowSize(hWnd->pWindow, &iWidth, &iHeight);
	const RECT frame = FrameOf(hWnd->uiStyle);
	*pRect = RECT{x - frame.left, y - frame.top, x + iWidth + frame.right, y + iHeight + frame.bottom};
	return true;
}

bool IsTopMost(HWND hWnd) { return IsLive(hWnd) && hWnd->bTopMost; }

// The pointer refers to the record's own string and must not be kept past the window's destruction
// or a title change.
const char* GetWindowTitle(HWND hWnd) { return IsLive(hWnd) ? hWnd->sTitle.c_str() : ""; }

SDL_Window* GetSdlWindow(HWND hWnd) { return IsLive(hWnd) ? hWnd->pWindow : nullptr; }

// The handle itself serves as the paint context. Nothing is acquired, so EndPaint has nothing to
// release.
void* BeginPaint(HWND hWnd) { return IsLive(hWnd) ? hWnd : nullptr; }

bool EndPaint(HWND hWnd) { return IsLive(hWnd); }

HMONITOR MonitorFromWindow(HWND hWnd, uint32_t)
{
	int iDisplay = IsLive(hWnd) ? SDL_GetWindowDisplayIndex(hWnd->pWindow) : 0;
	// SDL returns a negative index on failure; such a window counts as being on the first display,
	// as does a dead handle.
	if (iDisplay < 0)
		iDisplay = 0;
	// Shifted by one so that 0 stays free to mean no monitor; GetMonitorInfo subtracts it again.
	return HMONITOR(iDisplay + 1);
}

bool GetMonitorInfo(HMONITOR hMonitor, MONITORINFO* pInfo)
{
	if (pInfo == nullptr || hMonitor == 0)
		return false;
	SDL_Rect bounds{0, 0, 0, 0};
	SDL_Rect usable{0, 0, 0, 0};
	const int iDisplay = int(hMonitor) - 1;
	// A stale or out-of-range index fails here, before anything is written to pInfo.
	if (SDL_GetDisplayBounds(iDisplay, &bounds) != 0)
		return false;
	if (SDL_GetDisplayUsableBounds(iDisplay, &usable) != 0)
		usable = bounds;
	// SDL gives position and size, RECT wants edges: a display at x = 1920 that is 1920 wide gets
	// right = 3840.
	pInfo->rcMonitor = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
	pInfo->rcWork = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
	pInfo->dwFlags = iDisplay == 0 ? 1u : 0u;
	return true;
}

bool IsDisplayLost()
{
	return s_bDisplayLost.load();
}

// Answers for display 0 only. A result of 0 means an unsupported index or a failed display query.
int GetSystemMetrics(int iIndex)
{
	SDL_Rect bounds{0, 0, 0, 0};
	// The display is known once video is up; a window may not exist yet (sizes are checked before one is made).
	if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		return 0;
	if (SDL_GetDisplayBounds(0, &bounds) != 0)
		return 0;
	if (iIndex == SM_CXSCREEN)
		return bounds.w;
	if (iIndex == SM_CYSCREEN)
		return bounds.h;
	return 0;
}
} // namespace w32
