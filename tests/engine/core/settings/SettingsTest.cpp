/*
 * Drives Settings and ProjectSettings through their setters and through JSON files written to a
 * scratch directory, then compares values, log messages and what is left on disk. Loading a
 * ProjectSettings also decides what happens to the file: a missing one is created with defaults, a
 * malformed one is copied aside and replaced, and one that exists but cannot be read is left as it
 * is. Load remembers the serializer and the path, and Save depends on them, so the order of Load,
 * setter and Save matters in these tests.
 */
#include "core/ProjectSettings.h"
#include "core/Settings.h"
#include "core/serialization/JsonSerializer.h"
#include "serialization/SerializationHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <limits>

namespace fs = std::filesystem;

namespace
{
class SettingsFiles : public testing::Test
{
protected:
	// Loads a "Settings.tss" with the given "Data" members.
	Settings LoadWith(const std::string& sDataMembers)
	{
		// The members are spliced in as raw text, so callers must pass valid JSON with quoted
		// keys, such as "FrameLimit": -0.5. A second call in the same test overwrites the first
		// file.
		const fs::path path = m_Dir / "Settings.tss";
		WriteText(path, "{\"Type\": \"Settings\", \"Data\": {" + sDataMembers + "}}");
		Settings settings;
		// EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
		// cannot be used in a function that returns Settings.
		EXPECT_TRUE(m_Serializer.ReadClassFile(&settings, path.string()));
		return settings;
	}

	// Must be declared before m_Log and m_Serializer: both are built from it, and members are
	// constructed in declaration order and destroyed in reverse.
	Logger m_Logger;
	LogRecorder m_Log{m_Logger};
	JsonSerializer m_Serializer{nullptr, &m_Logger};
	fs::path m_Dir = ScratchDir();
};
} // namespace

TEST(Settings, ResolutionScaleStaysWithinBounds)
{
	const float fNaN = std::numeric_limits<float>::quiet_NaN();
	// The range is 0.1 to 4.0, bounds included. NaN must be handled on purpose: every ordered
	// comparison with it is false, so a plain clamp could let it through. Here it ends at the
	// lower bound, while infinity ends at the upper one.
	const struct
	{
		float fIn;
		float fOut;
	} cases[] = {{0.05f, 0.1f}, {0.1f, 0.1f}, {0.11f, 0.11f}, {-3.0f, 0.1f}, {fNaN, 0.1f}, {2.5f, 2.5f}, {4.0f, 4.0f},
		{10.0f, 4.0f}, {std::numeric_limits<float>::infinity(), 4.0f}};
	for (const auto& c : cases)
	{
		Settings settings;
		settings.SetResolutionScale(c.fIn);
		EXPECT_EQ(settings.GetResolutionScale(), c.fOut) << c.fIn;
	}
}

TEST(Settings, TimeStepsRefuseNegativeAndNonFinite)
{
	const double dInf = std::numeric_limits<double>::infinity();
	for (double dBad : {-0.01, -dInf, dInf, std::numeric_limits<double>::quiet_NaN()})
	{
		Settings settings;
		// Starting from 0.5, a valid value that is not the default, shows that a refused value
		// brings the default back instead of keeping the previous setting.
		settings.SetFixedTimeStep(0.5);
		settings.SetFrameLimit(0.5);
		settings.SetFixedTimeStep(dBad);
		settings.SetFrameLimit(dBad);
		EXPECT_EQ(settings.GetFixedTimeStep(), 1.0 / 60.0) << dBad;
		EXPECT_EQ(settings.GetFrameLimit(), 0.005) << dBad;
	}
	Settings settings;
	settings.SetFixedTimeStep(0.02);
	// Zero is a valid frame limit; only negative and non-finite values are refused.
	settings.SetFrameLimit(0.0);
	EXPECT_EQ(settings.GetFixedTimeStep(), 0.02);
	EXPECT_EQ(settings.GetFrameLimit(), 0.0);
}

TEST(Settings, UnregisteredDefaults)
{
	Settings settings;
	EXPECT_EQ(settings.m_AdapterDescription, L"Unknown");
	EXPECT_EQ(settings.m_PrefabFileExtension, "prefab");
	EXPECT_TRUE(settings.m_bAllowTearing);
}

TEST_F(SettingsFiles, LoadedValuesGoThroughTheSetters)
{
	// A loaded value must end up exactly as if it had been passed to the setter: 0.05 is raised to
	// 0.1f, and 64.0 is lowered to 4.0f.
	EXPECT_EQ(LoadWith("\"ResolutionScale\": 0.05").m_fResolutionScale, 0.1f);
	EXPECT_EQ(LoadWith("\"ResolutionScale\": 0.1").m_fResolutionScale, 0.1f);
	EXPECT_EQ(LoadWith("\"ResolutionScale\": 64.0").m_fResolutionScale, 4.0f);
	EXPECT_EQ(LoadWith("\"FixedTimeStep\": -1.0").m_dFixedTimeStep, 1.0 / 60.0);
	EXPECT_EQ(LoadWith("\"FrameLimit\": -0.5").m_dFrameLimit, 0.005);
	// An enum is stored by its name. PT_NOWHERE ends as PT_WINDOWS, and the load still succeeds,
	// so one bad name does not cost the other values.
	const Settings settings = LoadWith("\"RenderApiType\": \"RA_OPENGL\", \"PlatformType\": \"PT_NOWHERE\"");
	EXPECT_EQ(settings.m_eRenderApiType, RA_OPENGL);
	EXPECT_EQ(settings.m_ePlatformType, PT_WINDOWS);
}

TEST_F(SettingsFiles, FullscreenBroadcastsOnEveryLoad)
{
	const fs::path path = m_Dir / "Settings.tss";
	WriteText(path, R"({"Type": "Settings", "Data": {"Fullscreen": false}})");
	Settings settings;
	std::vector<bool> seen;
	// Subscribed before the load, since the broadcast happens while the file is being read. The
	// single expected entry also rules out a second broadcast.
	settings.m_OnFullscreenChanged.Subscribe(this, [&](bool bValue) { seen.push_back(bValue); });
	ASSERT_TRUE(m_Serializer.ReadClassFile(&settings, path.string()));
	EXPECT_EQ(seen, std::vector<bool>{false});
}

TEST_F(SettingsFiles, ProjectSettingsFromAMissingFile)
{
	const fs::path path = m_Dir / "ProjectSettings.tsps";
	ProjectSettings project;
	project.Load(&m_Serializer, path.string());
	EXPECT_EQ(project.m_sDefaultMap, "Content/Worlds/Menus/SplashScreen.wld");
	EXPECT_EQ(project.m_sContentFolderPath, "Content");
	EXPECT_FALSE(project.m_bDirty);
	// The written file is compared as text with the reference file, so a changed default or output
	// format needs a new reference.
	EXPECT_EQ(ReadText(path), DataFile("ProjectSettings.tsps"));
}

TEST_F(SettingsFiles, ProjectSettingsWithoutFolderKeepsItEmpty)
{
	const fs::path path = m_Dir / "ProjectSettings.tsps";
	// The file exists but lacks the folder key. The result is an empty string, not the "Content"
	// that a missing file gives.
	WriteText(path, R"({"Type": "ProjectSettings", "Data": {"DefaultMap": "Content/Worlds/A.wld"}})");
	ProjectSettings project;
	project.Load(&m_Serializer, path.string());
	EXPECT_EQ(project.m_sDefaultMap, "Content/Worlds/A.wld");
	EXPECT_EQ(project.m_sContentFolderPath, "");
	EXPECT_FALSE(project.m_bDirty); // the setters marked it; the load clears it

	project.SetContentFolderPath("Game");
	EXPECT_TRUE(project.m_bDirty);
	// Save takes no arguments: it writes to the path and through the serializer remembered from
	// Load.
	project.Save();
	EXPECT_FALSE(project.m_bDirty);
	ProjectSettings reloaded;
	reloaded.Load(&m_Serializer, path.string());
	EXPECT_EQ(reloaded.m_sContentFolderPath, "Game");

	ProjectSettings copy(project);
	EXPECT_EQ(copy.m_pSerializer, &m_Serializer);
	EXPECT_EQ(copy.m_sFilePath, path.string());
}

TEST_F(SettingsFiles, SaveBeforeLoadWritesNothing)
{
	ProjectSettings project;
	// Makes the object dirty, so that Save has a change to write but no path to write it to. The
	// flag is cleared all the same.
	project.SetDefaultMap("X");
	project.Save();
	EXPECT_FALSE(project.m_bDirty);
	EXPECT_TRUE(fs::is_empty(m_Dir));
}

TEST_F(SettingsFiles, CorruptProjectSettingsAreKeptThenReplacedByDefaults)
{
	const fs::path path = m_Dir / "ProjectSettings.tsps";
	// Both closing braces are missing, which makes the parser fail after it has already seen a
	// valid DefaultMap.
	const std::string sCorrupt = R"({"Type": "ProjectSettings", "Data": {"DefaultMap": "Content/Worlds/Mine.wld")";
	WriteText(path, sCorrupt);
	ProjectSettings project;
	project.Load(&m_Serializer, path.string());
	EXPECT_EQ(ReadText(path.string() + ".bad"), sCorrupt);
	EXPECT_EQ(ReadText(path), DataFile("ProjectSettings.tsps"));
	EXPECT_EQ(project.m_sContentFolderPath, "Content");
	EXPECT_TRUE(m_Log.HasPrefix("Failed to parse class file: " + path.string()));
}

// A file that opens but cannot be read and cannot be copied is never overwritten, not even by Save.
TEST_F(SettingsFiles, UnreadableFileThatCannotBeKeptIsLeftAlone)
{
	const fs::path path = m_Dir / "ProjectSettings.tsps";
	fs::create_directory(path);
	ProjectSettings project;
	project.Load(&m_Serializer, path.string());
	// The emptied path is what keeps the later Save away from the directory.
	EXPECT_TRUE(project.m_sFilePath.empty());
	project.Save();
	EXPECT_TRUE(fs::is_directory(path));
	EXPECT_TRUE(m_Log.HasPrefix("Left the unreadable class file untouched"));
}

// Tests run as root, so permission bits cannot make a file unreadable here: a directory, a FIFO and a link loop
// in place of the file stand for every file that exists but cannot be read. None is written over (not even by
// Save), the reason is logged with the path, and the defaults hold in memory.
TEST_F(SettingsFiles, FilesThatExistButCannotBeReadAreNeverWrittenOver)
{
	struct Case
	{
		const char* szName;
		std::function<void(const fs::path&)> make;
		const char* szReason;
		fs::file_type eType;
	};
	const Case cases[] = {
		{"directory", [](const fs::path& path) { fs::create_directory(path); }, "Is a directory",
			fs::file_type::directory},
		{"fifo", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, "Not a regular file",
			fs::file_type::fifo},
		{"link loop", [](const fs::path& path) { fs::create_symlink(path.filename(), path); },
			"Too many levels of symbolic links", fs::file_type::symlink},
	};
	for (const Case& c : cases)
	{
		const fs::path path = m_Dir / (std::string(c.szName) + ".tsps");
		c.make(path);
		ProjectSettings project;
		// A value that differs from the default, so finding "Content" afterwards proves that Load
		// reset it even though nothing could be read.
		project.m_sContentFolderPath = "Mine";
		project.Load(&m_Serializer, path.string());
		EXPECT_EQ(project.m_sContentFolderPath, "Content") << c.szName;
		project.SetDefaultMap("Content/Worlds/Other.wld");
		project.Save();
		// symlink_status looks at the link itself; following the looping link would only give an
		// error.
		EXPECT_EQ(fs::symlink_status(path).type(), c.eType) << c.szName;
		EXPECT_TRUE(m_Log.HasPrefix("Failed to read class file: " + path.string() + " (" + c.szReason + ")"))
			<< c.szName;

		// The engine settings: read as the application does, which writes only when the file is missing.
		const fs::path settingsPath = m_Dir / (std::string(c.szName) + ".tss");
		c.make(settingsPath);
		Settings settings;
		// The result is true although no values were read, so true does not mean that the file's
		// contents were loaded.
		EXPECT_TRUE(m_Serializer.ReadClassFile(&settings, settingsPath.string())) << c.szName;
		EXPECT_EQ(fs::symlink_status(settingsPath).type(), c.eType) << c.szName;
		EXPECT_EQ(settings.m_sTitle, "Glimmerdax");
	}
}

// Each malformed file is kept under a name of its own; an earlier copy is never replaced.
TEST_F(SettingsFiles, EveryBadCopyIsKept)
{
	// The first copy gets ".bad", and later ones put a number before it, starting at 2. Each Load
	// also writes the defaults back, which the next round overwrites with new malformed text.
	const fs::path path = m_Dir / "ProjectSettings.tsps";
	const std::string texts[] = {"{ first", "{ second", "{ third"};
	for (const std::string& sText : texts)
	{
		WriteText(path, sText);
		ProjectSettings project;
		project.Load(&m_Serializer, path.string());
	}
	EXPECT_EQ(ReadText(path.string() + ".bad"), "{ first");
	EXPECT_EQ(ReadText(m_Dir / "ProjectSettings.tsps.2.bad"), "{ second");
	EXPECT_EQ(ReadText(m_Dir / "ProjectSettings.tsps.3.bad"), "{ third");
	EXPECT_TRUE(
		m_Log.HasPrefix("Kept the unreadable class file as: " + (m_Dir / "ProjectSettings.tsps.3.bad").string()));
	EXPECT_EQ(ReadText(path), DataFile("ProjectSettings.tsps"));
}

TEST_F(SettingsFiles, WholeNumbersAreDecimalsAndRefusedValuesAreLoggedWithTheirKey)
{
	Settings settings = LoadWith(R"("ResolutionScale": 2, "FixedTimeStep": 1, "FXAAEnabled": 3, "FrameLimit": "fast")");
	EXPECT_EQ(settings.GetResolutionScale(), 2.0f);
	EXPECT_EQ(settings.GetFixedTimeStep(), 1.0);
	EXPECT_TRUE(settings.GetFXAAEnabled());
	EXPECT_EQ(settings.GetFrameLimit(), Settings::s_dDefaultFrameLimit);
	// Only the two refused values are logged. FrameLimit comes first although it is written last,
	// so the order of the messages does not follow the file.
	ASSERT_EQ(m_Log.m_Messages.size(), 2u);
	EXPECT_EQ(m_Log.m_Messages[0].m_iLevel, LL_WARNING);
	EXPECT_NE(m_Log.m_Messages[0].m_sMessage.find("\"FrameLimit\""), std::string::npos)
		<< m_Log.m_Messages[0].m_sMessage;
	EXPECT_NE(m_Log.m_Messages[1].m_sMessage.find("\"FXAAEnabled\""), std::string::npos)
		<< m_Log.m_Messages[1].m_sMessage;
}

TEST(Settings, WindowSizeIsClampedToTheDisplayAndNonsenseGivesTheDefault)
{
	const glm::uvec2 display(1920, 1080);
	struct Case
	{
		glm::uvec2 requested;
		glm::uvec2 display;
		glm::uvec2 expected;
	};
	// A size too large for the display is cut to it, and one too small is raised to 320 x 200.
	// Zero or absurd values give 1280 x 720 instead: 5000 still counts as a size, 100000 does not.
	// A display of 0 x 0 switches off the upper limit.
	const Case cases[] = {
		{{1280, 720}, display, {1280, 720}}, {{100000, 100000}, display, {1280, 720}}, // beyond any display: not a size
		{{4000, 3000}, display, {1920, 1080}}, {{0, 720}, display, {1280, 720}},
		{{4294967295u, 720}, display, {1280, 720}}, // -1 read as unsigned
		{{10, 10}, display, {320, 200}}, {{1280, 720}, {1024, 600}, {1024, 600}},
		{{5000, 5000}, {0, 0}, {5000, 5000}}, // no display known (headless)
	};
	for (const Case& c : cases)
		EXPECT_EQ(Settings::ClampWindowSize(c.requested, c.display), c.expected)
			<< c.requested.x << " x " << c.requested.y;
}
