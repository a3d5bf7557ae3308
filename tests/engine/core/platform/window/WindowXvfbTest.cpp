// One real window on an X server: a private Xvfb when one is installed, else the current display.
#include "WindowTestFixture.h"

#include <poll.h>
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

	// Xvfb picks a free display itself and reports its number through a pipe, so parallel tests never share one.
	bool StartXvfb()
	{
		const char* pXvfb = "/usr/bin/Xvfb";
		if (!FileExists(pXvfb))
			return false;
		int pipeFds[2];
		if (pipe(pipeFds) != 0)
			return false;
		const std::string sFd = std::to_string(pipeFds[1]);
		char* argv[] = {const_cast<char*>(pXvfb), const_cast<char*>("-displayfd"), const_cast<char*>(sFd.c_str()),
			const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("1600x900x24"),
			const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
		pid_t iPid = 0;
		const bool bSpawned = posix_spawn(&iPid, pXvfb, nullptr, nullptr, argv, environ) == 0;
		close(pipeFds[1]);
		std::string sDisplay;
		if (bSpawned)
		{
			pollfd readable{pipeFds[0], POLLIN, 0};
			char buffer[32];
			while (sDisplay.find('\n') == std::string::npos && poll(&readable, 1, 10000) > 0)
			{
				const ssize_t iRead = read(pipeFds[0], buffer, sizeof(buffer));
				if (iRead <= 0)
					break;
				sDisplay.append(buffer, size_t(iRead));
			}
		}
		close(pipeFds[0]);
		if (!bSpawned)
			return false;
		if (sDisplay.empty() || sDisplay.find('\n') == std::string::npos)
		{
			kill(iPid, SIGTERM);
			waitpid(iPid, nullptr, 0);
			return false;
		}
		sDisplay.resize(sDisplay.find('\n'));
		m_iXvfbPid = iPid;
		setenv("DISPLAY", (":" + sDisplay).c_str(), 1);
		return true;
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

TEST_F(XvfbWindowTest, FullscreenRoundTripKeepsTheClientArea)
{
	OpenWindow();
	m_pWindow->Poll();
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
