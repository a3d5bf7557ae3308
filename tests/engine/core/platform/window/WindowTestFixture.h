/*
 * Builds the pieces a window test needs and takes them down again. SetUp starts SDL video and
 * creates the application; a test then calls OpenWindow, which links a recording render context
 * and the window context into the platform before it creates the window. The push helpers queue
 * SDL events addressed to that window, and a later Poll picks them up. A full-screen change
 * travels from the settings through the recording context, which asks the window context for its
 * client size and passes it to Resize.
 */
#pragma once
// A window context on SDL's offscreen (or dummy) video driver, with a render context that reacts to the
// full-screen switch and to resizes the way the real one does.
#include "core/Application.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/window/windows/WINWindowContext.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

class RecordingRenderContext : public RenderContext
{
public:
	explicit RecordingRenderContext(Platform& platform) : m_Platform(platform)
	{
		m_Platform.m_pApplication->GetSettings().m_OnFullscreenChanged.Subscribe(
			this, [this](bool bFullscreen) { OnFullscreenChanged(bFullscreen); });
	}

	bool Resize(unsigned uiWidth, unsigned uiHeight) override
	{
		++m_iResizeCalls;
		// A repeated size is counted but not broadcast. The stored size starts at 1 by 1, so the
		// first real size counts as a change.
		if (uiWidth == m_uiWidth && uiHeight == m_uiHeight)
			return false;
		// Cast before subtracting, because an unsigned difference would wrap when the window
		// shrinks: 1280 to 800 must give -480.
		const glm::ivec2 delta(int(uiWidth) - int(m_uiWidth), int(uiHeight) - int(m_uiHeight));
		m_uiWidth = uiWidth;
		m_uiHeight = uiHeight;
		m_OnResize.Broadcast(uiWidth, uiHeight, delta);
		return true;
	}

	void OnFullscreenChanged(bool bFullscreen)
	{
		// Subscribers hear of the switch before the client size is read, so a size they change in
		// response is the one given to Resize.
		m_OnFullscreenChanged.Broadcast(bFullscreen);
		const glm::ivec2 size = m_Platform.m_pWindowContext->GetClientSize();
		Resize(unsigned(size.x), unsigned(size.y));
	}

	Platform& m_Platform;
	int m_iResizeCalls = 0;
	unsigned m_uiWidth = 1;
	unsigned m_uiHeight = 1;
};

class WindowTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (std::getenv("SDL_VIDEODRIVER") == nullptr)
			setenv("SDL_VIDEODRIVER", "offscreen", 1);
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		{
			setenv("SDL_VIDEODRIVER", "dummy", 1);
			// A fatal failure here makes gtest skip the test body but still run TearDown, which is
			// why m_pWindow is tested for null there.
			ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
		}
		m_pApplication = std::make_unique<Application>();
	}

	void TearDown() override
	{
		if (m_pWindow)
			w32::DestroyWindow(m_pWindow->m_hWnd);
		// Drop what the destroyed window left queued (its quit message) for the next test.
		w32::MSG msg;
		while (w32::PeekMessage(&msg, nullptr, 0, 0, w32::PM_REMOVE))
		{
		}
		// Reverse order of creation; the render context subscribed to settings that the
		// application holds.
		m_pWindow.reset();
		m_pRenderContext.reset();
		m_pApplication.reset();
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
	}

	// Creates and initializes the window with the current settings.
	void OpenWindow()
	{
		Platform& platform = m_pApplication->GetPlatform();
		m_pRenderContext = std::make_unique<RecordingRenderContext>(platform);
		platform.m_pRenderContext = m_pRenderContext.get();
		m_pWindow = std::make_unique<WINWindowContext>(&platform, WINWindowContext::DEFAULT_CLASS_NAME);
		// The platform gets raw pointers while the fixture keeps ownership. OnFullscreenChanged
		// dereferences this one.
		platform.m_pWindowContext = m_pWindow.get();
		ASSERT_TRUE(m_pWindow->CreateAppWindow());
		m_pWindow->Initialize();
		m_pWindow->Poll();
	}

	Settings& GetSettings() { return m_pApplication->GetSettings(); }
	uint32_t WindowId() const { return SDL_GetWindowID(w32::GetSdlWindow(m_pWindow->m_hWnd)); }

	void PushWindowEvent(SDL_WindowEventID eEvent, int iData1 = 0, int iData2 = 0)
	{
		SDL_Event event{};
		event.type = SDL_WINDOWEVENT;
		event.window.windowID = WindowId();
		event.window.event = uint8_t(eEvent);
		event.window.data1 = iData1;
		event.window.data2 = iData2;
		SDL_PushEvent(&event);
	}

	void PushKey(SDL_Scancode eScancode, bool bDown, uint16_t uiMod, bool bRepeat = false)
	{
		SDL_Event event{};
		event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
		event.key.windowID = WindowId();
		event.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
		event.key.repeat = bRepeat ? 1 : 0;
		event.key.keysym.scancode = eScancode;
		event.key.keysym.mod = uiMod;
		SDL_PushEvent(&event);
	}

	glm::ivec2 MonitorSize() const
	{
		w32::MONITORINFO info;
		w32::GetMonitorInfo(w32::MonitorFromWindow(m_pWindow->m_hWnd, w32::MONITOR_DEFAULTTONEAREST), &info);
		return glm::ivec2(info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top);
	}

	std::unique_ptr<Application> m_pApplication;
	std::unique_ptr<RecordingRenderContext> m_pRenderContext;
	std::unique_ptr<WINWindowContext> m_pWindow;
};
