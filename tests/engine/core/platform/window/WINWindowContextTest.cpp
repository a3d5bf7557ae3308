/*
 * Drives a real window through SDL events and Win32-style messages and checks what reaches the
 * window, the settings, the application and the render context. Tests set up the settings first,
 * then call OpenWindow, because the title and the fullscreen flag are read when the window opens.
 * Pushed SDL events take effect when Poll runs, while SendMessage reaches the window procedure at
 * once. The resize tests compare the render context's call counter with its value after opening.
 * Two sizes run through the tests: GetClientSize gives the current one, and m_ClientSize keeps the
 * windowed one through full screen.
 */
#include "WindowTestFixture.h"

TEST_F(WindowTest, OpensWithTheConfiguredClientAreaAndTitle)
{
	// Has to come before OpenWindow, which creates the window with this title.
	GetSettings().m_sTitle = "Tessaryn Test Window";
	OpenWindow();

	EXPECT_EQ(m_pWindow->GetClientSize(), glm::ivec2(1280, 720));
	EXPECT_EQ(m_pWindow->m_ClientSize, glm::ivec2(1280, 720));
	EXPECT_STREQ(w32::GetWindowTitle(m_pWindow->m_hWnd), "Tessaryn Test Window");
	EXPECT_STREQ(SDL_GetWindowTitle(w32::GetSdlWindow(m_pWindow->m_hWnd)), "Tessaryn Test Window");
	EXPECT_EQ(uint32_t(w32::GetWindowLongPtr(m_pWindow->m_hWnd, w32::GWL_STYLE)), w32::WS_OVERLAPPEDWINDOW);
	// The window's user data holds the application pointer, so code that has only the window
	// handle can find the application.
	EXPECT_EQ(w32::GetWindowLongPtr(m_pWindow->m_hWnd, w32::GWLP_USERDATA),
		reinterpret_cast<intptr_t>(m_pApplication.get()));
	// GetNativeHandle returns a pointer to the stored handle, not the handle itself, so callers
	// must dereference it.
	EXPECT_EQ(*static_cast<w32::HWND*>(m_pWindow->GetNativeHandle()), m_pWindow->m_hWnd);

	// The outer rectangle is the client area plus the frame.
	w32::RECT windowRect;
	w32::GetWindowRect(m_pWindow->m_hWnd, &windowRect);
	EXPECT_EQ(windowRect.right - windowRect.left, 1280 + w32::FRAME_LEFT + w32::FRAME_RIGHT);
	EXPECT_EQ(windowRect.bottom - windowRect.top, 720 + w32::FRAME_TOP + w32::FRAME_BOTTOM);
	// The stored position is the top-left corner of the outer rectangle, frame included, not of
	// the client area.
	EXPECT_EQ(m_pWindow->m_Position, glm::ivec2(windowRect.left, windowRect.top));
}

TEST_F(WindowTest, DefaultTitleIsTheGameName)
{
	OpenWindow();
	EXPECT_STREQ(w32::GetWindowTitle(m_pWindow->m_hWnd), "Glimmerdax");
}

// Closing only raises a flag. The window must outlive the event so that the application can shut
// down in its own order.
TEST_F(WindowTest, CloseAndQuitSetTheQuitFlagAndKeepTheWindow)
{
	OpenWindow();
	EXPECT_FALSE(m_pApplication->IsQuitRequested());
	PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
	m_pWindow->Poll();
	EXPECT_TRUE(m_pApplication->IsQuitRequested());
	EXPECT_NE(w32::GetSdlWindow(m_pWindow->m_hWnd), nullptr);
}

// SDL_QUIT carries no window, so it is pushed directly and must be handled apart from window
// events.
TEST_F(WindowTest, SdlQuitSetsTheQuitFlag)
{
	OpenWindow();
	SDL_Event event{};
	event.type = SDL_QUIT;
	SDL_PushEvent(&event);
	m_pWindow->Poll();
	EXPECT_TRUE(m_pApplication->IsQuitRequested());
}

TEST_F(WindowTest, AltEnterTogglesFullscreenOncePerPress)
{
	OpenWindow();
	int iBroadcasts = 0;
	// Counts broadcasts as well as checking the flag: two toggles in a row would leave the flag
	// unchanged but raise the count by 2.
	GetSettings().m_OnFullscreenChanged.Subscribe(&iBroadcasts, [&iBroadcasts](bool) { ++iBroadcasts; });

	// Enter without Alt does nothing.
	PushKey(SDL_SCANCODE_RETURN, true, KMOD_NONE);
	PushKey(SDL_SCANCODE_RETURN, false, KMOD_NONE);
	m_pWindow->Poll();
	EXPECT_FALSE(GetSettings().m_bFullscreen);
	EXPECT_EQ(iBroadcasts, 0);

	// A held Alt+Enter repeats, but toggles only on the first press.
	PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
	PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
	// The last argument marks a key repeat. Three key-down events arrive, but only the first is a
	// new press, so one toggle is expected.
	PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT, true);
	PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT, true);
	m_pWindow->Poll();
	EXPECT_TRUE(GetSettings().m_bFullscreen);
	EXPECT_EQ(iBroadcasts, 1);

	// Alt stays down and only Enter is released and pressed again; that is enough for a second
	// toggle.
	PushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
	PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
	m_pWindow->Poll();
	EXPECT_FALSE(GetSettings().m_bFullscreen);
	EXPECT_EQ(iBroadcasts, 2);
}

// Enters and leaves full screen three times from a known position, so an error that adds up, such
// as counting the frame twice, would show in a later round.
TEST_F(WindowTest, FullscreenCoversTheMonitorAndLeavingRestoresTheClientArea)
{
	OpenWindow();
	// SWP_NOSIZE makes the two zero sizes ignored, so only the position changes.
	w32::SetWindowPos(m_pWindow->m_hWnd, nullptr, 100, 120, 0, 0, w32::SWP_NOSIZE | w32::SWP_NOZORDER);
	// Stores the new position in the window object; leaving full screen must return to it.
	m_pWindow->UpdatePosition();
	ASSERT_EQ(m_pWindow->m_Position, glm::ivec2(100, 120));

	for (int iRound = 0; iRound < 3; ++iRound)
	{
		GetSettings().SetFullscreen(true);
		m_pWindow->Poll();
		// A style of 0 means no frame or caption, so the client area can fill the monitor.
		EXPECT_EQ(w32::GetWindowLongPtr(m_pWindow->m_hWnd, w32::GWL_STYLE), 0);
		EXPECT_TRUE(w32::IsTopMost(m_pWindow->m_hWnd));
		// The client size is the true one in full screen; the windowed one is kept for later.
		EXPECT_EQ(m_pWindow->GetClientSize(), MonitorSize());
		EXPECT_EQ(m_pRenderContext->m_uiWidth, unsigned(MonitorSize().x));
		EXPECT_EQ(m_pWindow->m_ClientSize, glm::ivec2(1280, 720));

		GetSettings().SetFullscreen(false);
		m_pWindow->Poll();
		EXPECT_EQ(uint32_t(w32::GetWindowLongPtr(m_pWindow->m_hWnd, w32::GWL_STYLE)), w32::WS_OVERLAPPEDWINDOW);
		EXPECT_FALSE(w32::IsTopMost(m_pWindow->m_hWnd));
		EXPECT_EQ(m_pWindow->GetClientSize(), glm::ivec2(1280, 720)) << "round " << iRound;
		EXPECT_EQ(m_pWindow->m_ClientSize, glm::ivec2(1280, 720));
		EXPECT_EQ(m_pRenderContext->m_uiWidth, 1280u);
		EXPECT_EQ(m_pRenderContext->m_uiHeight, 720u);
		w32::RECT windowRect;
		w32::GetWindowRect(m_pWindow->m_hWnd, &windowRect);
		// Back at the outer corner stored before the first round, not at the monitor's origin.
		EXPECT_EQ(glm::ivec2(windowRect.left, windowRect.top), glm::ivec2(100, 120));
	}
}

// The window never had its windowed size on screen, so leaving full screen depends on the
// configured 1280 x 720 kept in m_ClientSize.
TEST_F(WindowTest, StartingFullscreenLeavesToTheConfiguredClientArea)
{
	// The flag is assigned directly because no window exists yet; the later switch goes through
	// SetFullscreen.
	GetSettings().m_bFullscreen = true;
	OpenWindow();
	EXPECT_EQ(w32::GetWindowLongPtr(m_pWindow->m_hWnd, w32::GWL_STYLE), 0);
	EXPECT_EQ(m_pWindow->GetClientSize(), MonitorSize());
	EXPECT_EQ(m_pWindow->m_ClientSize, glm::ivec2(1280, 720));

	GetSettings().SetFullscreen(false);
	m_pWindow->Poll();
	EXPECT_EQ(m_pWindow->GetClientSize(), glm::ivec2(1280, 720));
}

TEST_F(WindowTest, RestoreAfterMinimizeDoesNotResize)
{
	OpenWindow();
	// Opening the window may already have resized the context, so the test compares with this
	// count instead of 0.
	const int iCalls = m_pRenderContext->m_iResizeCalls;
	// Both events are handled in one Poll. The client size is the same after restoring, so
	// recreating the render targets would be wasted work.
	PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
	PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
	m_pWindow->Poll();
	EXPECT_EQ(m_pRenderContext->m_iResizeCalls, iCalls);

	// A size change that carries new dimensions must lead to exactly one resize with those values.
	PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
	m_pWindow->Poll();
	EXPECT_EQ(m_pRenderContext->m_iResizeCalls, iCalls + 1);
	EXPECT_EQ(m_pRenderContext->m_uiWidth, 800u);
	EXPECT_EQ(m_pRenderContext->m_uiHeight, 600u);
}

TEST_F(WindowTest, NoResizeWhileDraggingAndOneWhenTheDragEnds)
{
	OpenWindow();
	const int iCalls = m_pRenderContext->m_iResizeCalls;
	w32::HWND hWnd = m_pWindow->m_hWnd;
	// Between the enter and exit messages the size may change many times. The two WM_SIZE messages
	// here cause no resize, and the exit message causes a single one.
	w32::SendMessage(hWnd, w32::WM_ENTERSIZEMOVE, 0, 0);
	w32::SendMessage(hWnd, w32::WM_SIZE, w32::SIZE_RESTORED, w32::MAKELPARAM(900, 500));
	w32::SendMessage(hWnd, w32::WM_SIZE, w32::SIZE_RESTORED, w32::MAKELPARAM(1000, 600));
	EXPECT_EQ(m_pRenderContext->m_iResizeCalls, iCalls);
	w32::SendMessage(hWnd, w32::WM_EXITSIZEMOVE, 0, 0);
	EXPECT_EQ(m_pRenderContext->m_iResizeCalls, iCalls + 1);
}

// The first move stores (50, 60). The second puts the left edge at 0, and then neither coordinate
// is taken over, so y stays 60 although the window is at 80.
TEST_F(WindowTest, PositionAtAScreenEdgeKeepsTheStoredPosition)
{
	OpenWindow();
	w32::HWND hWnd = m_pWindow->m_hWnd;
	w32::SetWindowPos(hWnd, nullptr, 50, 60, 0, 0, w32::SWP_NOSIZE | w32::SWP_NOZORDER);
	m_pWindow->UpdatePosition();
	w32::SetWindowPos(hWnd, nullptr, 0, 80, 0, 0, w32::SWP_NOSIZE | w32::SWP_NOZORDER);
	m_pWindow->UpdatePosition();
	EXPECT_EQ(m_pWindow->m_Position, glm::ivec2(50, 60));
}

TEST_F(WindowTest, SmallestWindowIsLimited)
{
	OpenWindow();
	w32::MINMAXINFO info;
	// The message passes a pointer in its LPARAM, and the window procedure writes the minimum size
	// into info.
	w32::SendMessage(m_pWindow->m_hWnd, w32::WM_GETMINMAXINFO, 0, w32::LPARAM(reinterpret_cast<intptr_t>(&info)));
	EXPECT_EQ(info.ptMinTrackSize.x, 320);
	EXPECT_EQ(info.ptMinTrackSize.y, 200);
	// 0x10000 has 1 in its high word, which is MNC_CLOSE. It tells Windows to close the menu, so
	// Alt with a key that matches no menu entry makes no beep.
	EXPECT_EQ(w32::SendMessage(m_pWindow->m_hWnd, w32::WM_MENUCHAR, 0, 0), 0x10000);
}
