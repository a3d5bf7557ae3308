/*
 * Settings objects go to disk and back through JsonSerializer in a scratch folder, and the tests
 * check the exact text, the return values and the logged messages. ReadClassFile and
 * WriteClassFile answer with a bool, while LoadClassFile tells apart a missing file, a bad one
 * whose content is kept under a .bad name, and one that was not kept. Much of the code is about
 * damage: bad content must leave the settings at their defaults, and a failed write must leave the
 * earlier file as it was.
 */
#include "core/ProjectSettings.h"
#include "core/Settings.h"
#include "core/serialization/JsonSerializer.h"
#include "serialization/SerializationHelpers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace fs = std::filesystem;

namespace
{
class ClassFile : public testing::Test
{
protected:
	Logger m_Logger;
	// Bound to m_Logger, so it has to be declared after it: members are built in declaration order
	// and destroyed in reverse.
	LogRecorder m_Log{m_Logger};
	JsonSerializer m_Serializer{nullptr, &m_Logger};
	fs::path m_Dir = ScratchDir();
};

// Compares with a freshly built Settings instead of literals, so a changed default needs no edit
// here. Only these five fields are looked at.
void ExpectDefaults(const Settings& settings)
{
	const Settings defaults;
	EXPECT_EQ(settings.m_sTitle, defaults.m_sTitle);
	EXPECT_EQ(settings.m_dFixedTimeStep, defaults.m_dFixedTimeStep);
	EXPECT_EQ(settings.m_fResolutionScale, defaults.m_fResolutionScale);
	EXPECT_EQ(settings.m_InitialWindowSize, defaults.m_InitialWindowSize);
	EXPECT_EQ(settings.m_eRenderApiType, defaults.m_eRenderApiType);
}
} // namespace

TEST_F(ClassFile, DefaultSettingsFileIsExact)
{
	Settings settings;
	const fs::path path = m_Dir / "Settings.tss";
	// No file exists yet, so the read returns false and the write that follows puts untouched
	// defaults on disk.
	ASSERT_FALSE(m_Serializer.ReadClassFile(&settings, path.string()));
	ASSERT_TRUE(m_Serializer.WriteClassFile(&settings, path.string()));
	EXPECT_EQ(ReadText(path), DataFile("Settings.tss"));
	EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
	EXPECT_TRUE(m_Log.m_Messages.empty());
}

TEST_F(ClassFile, ReadWriteReadKeepsValues)
{
	Settings settings;
	settings.m_sTitle = "Other";
	// The float sum is not a short decimal, so the exact comparison after two round trips fails if
	// the text drops digits.
	settings.SetResolutionScale(0.1f + 0.2f);
	settings.m_eAudioApiType = AA_OPENAL;
	settings.m_InitialWindowSize = glm::uvec2(640, 480);
	const fs::path path = m_Dir / "Settings.tss";
	ASSERT_TRUE(m_Serializer.WriteClassFile(&settings, path.string()));

	Settings loaded;
	ASSERT_TRUE(m_Serializer.ReadClassFile(&loaded, path.string()));
	ASSERT_TRUE(m_Serializer.WriteClassFile(&loaded, path.string()));
	Settings again;
	ASSERT_TRUE(m_Serializer.ReadClassFile(&again, path.string()));
	EXPECT_EQ(again.m_sTitle, "Other");
	EXPECT_EQ(again.m_fResolutionScale, 0.1f + 0.2f);
	EXPECT_EQ(again.m_eAudioApiType, AA_OPENAL);
	EXPECT_EQ(again.m_InitialWindowSize, glm::uvec2(640, 480));
}

TEST_F(ClassFile, PartialAndUnknownMembers)
{
	const fs::path path = m_Dir / "Settings.tss";
	WriteText(path, R"({"Data": {"Title": "X", "NoSuchSetting": 3, "FixedTimeStep": 1}, "Type": "Settings"})");
	Settings settings;
	ASSERT_TRUE(m_Serializer.ReadClassFile(&settings, path.string()));
	EXPECT_EQ(settings.m_sTitle, "X");
	EXPECT_EQ(settings.m_dFixedTimeStep, 1.0); // a whole number is a valid decimal
	ASSERT_TRUE(m_Serializer.WriteClassFile(&settings, path.string()));
	// The file is written anew from the object, so a member that no property took in is gone after
	// the first save.
	EXPECT_EQ(ReadText(path).find("NoSuchSetting"), std::string::npos);
	EXPECT_TRUE(m_Log.m_Messages.empty());
}

TEST_F(ClassFile, WritesTheMostDerivedClassThroughABasePointer)
{
	ProjectSettings project;
	project.ResetToDefaults();
	// The static type is now BaseSettings. The expected file is that of ProjectSettings, so the
	// class must be found from the object at run time.
	BaseSettings* pBase = &project;
	const fs::path path = m_Dir / "ProjectSettings.tsps";
	ASSERT_TRUE(m_Serializer.WriteClassFile(pBase, path.string()));
	EXPECT_EQ(ReadText(path), DataFile("ProjectSettings.tsps"));
}

// Unusable files: the documented log line where there is one, nothing applied, a failed load, a copy kept.
TEST_F(ClassFile, BadFilesFailAndAreKept)
{
	struct Case
	{
		const char* szName;
		// A std::string, because the "nul inside" row has a zero byte in the middle. That row
		// passes its length of 33, as the constructor without a length would stop at the zero
		// byte.
		std::string sText;
		const char* szLog;
	};
	const std::string sGood = DataFile("Settings.tss");
	const Case cases[] = {
		{"truncated", sGood.substr(0, sGood.size() / 2), "Failed to parse class file: "},
		{"not json", "Title = Glimmerdax", "Failed to parse class file: "},
		{"empty", "", "Failed to parse class file: "},
		{"nul inside", std::string("{\"Type\": \"Settings\",\0 \"Data\": {}}", 33), "Failed to parse class file: "},
		{"array root", "[]", "Failed to parse class file: "},
		{"comment", "// hi\n" + sGood, "Failed to parse class file: "},
		{"no type", R"({"Data": {"Title": "X"}})", "Failed parse document to class"},
		{"no data", R"({"Type": "Settings"})", "Failed parse document to class"},
		{"type not string", R"({"Type": 5, "Data": {"Title": "X"}})", "Failed parse document to class"},
		{"data not object", R"({"Type": "Settings", "Data": [1]})", "Failed parse document to class"},
		{"unknown class", R"({"Type": "NoSuchClass", "Data": {"Title": "X"}})", "Failed to parse class with name: NoSuchClass"},
		{"other class", R"({"Type": "ProjectSettings", "Data": {"DefaultMap": "X"}})", "Class file type ProjectSettings"},
		{"deep nesting", "{\"Type\": \"Settings\", \"Data\": {\"Title\": " + std::string(100000, '[') + "}}",
			"Failed to parse class file: "},
	};
	for (const Case& c : cases)
	{
		// Messages of the previous row would otherwise satisfy the prefix checks of this one.
		m_Log.m_Messages.clear();
		const fs::path path = m_Dir / (std::string(c.szName) + ".tss");
		WriteText(path, c.sText);
		Settings settings;
		EXPECT_EQ(m_Serializer.LoadClassFile(&settings, path.string()), E_ClassFileRead::CFR_INVALID_KEPT) << c.szName;
		// Several rows carry a Title of "X" beside a bad "Type" or none at all. The title must
		// still be the default, which shows that nothing is applied before the document is
		// accepted.
		ExpectDefaults(settings);
		EXPECT_TRUE(m_Log.HasPrefix(c.szLog)) << c.szName;
		EXPECT_TRUE(m_Log.HasPrefix("Kept the unreadable class file as: " + path.string() + ".bad")) << c.szName;
		EXPECT_EQ(ReadText(path.string() + ".bad"), c.sText) << c.szName;
		EXPECT_EQ(ReadText(path), c.sText) << c.szName; // the original is untouched by the read
		for (const LogMessage& message : m_Log.m_Messages)
		{
			EXPECT_EQ(message.m_iLevel, LL_ERROR);
			EXPECT_EQ(message.m_sCategory, "JsonSerializer");
		}
	}
}

TEST_F(ClassFile, MissingAndUnreadablePaths)
{
	Settings settings;
	EXPECT_EQ(m_Serializer.LoadClassFile(&settings, (m_Dir / "none.tss").string()), E_ClassFileRead::CFR_MISSING);
	// A folder opens but cannot be read: the caller must not write over it.
	EXPECT_EQ(m_Serializer.LoadClassFile(&settings, m_Dir.string()), E_ClassFileRead::CFR_INVALID_UNSAVED);
	// True does not mean that values were loaded: the folder gives true although nothing can be
	// read from it, while a path with no file gives false.
	EXPECT_TRUE(m_Serializer.ReadClassFile(&settings, m_Dir.string()));
	EXPECT_FALSE(m_Serializer.WriteClassFile(&settings, (m_Dir / "no" / "such" / "dir.tss").string()));
	EXPECT_TRUE(m_Log.HasPrefix("Failed to write class file: "));
	Settings* pNull = nullptr;
	EXPECT_FALSE(m_Serializer.WriteClassFile(pNull, (m_Dir / "null.tss").string()));
}

// A failed write leaves the previous file whole.
TEST_F(ClassFile, FailedWriteKeepsThePreviousFile)
{
	const fs::path path = m_Dir / "Settings.tss";
	Settings settings;
	ASSERT_TRUE(m_Serializer.WriteClassFile(&settings, path.string()));
	// The file size limit lets only part of the text reach the disk.
	std::signal(SIGXFSZ, SIG_IGN);
	rlimit oldLimit;
	getrlimit(RLIMIT_FSIZE, &oldLimit);
	rlimit smallLimit = oldLimit;
	// Only the soft limit is lowered, so the old one can be set back without extra rights. With
	// SIGXFSZ ignored, writing past 64 bytes fails with an error instead of ending the process.
	smallLimit.rlim_cur = 64;
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &smallLimit), 0);
	settings.m_sTitle = "Changed";
	// The limit applies to regular files the process writes, which includes standard output when
	// it is redirected. Output printed meanwhile is captured and dropped.
	testing::internal::CaptureStdout();
	EXPECT_FALSE(m_Serializer.WriteClassFile(&settings, path.string()));
	testing::internal::GetCapturedStdout();
	// The check on the write is an EXPECT, which does not leave the function, so the limit is put
	// back even if that check fails.
	setrlimit(RLIMIT_FSIZE, &oldLimit);
	EXPECT_EQ(ReadText(path), DataFile("Settings.tss"));
	EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir), {}), 1) << "no temporary file is left";
}

TEST_F(ClassFile, OversizedFileIsRefusedAndMovedAside)
{
	const fs::path path = m_Dir / "Settings.tss";
	{
		std::ofstream stream(path, std::ios::binary);
		// Seeking to the limit and putting one byte makes a file one byte too large without
		// writing the rest. The inner scope closes the stream, so the byte is on disk before the
		// load.
		stream.seekp(std::streamoff(JsonSerializer::s_uiMaxClassFileBytes));
		stream.put(' ');
	}
	Settings settings;
	EXPECT_EQ(m_Serializer.LoadClassFile(&settings, path.string()), E_ClassFileRead::CFR_INVALID_KEPT);
	EXPECT_TRUE(fs::exists(path.string() + ".bad"));
	EXPECT_TRUE(m_Log.HasPrefix("Class file is too large: "));
}
