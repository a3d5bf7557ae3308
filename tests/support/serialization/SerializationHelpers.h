/*
 * Lets a serialization test capture log messages and compare whole files. Text passes through in
 * binary mode, so line endings stay byte for byte as written and comparisons hold across
 * platforms.
 */
#pragma once
// Helpers for serialization tests: a log recorder, a scratch folder and whole-file text access.
#include "core/Logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct LogRecorder
{
	// The callback captures this, so the recorder must stay at its address and outlive any further
	// logging.
	explicit LogRecorder(Logger& logger)
	{
		logger.m_OnMessageLogged.Subscribe(this, [this](LogMessage& message, int) { m_Messages.push_back(message); });
	}
	size_t Count(const std::string& sMessage) const
	{
		size_t uiCount = 0;
		for (const LogMessage& message : m_Messages)
			uiCount += message.m_sMessage == sMessage ? 1u : 0u;
		return uiCount;
	}
	bool HasPrefix(const std::string& sPrefix) const
	{
		// Searching backwards from position 0 can match only at the start of the message.
		for (const LogMessage& message : m_Messages)
			if (message.m_sMessage.rfind(sPrefix, 0) == 0)
				return true;
		return false;
	}
	std::vector<LogMessage> m_Messages;
};

// A fresh folder per test under the test temp dir.
inline std::filesystem::path ScratchDir()
{
	// Null outside a running test, so call this from a test body or fixture.
	const auto* pInfo = testing::UnitTest::GetInstance()->current_test_info();
	std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "tes_serialization" /
		(std::string(pInfo->test_suite_name()) + "." + pInfo->name());
	// Clears what an earlier run left; a second call in the same test also wipes its files.
	std::filesystem::remove_all(dir);
	std::filesystem::create_directories(dir);
	return dir;
}

// A file that can't be opened yields an empty string, not an error.
inline std::string ReadText(const std::filesystem::path& path)
{
	std::ifstream stream(path, std::ios::binary);
	std::stringstream text;
	text << stream.rdbuf();
	return text.str();
}

// Replaces existing content; the parent folder must already exist.
inline void WriteText(const std::filesystem::path& path, const std::string& sText)
{
	std::ofstream stream(path, std::ios::binary | std::ios::trunc);
	stream << sText;
}

inline std::string DataFile(const std::string& sName)
{
	return ReadText(std::filesystem::path(TES_TEST_DATA_DIR) / "serialization" / sName);
}
