// The built game as a process: started headless in a scratch working directory, stopped through
// TES_QUIT_AFTER_FRAMES or SIGTERM, and stopped by its own start-up when "Settings.tss" asks for an unsupported
// kind. Runs that need a real window (shaders, a display that goes away) use a private Xvfb and are skipped
// without one. Tests run as root, so permission bits cannot make a file unreadable: a directory stands in.
#include "core/PrivateXvfb.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
struct RunResult
{
	int iExitCode = -1;  // -1 when the process did not exit by itself (a signal, a core dump)
	std::string sOutput; // standard output, then standard error
	std::string sStderr;
};

struct RunOptions
{
	int iFrames = 0;                 // TES_QUIT_AFTER_FRAMES; 0: run until stopped
	int iTermAfterSeconds = 0;       // SIGTERM after this long; 0: never
	std::string sDisplay;            // an X display for a real window; empty: headless
	std::function<void()> duringRun; // called on another thread while the game runs
};

std::string ReadFile(const fs::path& path)
{
	std::ifstream stream(path, std::ios::binary);
	std::stringstream text;
	text << stream.rdbuf();
	return text.str();
}

class GameProcess : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::string sTemplate = (fs::temp_directory_path() / "glimmerdax-XXXXXX").string();
		ASSERT_NE(mkdtemp(sTemplate.data()), nullptr);
		m_Directory = sTemplate;
	}
	void TearDown() override
	{
		std::error_code error;
		fs::remove_all(m_Directory, error);
	}

	void CopyStartWorld()
	{
		const fs::path world = "Content/Worlds/Menus/SplashScreen.wld";
		fs::create_directories((m_Directory / world).parent_path());
		fs::copy_file(fs::path(TES_PROJECT_DIR) / world, m_Directory / world);
	}

	void WriteFile(const std::string& sName, const std::string& sText)
	{
		std::ofstream(m_Directory / sName) << sText;
	}

	// Runs the game in the scratch directory, headless, for at most iFrames frames (and 60 seconds).
	RunResult Run(int iFrames) { return Run(RunOptions{iFrames}); }

	RunResult Run(const RunOptions& options)
	{
		const fs::path stderrPath = m_Directory.string() + ".stderr";
		// A real window brings the system's D-Bus client and the Vulkan driver, which keep a few buffers until
		// exit: leak checks of sanitizer builds look at headless runs only.
		std::string sEnvironment = options.sDisplay.empty()
									   ? "SDL_VIDEODRIVER=offscreen"
									   : "SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 DISPLAY=" + options.sDisplay;
		if (options.iFrames > 0)
			sEnvironment += " TES_QUIT_AFTER_FRAMES=" + std::to_string(options.iFrames);
		std::string sTimeout = "timeout -s KILL 60 ";
		if (options.iTermAfterSeconds > 0)
			sTimeout += "timeout --preserve-status -s TERM " + std::to_string(options.iTermAfterSeconds) + " ";
		// exec: the game's own exit status (or its death by a signal) is what pclose reports.
		const std::string sCommand = "cd '" + m_Directory.string() + "' && " + sEnvironment +
									 " ALSOFT_DRIVERS=null exec " + sTimeout + "'" TES_GAME_BINARY "' 2>'" +
									 stderrPath.string() + "'";
		RunResult result;
		FILE* pPipe = popen(sCommand.c_str(), "r");
		if (pPipe == nullptr)
			return result;
		std::thread during;
		if (options.duringRun)
			during = std::thread(options.duringRun);
		std::array<char, 512> buffer;
		while (size_t uiRead = std::fread(buffer.data(), 1, buffer.size(), pPipe))
			result.sOutput.append(buffer.data(), uiRead);
		const int iStatus = pclose(pPipe);
		if (during.joinable())
			during.join();
		result.iExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
		result.sStderr = ReadFile(stderrPath);
		result.sOutput += result.sStderr;
		std::error_code error;
		fs::remove(stderrPath, error);
		return result;
	}

	std::string Log() const { return ReadFile(m_Directory / "Glimmerdax.log"); }

	// A copy of the project's shaders in the scratch directory.
	void CopyShaders()
	{
		const fs::path shaders = "Engine/Assets/Shaders";
		fs::create_directories(m_Directory / shaders);
		fs::copy(fs::path(TES_PROJECT_DIR) / shaders, m_Directory / shaders, fs::copy_options::recursive);
	}

	fs::path m_Directory;
};
} // namespace

TEST_F(GameProcess, StartsHeadlessRunsFramesAndQuitsCleanly)
{
	CopyStartWorld();
	const RunResult result = Run(5);
	EXPECT_EQ(result.iExitCode, 0) << result.sOutput;
	// The file system is the first service up and the last one down: the run went all the way through.
	EXPECT_NE(result.sOutput.find("Windows file system Initialized"), std::string::npos) << result.sOutput;
	EXPECT_NE(result.sOutput.find("Windows file system Deinitialized"), std::string::npos) << result.sOutput;
}

TEST_F(GameProcess, StartsWithoutItsFirstWorld)
{
	const RunResult result = Run(3);
	EXPECT_EQ(result.iExitCode, 0) << result.sOutput;
}

TEST_F(GameProcess, MissingSettingsAreWrittenAndUnsupportedKindsStopStartUp)
{
	// The settings file is only read once the engine reads class files; a first run shows whether it does.
	Run(1);
	if (!fs::exists(m_Directory / "Settings.tss"))
		GTEST_SKIP() << "this build does not read or write Settings.tss yet";
	// Missing settings files are written with their defaults at start.
	EXPECT_TRUE(fs::exists(m_Directory / "ProjectSettings.tsps"));
	EXPECT_TRUE(fs::exists(m_Directory / "PlayerPrefs.tsprefs"));

	struct Case
	{
		const char* pKey;
		const char* pValue;
		const char* pMessage;
	};
	const Case cases[] = {
		{"RenderApiType", "RA_VULKAN", "Unsupported RenderApiType 3 in Settings.tss; start-up stopped."},
		{"PlatformType", "PT_SWITCH", "Unsupported PlatformType 1 in Settings.tss; start-up stopped."},
		{"AudioApiType", "AA_OPENAL", "Unsupported AudioApiType 1 in Settings.tss; start-up stopped."},
	};
	for (const Case& c : cases)
	{
		WriteFile("Settings.tss", std::string("{\"Type\": \"Settings\", \"Data\": {\"") + c.pKey + "\": \"" +
			c.pValue + "\"}}");
		const RunResult result = Run(1000000);
		EXPECT_EQ(result.iExitCode, 1) << c.pKey << "\n" << result.sOutput;
		EXPECT_NE(result.sOutput.find(c.pMessage), std::string::npos) << result.sOutput;
	}
}

// A normal run from a folder with the game's content reports nothing: an absent optional ".cfg" beside a model
// is not a failure.
TEST_F(GameProcess, ANormalRunReportsNoFailure)
{
	fs::copy(fs::path(TES_PROJECT_DIR) / "Content", m_Directory / "Content", fs::copy_options::recursive);
	const RunResult result = Run(5);
	EXPECT_EQ(result.iExitCode, 0) << result.sOutput;
	EXPECT_EQ(result.sOutput.find("Failed to open file"), std::string::npos) << result.sOutput;
	EXPECT_EQ(result.sStderr.find("ERROR"), std::string::npos) << result.sStderr;
	EXPECT_TRUE(fs::exists(m_Directory / "Glimmerdax.log"));
}

// Files that exist but cannot be read are never written over; each is told on stderr and in the log file.
TEST_F(GameProcess, UnreadableSettingsFilesAreNeverWrittenOver)
{
	CopyStartWorld();
	const char* files[] = {"Settings.tss", "ProjectSettings.tsps", "PlayerPrefs.tsprefs"};
	for (const char* pFile : files)
		fs::create_directory(m_Directory / pFile);
	const RunResult result = Run(3);
	EXPECT_EQ(result.iExitCode, 0) << result.sOutput;
	const std::string sLog = Log();
	for (const char* pFile : files)
	{
		EXPECT_TRUE(fs::is_directory(m_Directory / pFile)) << pFile;
		const std::string sLine =
			std::string("ERROR JsonSerializer: Failed to read class file: ") + pFile + " (Is a directory)";
		EXPECT_NE(result.sStderr.find(sLine), std::string::npos) << result.sStderr;
		EXPECT_NE(sLog.find(sLine), std::string::npos) << sLog;
	}
}

// Every malformed settings file is kept under a name of its own, and the previous run's log is kept too.
TEST_F(GameProcess, EveryBadCopyIsKeptAndThePreviousLogToo)
{
	CopyStartWorld();
	WriteFile("Settings.tss", "{ first");
	EXPECT_EQ(Run(1).iExitCode, 0);
	WriteFile("Settings.tss", "{ second");
	const RunResult result = Run(1);
	EXPECT_EQ(result.iExitCode, 0) << result.sOutput;
	EXPECT_EQ(ReadFile(m_Directory / "Settings.tss.bad"), "{ first");
	EXPECT_EQ(ReadFile(m_Directory / "Settings.tss.2.bad"), "{ second");
	EXPECT_NE(result.sStderr.find("Kept the unreadable class file as: Settings.tss.2.bad"), std::string::npos)
		<< result.sStderr;
	EXPECT_NE(ReadFile(m_Directory / "Glimmerdax.log.1").find("Settings.tss.bad"), std::string::npos);
	EXPECT_NE(Log().find("Settings.tss.2.bad"), std::string::npos);
}

// A temporary file a killed run left behind is cleared at start.
TEST_F(GameProcess, LeftoverTemporaryFilesAreClearedAtStart)
{
	const pid_t iChild = fork();
	if (iChild == 0)
		_exit(0);
	waitpid(iChild, nullptr, 0);
	const std::string sLeftover = "PlayerPrefs.tsprefs.tmp." + std::to_string(iChild) + ".1";
	WriteFile(sLeftover, "half a save");
	EXPECT_EQ(Run(1).iExitCode, 0);
	EXPECT_FALSE(fs::exists(m_Directory / sLeftover));
}

// Absurd periods and sizes are clamped with a line each; with a frame limit of a day the loop still answers
// SIGTERM and ends through the normal shutdown.
TEST_F(GameProcess, AbsurdTimingsAreClampedAndSigtermStillEndsTheRun)
{
	CopyStartWorld();
	WriteFile("Settings.tss", R"({"Type": "Settings", "Data": {"FrameLimit": 86400, "FixedTimeStep": 0,
		"InitialWindowSize": [0, 0]}})");
	RunOptions options;
	options.iTermAfterSeconds = 2;
	const auto start = std::chrono::steady_clock::now();
	const RunResult result = Run(options);
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
	EXPECT_EQ(result.iExitCode, 0) << result.sOutput;
	EXPECT_NE(result.sOutput.find("Windows file system Deinitialized"), std::string::npos) << result.sOutput;
	const std::string sLog = Log();
	const char* lines[] = {
		"WARNING Platform: FrameLimit 86400 is outside 0 to 0.25 seconds; using 0.25",
		"WARNING Platform: FixedTimeStep 0 is outside 0.001 to 0.25 seconds; using 0.001",
		"WARNING Platform: InitialWindowSize 0 x 0 is not a window size; using 1280 x 720",
	};
	for (const char* pLine : lines)
	{
		EXPECT_NE(result.sStderr.find(pLine), std::string::npos) << result.sStderr;
		EXPECT_NE(sLog.find(pLine), std::string::npos) << sLog;
	}
}

// A world path naming a FIFO is refused at once instead of blocking the main thread in open.
TEST_F(GameProcess, AStartWorldThatIsAFifoDoesNotBlock)
{
	fs::create_directories(m_Directory / "Content/Worlds");
	ASSERT_EQ(mkfifo((m_Directory / "Content/Worlds/Pipe.wld").c_str(), 0644), 0);
	WriteFile("ProjectSettings.tsps",
		R"({"Type": "ProjectSettings", "Data": {"DefaultMap": "Content/Worlds/Pipe.wld", "ContentFolderPath": "Content"}})");
	const RunResult result = Run(3);
	EXPECT_EQ(result.iExitCode, 0) << result.sOutput;
	EXPECT_NE(result.sOutput.find("Failed to open file with error: Not a regular file: Content/Worlds/Pipe.wld"),
		std::string::npos)
		<< result.sOutput;
	EXPECT_NE(result.sStderr.find("Couldn't open world with path: Content/Worlds/Pipe.wld"), std::string::npos)
		<< result.sStderr;
}

class GameWindowProcess : public GameProcess
{
protected:
	void SetUp() override
	{
		GameProcess::SetUp();
		if (!m_XServer.Start(false))
			GTEST_SKIP() << "no Xvfb";
	}
	void TearDown() override
	{
		m_XServer.Stop();
		GameProcess::TearDown();
	}

	tes::test::PrivateXvfb m_XServer;
};

// Every shader that cannot be loaded or compiled stops start-up with one line naming it and why, exit code 1 and
// no core dump; so does a folder without the shaders (the binary started from another folder).
TEST_F(GameWindowProcess, ShaderFailuresStopStartUpWithOneClearLine)
{
	struct Case
	{
		const char* szName;
		std::function<void(const fs::path&)> damage;
		const char* szLine;
	};
	const Case cases[] = {
		{"another folder", [](const fs::path& shaders) { fs::remove_all(shaders); },
			"ERROR Platform: The shader folder Engine/Assets/Shaders/ is not in "},
		{"missing vertex shader", [](const fs::path& shaders) { fs::remove(shaders / "VoxelRenderer.vs.hlsl"); },
			"ERROR Platform: Failed to load shader Engine/Assets/Shaders/VoxelRenderer.vs.hlsl: No such file or "
			"directory; start-up stopped."},
		{"missing pixel shader", [](const fs::path& shaders) { fs::remove(shaders / "PostProcessing.ps.hlsl"); },
			"ERROR Platform: Failed to load shader Engine/Assets/Shaders/PostProcessing.ps.hlsl: No such file or "
			"directory; start-up stopped."},
		{"broken pixel shader",
			[](const fs::path& shaders) { std::ofstream(shaders / "UIRenderer.ps.hlsl") << "garbage("; },
			"ERROR Platform: Failed to load shader Engine/Assets/Shaders/UIRenderer.ps.hlsl: "},
	};
	for (const Case& c : cases)
	{
		std::error_code error;
		fs::remove_all(m_Directory / "Engine", error);
		CopyShaders();
		c.damage(m_Directory / "Engine/Assets/Shaders");
		RunOptions options;
		options.iFrames = 3;
		options.sDisplay = m_XServer.GetDisplay();
		const RunResult result = Run(options);
		EXPECT_EQ(result.iExitCode, 1) << c.szName << "\n" << result.sOutput;
		EXPECT_NE(result.sStderr.find(c.szLine), std::string::npos) << c.szName << "\n" << result.sStderr;
		EXPECT_NE(Log().find(c.szLine), std::string::npos) << c.szName;
	}
}

// A window far larger than the display is clamped to it (the private display is 1600 x 900).
TEST_F(GameWindowProcess, RunsInARealWindowClampedToTheDisplay)
{
	fs::copy(fs::path(TES_PROJECT_DIR) / "Content", m_Directory / "Content", fs::copy_options::recursive);
	CopyShaders();
	WriteFile("Settings.tss", R"({"Type": "Settings", "Data": {"InitialWindowSize": [40000, 3000]}})");
	RunOptions options;
	options.iFrames = 5;
	options.sDisplay = m_XServer.GetDisplay();
	RunResult result = Run(options);
	EXPECT_EQ(result.iExitCode, 0) << result.sOutput;
	EXPECT_EQ(result.sStderr.find("ERROR"), std::string::npos) << result.sStderr;
	EXPECT_NE(result.sStderr.find("InitialWindowSize 40000 x 3000 is not a window size; using 1280 x 720"),
		std::string::npos)
		<< result.sStderr;

	WriteFile("Settings.tss", R"({"Type": "Settings", "Data": {"InitialWindowSize": [4000, 3000]}})");
	result = Run(options);
	EXPECT_EQ(result.iExitCode, 0) << result.sOutput;
	EXPECT_NE(
		result.sStderr.find("InitialWindowSize 4000 x 3000 does not fit the display 1600 x 900; using 1600 x 900"),
		std::string::npos)
		<< result.sStderr;
}

// The display going away ends the run through the normal shutdown, not on an X error.
TEST_F(GameWindowProcess, ALostDisplayEndsThroughTheNormalShutdown)
{
	CopyStartWorld();
	CopyShaders();
	RunOptions options;
	options.sDisplay = m_XServer.GetDisplay();
	options.duringRun = [this] {
		std::this_thread::sleep_for(std::chrono::seconds(3));
		m_XServer.Stop();
	};
	const RunResult result = Run(options);
	EXPECT_EQ(result.iExitCode, 0) << result.sOutput;
	EXPECT_NE(result.sStderr.find("The connection to the X server was lost; shutting down"), std::string::npos)
		<< result.sStderr;
	EXPECT_NE(result.sOutput.find("Windows file system Deinitialized"), std::string::npos) << result.sOutput;
}

TEST_F(GameProcess, StartUpBuildsTheGameClassesItsFirstWorldNames)
{
	// A particle corpse loads its model when it initializes: a model file that does not parse shows it was built.
	WriteFile("ProjectSettings.tsps", R"({"Type": "ProjectSettings", "Data": {"DefaultMap": "Probe.wld"}})");
	WriteFile("NotAModel.vox", "not a model");
	const auto world = [](const char* pType) {
		return std::string(R"({"Version": 1.02, "World": {"GroundTexture": "", "Physics": {"MaxParticles": 1000,
			"VoxelSize": 1, "GridSize": [64.0, 64.0, 64.0]}, "RootEntities": [{"EntityType": ")") +
			   pType + R"(", "ID": 3, "Vox Model File": "NotAModel.vox", "Components": [], "Children": []}]}})";
	};
	const char* const pModelError = "[Error] MV_VoxelModel";

	WriteFile("Probe.wld", world("Particle Corpse"));
	const RunResult built = Run(3);
	EXPECT_EQ(built.iExitCode, 0) << built.sOutput;
	EXPECT_NE(built.sOutput.find(pModelError), std::string::npos) << built.sOutput;

	WriteFile("Probe.wld", world("NoSuchGameClass"));
	const RunResult unknown = Run(3);
	EXPECT_EQ(unknown.iExitCode, 0) << unknown.sOutput;
	EXPECT_EQ(unknown.sOutput.find(pModelError), std::string::npos) << unknown.sOutput;
}
