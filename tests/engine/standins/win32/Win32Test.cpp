/*
 * Checks the Win32-style layer over SDL: key code mapping, window geometry, messages, monitors,
 * raw input, clipboard and debug output. Win32Test creates a real window whose procedure records
 * each message it gets. Pump pushes SDL events, runs the PeekMessage and DispatchMessage loop and
 * returns what was recorded, so a test can compare messages with events one by one.
 */
#include "win32/VirtualKeys.h"
#include "win32/Win32.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
// Global because the window procedure is a plain function with no access to the fixture. Drain and
// Pump clear it, so messages do not leak from one step to the next.
std::vector<w32::MSG> g_Received;

w32::LRESULT RecordingProc(w32::HWND hWnd, w32::UINT uiMsg, w32::WPARAM wParam, w32::LPARAM lParam)
{
	g_Received.push_back(w32::MSG{hWnd, uiMsg, wParam, lParam});
	return 0;
}

class Win32Test : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Set before SDL's video subsystem starts, since that is when SDL picks its driver; no
		// display is needed.
		setenv("SDL_VIDEODRIVER", "offscreen", 1);
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
		w32::WNDCLASSEX windowClass;
		windowClass.lpfnWndProc = &RecordingProc;
		windowClass.lpszClassName = "RecordingWindow";
		w32::RegisterClassEx(windowClass);
		// The size includes the frame: 416 x 339 outside leaves the 400 x 300 client area that the
		// geometry test expects.
		m_hWnd = w32::CreateWindowEx(0, "RecordingWindow", "Recorder", w32::WS_OVERLAPPEDWINDOW, 10, 20, 416, 339,
			nullptr, nullptr, nullptr, nullptr);
		ASSERT_NE(m_hWnd, nullptr);
		// Discards the messages caused by creating the window, so that tests see only their own.
		Drain();
	}

	void TearDown() override
	{
		w32::DestroyWindow(m_hWnd);
		// Messages left by the destruction are drained while SDL video is still running.
		Drain();
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
	}

	void Drain()
	{
		w32::MSG msg;
		while (w32::PeekMessage(&msg, nullptr, 0, 0, w32::PM_REMOVE))
			w32::DispatchMessage(&msg);
		g_Received.clear();
	}

	std::vector<w32::MSG> Pump(const std::vector<SDL_Event>& events)
	{
		// Copied because SDL_PushEvent takes a non-const pointer.
		for (SDL_Event event : events)
			SDL_PushEvent(&event);
		g_Received.clear();
		w32::MSG msg;
		while (w32::PeekMessage(&msg, nullptr, 0, 0, w32::PM_REMOVE))
			w32::DispatchMessage(&msg);
		return g_Received;
	}

	SDL_Event Key(SDL_Scancode eScancode, bool bDown, uint16_t uiMod, bool bRepeat)
	{
		SDL_Event event{};
		event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
		// The event carries the SDL id of the test window, which ties the resulting message to
		// m_hWnd.
		event.key.windowID = SDL_GetWindowID(w32::GetSdlWindow(m_hWnd));
		event.key.repeat = bRepeat;
		event.key.keysym.scancode = eScancode;
		event.key.keysym.mod = uiMod;
		return event;
	}

	w32::HWND m_hWnd = nullptr;
};
} // namespace

TEST(VirtualKeys, EveryEngineKeyHasAScancodeExceptPrint)
{
	std::vector<int> keys = {8, 9, 13, 19, 20, 27, 144, 145};
	for (int i = 32; i <= 57; ++i)
		keys.push_back(i);
	for (int i = 65; i <= 93; ++i)
		keys.push_back(i);
	for (int i = 96; i <= 135; ++i)
		keys.push_back(i);
	for (int i = 160; i <= 165; ++i)
		keys.push_back(i);
	// 8 single keys plus ranges of 26, 29, 40 and 6 make 109; the count guards against a slip in
	// the bounds above.
	ASSERT_EQ(keys.size(), 109u);
	for (int iKey : keys)
	{
		const SDL_Scancode eScancode = w32::ScancodeFromVirtualKey(iKey);
		if (iKey == w32::VK_PRINT)
		{
			EXPECT_EQ(eScancode, SDL_SCANCODE_UNKNOWN);
			continue;
		}
		ASSERT_NE(eScancode, SDL_SCANCODE_UNKNOWN) << iKey;
		// The mapping has to survive the round trip, so no two of these keys may share a scancode.
		EXPECT_EQ(w32::VirtualKeyFromScancode(eScancode), iKey);
	}
	EXPECT_EQ(w32::ScancodeFromVirtualKey('W'), SDL_SCANCODE_W);
	EXPECT_EQ(w32::ScancodeFromVirtualKey(0x61), SDL_SCANCODE_KP_1);
	// 95 lies in the gap between the ranges ending at 93 and starting at 96; -1 and 256 are just
	// outside the table's range. All three must give UNKNOWN.
	EXPECT_EQ(w32::ScancodeFromVirtualKey(95), SDL_SCANCODE_UNKNOWN);
	EXPECT_EQ(w32::ScancodeFromVirtualKey(-1), SDL_SCANCODE_UNKNOWN);
	EXPECT_EQ(w32::ScancodeFromVirtualKey(256), SDL_SCANCODE_UNKNOWN);
	EXPECT_EQ(w32::VirtualKeyFromScancode(SDL_NUM_SCANCODES), 0);
}

TEST(WindowRect, AdjustAddsTheFrameOnlyForFramedStyles)
{
	w32::RECT rect{0, 0, 1280, 720};
	w32::AdjustWindowRect(&rect, w32::WS_OVERLAPPEDWINDOW, false);
	// Compared as a difference, because adding a frame may move the left and top edges away from
	// 0.
	EXPECT_EQ(rect.right - rect.left, 1280 + w32::FRAME_LEFT + w32::FRAME_RIGHT);
	EXPECT_EQ(rect.bottom - rect.top, 720 + w32::FRAME_TOP + w32::FRAME_BOTTOM);
	w32::RECT bare{0, 0, 1280, 720};
	w32::AdjustWindowRect(&bare, 0, false);
	EXPECT_EQ(bare.right, 1280);
	EXPECT_EQ(bare.left, 0);
}

TEST_F(Win32Test, WindowGeometryFollowsTheFrame)
{
	w32::RECT client;
	w32::GetClientRect(m_hWnd, &client);
	EXPECT_EQ(client.right, 400);
	EXPECT_EQ(client.bottom, 300);
	w32::RECT outer;
	w32::GetWindowRect(m_hWnd, &outer);
	EXPECT_EQ(outer.left, 10);
	EXPECT_EQ(outer.top, 20);
	EXPECT_EQ(outer.right - outer.left, 416);

	// Dropping the frame keeps the client area; the outer size then equals it.
	w32::SetWindowLongPtr(m_hWnd, w32::GWL_STYLE, 0);
	// The style is cleared before the resize, so 640 x 480 is applied to a window without a frame.
	w32::SetWindowPos(m_hWnd, w32::HWND_TOPMOST, 0, 0, 640, 480, w32::SWP_FRAMECHANGED);
	w32::GetClientRect(m_hWnd, &client);
	EXPECT_EQ(client.right, 640);
	EXPECT_TRUE(w32::IsTopMost(m_hWnd));
	EXPECT_EQ(w32::GetWindowLongPtr(nullptr, w32::GWL_STYLE), 0);
	EXPECT_FALSE(w32::GetClientRect(nullptr, &client));
	EXPECT_EQ(w32::CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
		nullptr);
}

TEST_F(Win32Test, KeyEventsBecomeKeyMessagesWithAltAndRepeatBits)
{
	// Messages come back in the order pushed: A pressed, A repeated, Return pressed and released
	// with Alt, left Shift released. Alt turns the Return messages into their WM_SYSKEY forms.
	const auto messages = Pump({Key(SDL_SCANCODE_A, true, KMOD_NONE, false), Key(SDL_SCANCODE_A, true, KMOD_NONE, true),
		Key(SDL_SCANCODE_RETURN, true, KMOD_LALT, false), Key(SDL_SCANCODE_RETURN, false, KMOD_LALT, false),
		Key(SDL_SCANCODE_LSHIFT, false, KMOD_NONE, false)});
	ASSERT_EQ(messages.size(), 5u);
	EXPECT_EQ(messages[0].message, w32::WM_KEYDOWN);
	EXPECT_EQ(messages[0].wParam, w32::WPARAM('A'));
	EXPECT_EQ(messages[0].lParam & w32::KF_REPEAT_BIT, 0);
	EXPECT_NE(messages[1].lParam & w32::KF_REPEAT_BIT, 0);
	EXPECT_EQ(messages[2].message, w32::WM_SYSKEYDOWN);
	EXPECT_EQ(messages[2].wParam, w32::WPARAM(w32::VK_RETURN));
	EXPECT_NE(messages[2].lParam & w32::KF_ALTDOWN_BIT, 0);
	EXPECT_EQ(messages[3].message, w32::WM_SYSKEYUP);
	EXPECT_EQ(messages[4].message, w32::WM_KEYUP);
	// Shift keeps its side: the left key arrives as VK_LSHIFT, not as a general shift code.
	EXPECT_EQ(messages[4].wParam, w32::WPARAM(w32::VK_LSHIFT));
}

TEST_F(Win32Test, MouseAndWindowEventsBecomeMessages)
{
	const uint32_t uiId = SDL_GetWindowID(w32::GetSdlWindow(m_hWnd));
	SDL_Event wheel{};
	wheel.type = SDL_MOUSEWHEEL;
	wheel.wheel.windowID = uiId;
	wheel.wheel.y = -2;
	SDL_Event button{};
	button.type = SDL_MOUSEBUTTONDOWN;
	button.button.windowID = uiId;
	button.button.button = SDL_BUTTON_X2;
	SDL_Event close{};
	close.type = SDL_WINDOWEVENT;
	close.window.windowID = uiId;
	close.window.event = SDL_WINDOWEVENT_CLOSE;
	SDL_Event quit{};
	quit.type = SDL_QUIT;

	const auto messages = Pump({wheel, button, close, quit});
	ASSERT_EQ(messages.size(), 4u);
	EXPECT_EQ(messages[0].message, w32::WM_MOUSEWHEEL);
	// One wheel step is WHEEL_DELTA, 120, so -2 steps arrive as -240 and the sign has to survive
	// being packed into wParam.
	EXPECT_EQ(w32::GET_WHEEL_DELTA_WPARAM(messages[0].wParam), -2 * w32::WHEEL_DELTA);
	EXPECT_EQ(messages[1].message, w32::WM_XBUTTONDOWN);
	// Both extra buttons share one message; the high word of wParam tells which was pressed.
	EXPECT_EQ(w32::HIWORD(messages[1].wParam), w32::XBUTTON2);
	EXPECT_EQ(messages[2].message, w32::WM_CLOSE);
	// Thread messages reach the one window.
	EXPECT_EQ(messages[3].message, w32::WM_QUIT);
	// The quit event names no window, yet its message is delivered to the test window.
	EXPECT_EQ(messages[3].hwnd, m_hWnd);
}

TEST_F(Win32Test, MonitorsRawInputAndClipboard)
{
	w32::MONITORINFO info;
	ASSERT_TRUE(w32::GetMonitorInfo(w32::MonitorFromWindow(m_hWnd, w32::MONITOR_DEFAULTTONEAREST), &info));
	EXPECT_GT(info.rcMonitor.right - info.rcMonitor.left, 0);
	EXPECT_EQ(w32::GetSystemMetrics(w32::SM_CXSCREEN), info.rcMonitor.right - info.rcMonitor.left);
	EXPECT_FALSE(w32::GetMonitorInfo(0, &info));

	const w32::RAWINPUTDEVICE mouse{0x01, 0x02, 0, m_hWnd};
	EXPECT_TRUE(w32::RegisterRawInputDevices(&mouse, 1, sizeof(mouse)));
	// A structure size other than the real one is refused, and the list keeps its single entry.
	EXPECT_FALSE(w32::RegisterRawInputDevices(&mouse, 1, 3));
	ASSERT_EQ(w32::GetRegisteredRawInputDevices().size(), 1u);
	EXPECT_EQ(w32::GetRegisteredRawInputDevices()[0].usUsage, 0x02);

	// The offscreen driver may have no clipboard; when it takes text, it gives it back.
	if (w32::SetClipboardText("voxel"))
	{
		EXPECT_EQ(w32::GetClipboardText(), "voxel");
	}
}

TEST(DebugOutput, GoesToStderrAndTheBreakAborts)
{
	testing::internal::CaptureStderr();
	w32::OutputDebugStringA("Failure with HRESULT:  test\n");
	// A null string writes nothing, so the captured text is just the first call's.
	w32::OutputDebugStringA(nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failure with HRESULT:  test\n");
	// The break ends the process, so gtest runs it in a child and checks that the child dies.
	EXPECT_DEATH(w32::DebugBreak(), "");
}
