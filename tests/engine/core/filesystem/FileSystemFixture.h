/*
 * Gives each test a fresh scratch directory and a file system attached to a job manager. The
 * helpers create, read back and count files through the standard library, so a check does not rely
 * on the code it tests. PathOf keeps the named files inside that directory, which goes away in
 * TearDown.
 */
#pragma once
// A file system over a started job manager and a scratch directory that is removed afterwards.
#include "core/WINFileSystem.h"
#include "core/threading/JobManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class FileSystemTest : public testing::Test
{
protected:
	void SetUp() override
	{
		std::string sTemplate = (std::filesystem::temp_directory_path() / "tes-fs-XXXXXX").string();
		ASSERT_NE(mkdtemp(sTemplate.data()), nullptr);
		m_Directory = sTemplate;
	}

	void TearDown() override { std::filesystem::remove_all(m_Directory); }

	std::string PathOf(const std::string& sName) const { return (m_Directory / sName).string(); }

	std::string MakeFile(const std::string& sName, const std::string& sContents) const
	{
		std::ofstream(PathOf(sName), std::ios::binary) << sContents;
		return PathOf(sName);
	}

	static std::string Contents(const std::string& sPath)
	{
		std::ifstream file(sPath, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(file), {});
	}

	size_t EntryCount() const
	{
		return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_Directory), {}));
	}

	std::filesystem::path m_Directory;
	// Declared before the file system, which takes its address, so it is also destroyed after it.
	JobManager m_JobManager{3, 1};
	WINFileSystem m_FileSystem{&m_JobManager};
};
