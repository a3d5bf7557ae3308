#pragma once
// The window-system layer the engine's Windows code is written against, running on SDL2.
//
// Contract:
// - One process-wide table of window classes and windows; main thread only.
// - A window's outer rectangle is its client area plus a fixed frame whenever its style has a caption or a
//   thick frame; a style without them has no frame. AdjustWindowRect, GetWindowRect and SetWindowPos all use
//   that one frame, so "client size + frame = outer size" holds exactly.
// - PeekMessage turns SDL's events into window messages (keys carry Windows virtual-key codes, the context bit
//   29 when Alt is held and the previous-state bit 30 on a repeat); DispatchMessage calls the window's procedure.
// - Windows are created through SDL's current video driver, so SDL_VIDEODRIVER=offscreen or dummy works headless.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace w32
{
struct NativeWindow;
using HWND = NativeWindow*;
using HMONITOR = uintptr_t;
using WPARAM = uint64_t;
using LPARAM = int64_t;
using LRESULT = int64_t;
using UINT = uint32_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct RECT
{
	long left = 0;
	long top = 0;
	long right = 0;
	long bottom = 0;
};

struct POINT
{
	long x = 0;
	long y = 0;
};

struct MSG
{
	HWND hwnd = nullptr;
	UINT message = 0;
	WPARAM wParam = 0;
	LPARAM lParam = 0;
};

struct MINMAXINFO
{
	POINT ptReserved;
	POINT ptMaxSize;
	POINT ptMaxPosition;
	POINT ptMinTrackSize;
	POINT ptMaxTrackSize;
};

struct MONITORINFO
{
	RECT rcMonitor;
	RECT rcWork;
	uint32_t dwFlags = 0;
};

struct WNDCLASSEX
{
	UINT style = 0;
	WNDPROC lpfnWndProc = nullptr;
	int cbClsExtra = 0;
	int cbWndExtra = 0;
	int hIcon = 0;
	int hIconSm = 0;
	int hCursor = 0;
	int hbrBackground = 0;
	const char* lpszMenuName = nullptr;
	const char* lpszClassName = nullptr;
};

struct RAWINPUTDEVICE
{
	uint16_t usUsagePage = 0;
	uint16_t usUsage = 0;
	uint32_t dwFlags = 0;
	HWND hwndTarget = nullptr;
};

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_INPUT = 0x00FF;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_MOUSEHOVER = 0x02A1;

// WM_SIZE kinds, WM_POWERBROADCAST events, extra buttons, wheel step.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0000;
constexpr WPARAM PBT_APMRESUMESUSPEND = 0x0007;
constexpr uint16_t XBUTTON1 = 0x0001;
constexpr uint16_t XBUTTON2 = 0x0002;
constexpr int WHEEL_DELTA = 120;
constexpr LRESULT MNC_CLOSE = 1;

// Key message bits of lParam.
constexpr LPARAM KF_ALTDOWN_BIT = LPARAM(1) << 29;
constexpr LPARAM KF_REPEAT_BIT = LPARAM(1) << 30;
constexpr LPARAM KF_UP_BIT = LPARAM(1) << 31;

// Window styles.
constexpr uint32_t WS_OVERLAPPED = 0x00000000u;
constexpr uint32_t WS_CAPTION = 0x00C00000u;
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_THICKFRAME = 0x00040000u;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000u;
constexpr uint32_t WS_OVERLAPPEDWINDOW =
	WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;
constexpr int CW_USEDEFAULT = int(0x80000000);
constexpr int COLOR_WINDOW = 5;

// Frame of a window with a caption or thick frame (left, top, right, bottom).
constexpr long FRAME_LEFT = 8;
constexpr long FRAME_TOP = 31;
constexpr long FRAME_RIGHT = 8;
constexpr long FRAME_BOTTOM = 8;

// Get/SetWindowLongPtr slots.
constexpr int GWL_STYLE = -16;
constexpr int GWLP_USERDATA = -21;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_RESTORE = 9;

// SetWindowPos.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(intptr_t(-2));
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;

// PeekMessage, monitors, metrics.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr uint32_t MONITOR_DEFAULTTONEAREST = 2;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// Packing helpers of message parameters.
inline uint16_t LOWORD(uint64_t v) { return uint16_t(v & 0xffff); }
inline uint16_t HIWORD(uint64_t v) { return uint16_t((v >> 16) & 0xffff); }
inline LPARAM MAKELPARAM(int lo, int hi) { return LPARAM((uint32_t(uint16_t(lo))) | (uint32_t(uint16_t(hi)) << 16)); }
inline int16_t GET_WHEEL_DELTA_WPARAM(WPARAM w) { return int16_t(HIWORD(w)); }

// Window classes and windows.
bool RegisterClassEx(const WNDCLASSEX& windowClass);
bool AdjustWindowRect(RECT* pRect, uint32_t uiStyle, bool bMenu);
HWND CreateWindowEx(uint32_t uiExStyle, const char* pClassName, const char* pTitle, uint32_t uiStyle, int x, int y,
	int iWidth, int iHeight, HWND hParent, void* hMenu, void* hInstance, void* pParam);
bool DestroyWindow(HWND hWnd);
bool ShowWindow(HWND hWnd, int iCommand);
bool SetWindowPos(HWND hWnd, HWND hInsertAfter, int x, int y, int cx, int cy, UINT uiFlags);
intptr_t SetWindowLongPtr(HWND hWnd, int iIndex, intptr_t value);
intptr_t GetWindowLongPtr(HWND hWnd, int iIndex);
bool GetWindowRect(HWND hWnd, RECT* pRect);
bool GetClientRect(HWND hWnd, RECT* pRect);
bool IsTopMost(HWND hWnd);
const char* GetWindowTitle(HWND hWnd);
SDL_Window* GetSdlWindow(HWND hWnd);
void* BeginPaint(HWND hWnd);
bool EndPaint(HWND hWnd);

// Messages.
bool PeekMessage(MSG* pMsg, HWND hWnd, UINT uiFilterMin, UINT uiFilterMax, UINT uiRemove);
bool TranslateMessage(const MSG* pMsg);
LRESULT DispatchMessage(const MSG* pMsg);
LRESULT DefWindowProc(HWND hWnd, UINT uiMsg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hWnd, UINT uiMsg, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND hWnd, UINT uiMsg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int iExitCode);

// Monitors and metrics.
HMONITOR MonitorFromWindow(HWND hWnd, uint32_t uiFlags);
bool GetMonitorInfo(HMONITOR hMonitor, MONITORINFO* pInfo);
int GetSystemMetrics(int iIndex);

// Cursor, clipboard, raw input.
int ShowCursor(bool bShow);
bool SetCursorPos(int x, int y);
bool GetCursorPos(POINT* pPoint);
bool SetClipboardText(const std::string& sText);
std::string GetClipboardText();
bool RegisterRawInputDevices(const RAWINPUTDEVICE* pDevices, UINT uiCount, UINT uiSize);
std::vector<RAWINPUTDEVICE> GetRegisteredRawInputDevices();

// What the debug overlay's back end asks of the desktop. Key state: the high bit of the result is set while
// the virtual key is down (VK_SHIFT, VK_CONTROL, VK_MENU follow the modifier state). The active window is the
// one with keyboard focus (null when none). Cursors: IDC_* identifiers; SetCursor(nullptr) hides the cursor.
using HCURSOR = uintptr_t;
constexpr uintptr_t IDC_ARROW = 32512;
constexpr uintptr_t IDC_IBEAM = 32513;
constexpr uintptr_t IDC_SIZENWSE = 32642;
constexpr uintptr_t IDC_SIZENESW = 32643;
constexpr uintptr_t IDC_SIZEWE = 32644;
constexpr uintptr_t IDC_SIZENS = 32645;
constexpr uintptr_t IDC_SIZEALL = 32646;
constexpr uintptr_t IDC_HAND = 32649;
int16_t GetKeyState(int iVirtualKey);
HWND GetActiveWindow();
bool ClientToScreen(HWND hWnd, POINT* pPoint);
bool ScreenToClient(HWND hWnd, POINT* pPoint);
HCURSOR LoadCursor(void* hInstance, uintptr_t uiCursorName);
HCURSOR SetCursor(HCURSOR hCursor);

// Thread COM use (counted; nothing else to do on this platform).
long CoInitializeEx(void* pReserved, uint32_t uiFlags);
void CoUninitialize();
int GetComInitCount();

// Debugger output goes to stderr; the debugger break aborts.
void OutputDebugStringA(const char* pText);
[[noreturn]] void DebugBreak();
} // namespace w32
