// One real window on an X server: a private Xvfb when one is installed, else the current display.
#include "WindowTestFixture.h"

#include "core/PrivateXvfb.h"

#include <chrono>
#include <string>
#include <thread>

// SDL's X11 driver starts the system's D-Bus client, which keeps one buffer until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

// Repeats the base fixture's work on the x11 driver, and skips instead of failing when no X server
// can be used.
class XvfbWindowTest : public WindowTest
{
protected:
	void SetUp() override
	{
		// DISPLAY matters only when the private server does not start.
		if (!m_Xvfb.Start() && std::getenv("DISPLAY") == nullptr)
			GTEST_SKIP() << "neither Xvfb nor a display is available";
		setenv("SDL_VIDEODRIVER", "x11", 1);
		// A trial start: the base SetUp would answer an x11 failure by falling back to the dummy
		// driver, and the tests would then run without an X server.
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
			GTEST_SKIP() << "no X11 video: " << SDL_GetError();
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		WindowTest::SetUp();
	}

	void TearDown() override
	{
		WindowTest::TearDown();
		// The server must outlive the window and SDL's video connection, so it stops last.
		m_Xvfb.Stop();
	}

	tes::test::PrivateXvfb m_Xvfb;
};

TEST_F(XvfbWindowTest, RealWindowOpensPumpsAndCloses)
{
	OpenWindow();
	for (int i = 0; i < 10; ++i)
	{
		m_pWindow->Poll();
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	EXPECT_EQ(m_pWindow->GetClientSize(), glm::ivec2(1280, 720));
	EXPECT_STREQ(SDL_GetWindowTitle(w32::GetSdlWindow(m_pWindow->m_hWnd)), "Glimmerdax");
	EXPECT_FALSE(m_pApplication->IsQuitRequested());

	PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
	m_pWindow->Poll();
	EXPECT_TRUE(m_pApplication->IsQuitRequested());
}

TEST_F(XvfbWindowTest, FullscreenRoundTripKeepsTheClientArea)
{
	OpenWindow();
	m_pWindow->Poll();
	// The second round shows that the windowed size is still restored after an earlier full-screen
	// trip.
	for (int iRound = 0; iRound < 2; ++iRound)
	{
		GetSettings().SetFullscreen(true);
		m_pWindow->Poll();
		EXPECT_EQ(m_pWindow->GetClientSize(), MonitorSize());
		GetSettings().SetFullscreen(false);
		m_pWindow->Poll();
		EXPECT_EQ(m_pWindow->GetClientSize(), glm::ivec2(1280, 720)) << "round " << iRound;
		EXPECT_EQ(m_pWindow->m_ClientSize, glm::ivec2(1280, 720));
	}
}
