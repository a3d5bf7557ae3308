#pragma once
// PrivateXvfb: an X server of the test's own. Xvfb picks a free display number itself and reports it through a
// pipe, so parallel tests never share a display and no test depends on the caller's DISPLAY.
//
// Contract:
// - Start() spawns /usr/bin/Xvfb and, once it answers, points DISPLAY at it (unless bSetDisplay is false, for a
//   test that hands the display to a child process); false when Xvfb is not installed or did not come up within ten
//   seconds (nothing is left running then). GetDisplay() is its name (":N"), empty before a start.
// - The destructor (or Stop) ends the server; DISPLAY keeps its value, which the next Start replaces.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace tes::test
{
class PrivateXvfb
{
public:
	PrivateXvfb() = default;
	PrivateXvfb(const PrivateXvfb&) = delete;
	PrivateXvfb& operator=(const PrivateXvfb&) = delete;
	~PrivateXvfb() { Stop(); }

	bool Start(bool bSetDisplay = true)
	{
		const char* pXvfb = "/usr/bin/Xvfb";
		struct stat info;
		if (stat(pXvfb, &info) != 0)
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
		const std::string sDisplay = bSpawned ? ReadDisplayNumber(pipeFds[0]) : std::string();
		close(pipeFds[0]);
		if (!bSpawned)
			return false;
		if (sDisplay.empty())
		{
			kill(iPid, SIGTERM);
			waitpid(iPid, nullptr, 0);
			return false;
		}
		m_iPid = iPid;
		m_sDisplay = ":" + sDisplay;
		if (bSetDisplay)
			setenv("DISPLAY", m_sDisplay.c_str(), 1);
		return true;
	}

	const std::string& GetDisplay() const { return m_sDisplay; }

	void Stop()
	{
		if (m_iPid <= 0)
			return;
		kill(m_iPid, SIGTERM);
		waitpid(m_iPid, nullptr, 0);
		m_iPid = -1;
	}

private:
	// The display number Xvfb writes once it accepts clients, without the newline; empty on a time-out.
	static std::string ReadDisplayNumber(int iFd)
	{
		std::string sDisplay;
		pollfd readable{iFd, POLLIN, 0};
		char buffer[32];
		while (sDisplay.find('\n') == std::string::npos && poll(&readable, 1, 10000) > 0)
		{
			const ssize_t iRead = read(iFd, buffer, sizeof(buffer));
			if (iRead <= 0)
				break;
			sDisplay.append(buffer, size_t(iRead));
		}
		const size_t uiEnd = sDisplay.find('\n');
		return uiEnd == std::string::npos ? std::string() : sDisplay.substr(0, uiEnd);
	}

	pid_t m_iPid = -1;
	std::string m_sDisplay;
};
} // namespace tes::test
