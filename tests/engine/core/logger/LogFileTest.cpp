// The log's outside faces: warnings and errors on standard error as whole lines, every entry in a log file that
// is rotated and bounded in size.
#include "core/Logger.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
class LogFile : public testing::Test
{
protected:
	void SetUp() override
	{
		std::string sTemplate = (fs::temp_directory_path() / "tes-log-XXXXXX").string();
		ASSERT_NE(mkdtemp(sTemplate.data()), nullptr);
		m_Directory = sTemplate;
	}
	void TearDown() override
	{
		std::error_code error;
		fs::remove_all(m_Directory, error);
	}

	static std::vector<std::string> Lines(const fs::path& path)
	{
		std::ifstream stream(path);
		std::vector<std::string> lines;
		for (std::string sLine; std::getline(stream, sLine);)
			lines.push_back(sLine);
		return lines;
	}

	fs::path m_Directory;
};
} // namespace

TEST_F(LogFile, WarningsAndErrorsGoToStandardErrorAsWholeLines)
{
	Logger logger;
	testing::internal::CaptureStderr();
	logger.Log(LL_INFO, "World", "quiet");
	logger.Log(LL_WARNING, "Platform", "two\nlines");
	logger.Log(LL_ERROR, "JsonSerializer", "Failed to read class file: Settings.tss (Is a directory)");
	logger.SetEchoToStandardError(false);
	logger.Log(LL_ERROR, "World", "not echoed");
	const std::string sErr = testing::internal::GetCapturedStderr();
	const std::vector<std::string> lines = {"WARNING Platform: two lines",
		"ERROR JsonSerializer: Failed to read class file: Settings.tss (Is a directory)"};
	std::istringstream stream(sErr);
	std::vector<std::string> seen;
	for (std::string sLine; std::getline(stream, sLine);)
	{
		ASSERT_GE(sLine.size(), 11u) << sLine;
		EXPECT_EQ(sLine[0], '[') << sLine;
		seen.push_back(sLine.substr(11)); // after "[hh:mm:ss] "
	}
	EXPECT_EQ(seen, lines);
}

// Every entry reaches the file; the previous run's file is kept once, and a full file is rotated, so the two
// files never hold much more than twice the bound.
TEST_F(LogFile, EveryEntryIsWrittenAndTheFileIsRotatedWithinItsBound)
{
	const fs::path path = m_Directory / "Game.log";
	std::ofstream(path) << "previous run\n";
	Logger logger;
	logger.SetEchoToStandardError(false);
	ASSERT_TRUE(logger.OpenLogFile(path.string(), 1000));
	EXPECT_EQ(Lines(m_Directory / "Game.log.1"), std::vector<std::string>{"previous run"});
	logger.Log(LL_INFO, "World", "first");
	EXPECT_EQ(Lines(path).size(), 1u) << "written as it is logged";

	for (int i = 0; i < 200; ++i)
		logger.Log(LL_INFO, "World", "entry " + std::to_string(i));
	EXPECT_LE(fs::file_size(path), 1000u);
	EXPECT_LE(fs::file_size(m_Directory / "Game.log.1"), 1000u);
	const std::vector<std::string> lines = Lines(path);
	ASSERT_FALSE(lines.empty());
	EXPECT_NE(lines.back().find("INFO World: entry 199"), std::string::npos) << lines.back();
	EXPECT_EQ(std::distance(fs::directory_iterator(m_Directory), {}), 2);
}

// Lines of many threads never interleave in the file.
TEST_F(LogFile, ThreadsWriteWholeLines)
{
	const fs::path path = m_Directory / "Game.log";
	Logger logger;
	logger.SetEchoToStandardError(false);
	ASSERT_TRUE(logger.OpenLogFile(path.string()));
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([&logger, t] {
			for (int i = 0; i < 250; ++i)
				logger.Log(LL_WARNING, "Thread" + std::to_string(t), std::string(40, char('a' + t)));
		});
	for (std::thread& thread : threads)
		thread.join();
	const std::vector<std::string> lines = Lines(path);
	ASSERT_EQ(lines.size(), 1000u);
	for (const std::string& sLine : lines)
	{
		const size_t uiColon = sLine.find(": ");
		ASSERT_NE(uiColon, std::string::npos) << sLine;
		const std::string sText = sLine.substr(uiColon + 2);
		ASSERT_EQ(sText, std::string(40, sText[0])) << sLine;
	}
}

// A link planted in place of the log file is not followed; the log goes on in memory.
TEST_F(LogFile, APlantedLinkIsNotFollowed)
{
	const fs::path outside = m_Directory / "outside.txt";
	std::ofstream(outside) << "precious";
	const fs::path path = m_Directory / "Game.log";
	fs::create_symlink(outside, path);
	Logger logger;
	logger.SetEchoToStandardError(false);
	testing::internal::CaptureStderr();
	EXPECT_FALSE(logger.OpenLogFile(path.string()));
	const std::string sErr = testing::internal::GetCapturedStderr();
	logger.Log(LL_ERROR, "World", "kept in memory");
	EXPECT_EQ(logger.GetMessageCount(), 1u);
	EXPECT_NE(sErr.find("Could not open the log file " + path.string()), std::string::npos) << sErr;
	std::ifstream stream(outside);
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), "precious");
}
