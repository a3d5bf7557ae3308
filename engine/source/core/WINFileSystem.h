#pragma once
// WINFileSystem: the file system over the C library's buffered streams (POSIX calls for the atomic save).
//
// Contract (beyond FileSystem's):
// - Mode from the flags, first match wins: READ+APPEND "a+", READ "r", WRITE+APPEND "a", WRITE "w"
//   (the atomic save), neither READ nor WRITE: no mode, the open fails with "Invalid argument".
//   FSO_BINARY appends "b"; FSO_PLUS changes nothing; READ+WRITE opens for reading only.
// - Deinitialize closes every open file (completing pending saves) and forgets every handle, so a later Close
//   of one of them reports an invalid handle instead of closing a stream twice.
// - Streams are made over descriptors opened with O_NONBLOCK (cleared once the file is known to be regular),
//   so a FIFO in place of a file is refused at once. "Failed to open file with error: <why>: <path>" reports a
//   failed open, except a missing file opened with FSO_OPTIONAL.
// - The table lock is held only to find, add or remove an entry, never during the stream operation itself.
#include "core/FileSystem.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

class WINFileSystem : public FileSystem
{
public:
	// Without a job manager: ReadAsync fails (see FileSystem::GetLocal).
	WINFileSystem();
	explicit WINFileSystem(Application* pApplication);
	explicit WINFileSystem(JobManager* pJobManager);
	~WINFileSystem() override;

	int Open(const char* szPath, int iFlags) override;
	FSResult Close(int iHandle) override;
	FSResult Read(int iHandle, void* pBuffer, size_t uiElementSize, size_t uiCount, size_t* pElementsRead) override;
	FSResult ReadAsync(FSReadRequest* pRequest) override;
	FSResult Write(int iHandle, const void* pData, size_t uiElementSize, size_t uiCount) override;
	int64_t GetSize(int iHandle) override;
	int64_t Tell(int iHandle) override;
	FSResult Seek(int iHandle, int iOffset, int iOrigin, int64_t* pStatus) override;
	void Initialize() override;
	void Deinitialize() override;

	// The mode string Open passes to the C library for the given flags (empty when none fits).
	static std::string GetOpenMode(int iFlags);

	// Removes the temporary files of saves whose process is gone from sDirectory; the count removed.
	static int RemoveLeftoverTemporaries(const std::string& sDirectory);

private:
	struct OpenFile
	{
		FILE* m_pStream = nullptr;
		std::string m_sPath;
		int m_iFlags = 0;
		// Non-empty for an atomic save: the file the stream writes, renamed over m_sPath on close.
		std::string m_sTempPath;
		// errno of the first failed write; a failed save is discarded on close.
		int m_iWriteError = 0;
	};

	// The entry of a valid handle, or null. Entries do not move while others are added or removed.
	OpenFile* FindOpenFile(int iHandle);
	void CloseAll();
	// Closes the stream and completes or discards its save; false when data may not have reached the file.
	static bool CloseStream(OpenFile& file);
	static FILE* OpenTemporary(const char* szPath, const char* szMode, std::string& sTempPath, int& iError);
	static FILE* OpenExisting(const char* szPath, int iFlags, const char* szMode, int& iError);

	std::mutex m_TableLock;
	std::unordered_map<int, OpenFile> m_OpenFiles;
};
