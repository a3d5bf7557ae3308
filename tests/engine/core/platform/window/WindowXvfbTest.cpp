// One real window on an X server: a private Xvfb when one is installed, else the current display.
#include "WindowTestFixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

extern char** environ;

// SDL's X11 driver starts the system's D-Bus client, which keeps one buffer until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace
{
bool FileExists(const std::string& sPath)
{
	struct stat info;
	return stat(sPath.c_str(), &info) == 0;
}
} // namespace

class XvfbWindowTest : public WindowTest
{
protected:
	void SetUp() override
	{
		if (!StartXvfb() && std::getenv("DISPLAY") == nullptr)
			GTEST_SKIP() << "neither Xvfb nor a display is available";
		setenv("SDL_VIDEODRIVER", "x11", 1);
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
			GTEST_SKIP() << "no X11 video: " << SDL_GetError();
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		WindowTest::SetUp();
	}

	void TearDown() override
	{
		WindowTest::TearDown();
		if (m_iXvfbPid > 0)
		{
			kill(m_iXvfbPid, SIGTERM);
			waitpid(m_iXvfbPid, nullptr, 0);
		}
	}

	bool StartXvfb()
	{
		const char* pXvfb = "/usr/bin/Xvfb";
		if (!FileExists(pXvfb))
			return false;
		for (int iDisplay = 91; iDisplay < 160; ++iDisplay)
		{
			const std::string sNumber = std::to_string(iDisplay);
			if (FileExists("/tmp/.X" + sNumber + "-lock") || FileExists("/tmp/.X11-unix/X" + sNumber))
				continue;
			const std::string sDisplay = ":" + sNumber;
			char* argv[] = {const_cast<char*>(pXvfb), const_cast<char*>(sDisplay.c_str()),
				const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("1600x900x24"),
				const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
			pid_t iPid = 0;
			if (posix_spawn(&iPid, pXvfb, nullptr, nullptr, argv, environ) != 0)
				return false;
			for (int iWait = 0; iWait < 100; ++iWait)
			{
				if (FileExists("/tmp/.X11-unix/X" + sNumber))
				{
					m_iXvfbPid = iPid;
					setenv("DISPLAY", sDisplay.c_str(), 1);
					return true;
				}
				if (waitpid(iPid, nullptr, WNOHANG) == iPid)
					break; // lost the race for this display number
				std::this_thread::sleep_for(std::chrono::milliseconds(50));
			}
			if (m_iXvfbPid <= 0 && waitpid(iPid, nullptr, WNOHANG) == 0)
			{
				kill(iPid, SIGTERM);
				waitpid(iPid, nullptr, 0);
			}
		}
		return false;
	}

	pid_t m_iXvfbPid = -1;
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
