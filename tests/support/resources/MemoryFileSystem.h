/*
 * Keeps two tables: file contents by path, and open handles that each hold a path and a read
 * position. Tests fill the first through AddFile, code under test works through the FileSystem
 * overrides, and tests can then check which paths were asked for and how many handles are still
 * open.
 */
#pragma once
// An in-memory FileSystem for tests: files are byte vectors keyed by path.
#include "core/FileSystem.h"

#include <map>
#include <string>
#include <vector>

namespace tes::test
{
class MemoryFileSystem : public FileSystem
{
public:
	explicit MemoryFileSystem(Application* pApplication) : FileSystem(pApplication) {}

	// Replaces any earlier content under the same path. An open handle stores the path, not the
	// bytes, so its next read sees the new data at its old position.
	void AddFile(const std::string& sPath, std::vector<uint8_t> data) { m_Files[sPath] = std::move(data); }
	void AddFile(const std::string& sPath, const std::string& sText)
	{
		m_Files[sPath] = std::vector<uint8_t>(sText.begin(), sText.end());
	}
	void RemoveFile(const std::string& sPath) { m_Files.erase(sPath); }
	// Zero once each successful Open has had its Close.
	size_t GetOpenCount() const { return m_Open.size(); }

	int Open(const char* szPath, int iFlags) override;
	FSResult Close(int iHandle) override;
	FSResult Read(int iHandle, void* pBuffer, size_t uiElementSize, size_t uiCount, size_t* pElementsRead) override;
	FSResult ReadAsync(FSReadRequest* pRequest) override;
	FSResult Write(int iHandle, const void* pData, size_t uiElementSize, size_t uiCount) override;
	int64_t GetSize(int iHandle) override;
	int64_t Tell(int iHandle) override;
	FSResult Seek(int iHandle, int iOffset, int iOrigin, int64_t* pStatus) override;
	void Initialize() override {}
	void Deinitialize() override {}

	std::vector<std::string> m_OpenedPaths;

private:
	struct OpenFile
	{
		std::string m_sPath;
		size_t m_uiPosition = 0;
	};

	std::map<std::string, std::vector<uint8_t>> m_Files;
	std::map<int, OpenFile> m_Open;
	int m_iLastHandle = 0;
};
} // namespace tes::test
