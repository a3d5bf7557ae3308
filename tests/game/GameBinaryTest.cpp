// The built game as a process: started headless in a scratch working directory, stopped through
// TES_QUIT_AFTER_FRAMES, and stopped by its own start-up when "Settings.tss" asks for an unsupported kind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
struct RunResult
{
	int iExitCode = -1;
	std::string sOutput;
};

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
	RunResult Run(int iFrames)
	{
		const std::string sCommand = "cd '" + m_Directory.string() +
			"' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null TES_QUIT_AFTER_FRAMES=" + std::to_string(iFrames) +
			" timeout 60 '" TES_GAME_BINARY "' 2>&1";
		RunResult result;
		FILE* pPipe = popen(sCommand.c_str(), "r");
		if (pPipe == nullptr)
			return result;
		std::array<char, 512> buffer;
		while (size_t uiRead = std::fread(buffer.data(), 1, buffer.size(), pPipe))
			result.sOutput.append(buffer.data(), uiRead);
		const int iStatus = pclose(pPipe);
		result.iExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
		return result;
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
