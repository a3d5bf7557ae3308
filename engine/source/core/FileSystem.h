#pragma once
// FileSystem: the engine's interface to files, through integer handles.
//
// Contract:
// - Open returns a handle >= 1 from one process-wide counter (never reused, not even after close), or 0 when
//   the file cannot be opened; errno then tells why (ENOENT: the file is missing). A handle is valid from a
//   successful Open until its Close (or Deinitialize).
// - Files are opened for reading only when they are regular files, and opening never blocks (a FIFO or a
//   device is refused, never waited on).
// - Failures come back as return values with a message on standard output, never as exceptions.
// - Opening with FSO_WRITE (without FSO_READ or FSO_APPEND) saves atomically: the data goes to a temporary file
//   beside the target, which Close flushes, syncs to disk and renames over the target. Until then the target is
//   untouched; a save that failed anywhere (a short write, the flush, the sync, the rename) leaves it untouched.
//   The temporary file is created exclusively under a name of its own ("<target>.tmp.<process>.<n>"), never
//   through a symbolic link; Initialize removes such files that a killed run left in the working directory.
// - A short write is a failure (FSR_WRITE_INCOMPLETE), never success.
// - The handle table and the handle counter may be used from any thread; one handle must not be used by two
//   threads at once (an asynchronous read owns its handle until its completion has run).
// - ReadAsync reads on the job system's file thread through the file system's own job group; the request's
//   completion runs on the main thread in JobManager::ProcessFinishedJobs. The request must outlive it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Application;
class JobManager;

enum FSOpenFlags : int
{
	FSO_READ = 1,
	FSO_WRITE = 2,
	FSO_APPEND = 4,
	FSO_PLUS = 8,
	FSO_BINARY = 16,
	// With FSO_WRITE: the save fails (errno EEXIST) when the target exists, so an earlier file is never replaced.
	FSO_NO_REPLACE = 32,
	// With FSO_READ: a missing file is not reported (optional files).
	FSO_OPTIONAL = 64,
};

enum class E_FileRead
{
	FR_OK,
	FR_MISSING,    // no such file
	FR_UNREADABLE, // exists but cannot be opened or read (permissions, a directory, a FIFO, an I/O error)
	FR_TOO_LARGE,  // larger than the caller's limit; nothing was read
};

enum FSResult : int
{
	FSR_OK = 0,
	FSR_INVALID_HANDLE = 2,
	FSR_INVALID_OPEN_FLAGS = 3,
	FSR_READ_INCOMPLETE = 4,
	// Fewer bytes reached the file than were given, or a save could not be completed.
	FSR_WRITE_INCOMPLETE = 5,
};

struct FSReadRequest
{
	int m_iHandle = 0;
	void* m_pBuffer = nullptr;
	size_t m_uiElementSize = 0;
	size_t m_uiCount = 0;
	size_t m_uiElementsRead = 0;
	std::function<void(FSReadRequest*, FSResult)> m_OnReadFinished;
};

class FileSystem
{
public:
	// Creates the file system's job group in the application's job manager.
	explicit FileSystem(Application* pApplication);
	// For use without an Application (tools, tests): the job group comes from the given manager.
	explicit FileSystem(JobManager* pJobManager);
	virtual ~FileSystem() = default;

	FileSystem(const FileSystem&) = delete;
	FileSystem& operator=(const FileSystem&) = delete;

	virtual int Open(const char* szPath, int iFlags) = 0;
	virtual FSResult Close(int iHandle) = 0;
	virtual FSResult Read(int iHandle, void* pBuffer, size_t uiElementSize, size_t uiCount, size_t* pElementsRead) = 0;
	virtual FSResult ReadAsync(FSReadRequest* pRequest) = 0;
	virtual FSResult Write(int iHandle, const void* pData, size_t uiElementSize, size_t uiCount) = 0;
	virtual int64_t GetSize(int iHandle) = 0;
	virtual int64_t Tell(int iHandle) = 0;
	virtual FSResult Seek(int iHandle, int iOffset, int iOrigin, int64_t* pStatus) = 0;
	virtual void Initialize() = 0;
	virtual void Deinitialize() = 0;

	int GetJobGroupId() const { return m_iJobGroupId; }

	// The one whole-file reader: the file at sPath, at most uiMaxBytes, through this file system's handles.
	// data is empty unless the result is FR_OK; *pError (when given) receives errno of a failure.
	// iExtraFlags may add FSO_OPTIONAL.
	E_FileRead ReadWholeFile(const std::string& sPath, std::vector<uint8_t>& data, size_t uiMaxBytes,
		int iExtraFlags = 0, int* pError = nullptr);
	E_FileRead ReadWholeFile(const std::string& sPath, std::string& sText, size_t uiMaxBytes, int iExtraFlags = 0,
		int* pError = nullptr);
	// The one atomic save: the whole of pData replaces the file at sPath, or the file is left as it was.
	// iExtraFlags may add FSO_NO_REPLACE. False on any failure, with errno set.
	bool SaveWholeFile(const std::string& sPath, const void* pData, size_t uiSize, int iExtraFlags = 0);

	// A file system over the local files for code that has none of its own (tools, tests, class files read
	// before the application's); it has no job group, so ReadAsync fails. Thread-safe like any other.
	static FileSystem& GetLocal();

	// Renames a local file without ever replacing an existing target: 0, or the errno (EEXIST when the
	// target exists), which errno also holds.
	static int RenameNoReplace(const std::string& sFrom, const std::string& sTo);
	// The text for errno of a failed open of a file that was asked for with valid flags ("Not a regular file"
	// for EINVAL, which Open sets for a directory-less non-regular file such as a FIFO).
	static std::string DescribeOpenError(int iError);

protected:
	// No job group: ReadAsync is not available.
	FileSystem() = default;

	// Takes the next handle of the process-wide counter.
	static int NextHandle() { return ++s_iLastHandle; }

	Application* m_pApplication = nullptr;
	JobManager* m_pJobManager = nullptr;
	int m_iJobGroupId = -1;

	static std::atomic<int> s_iLastHandle;
};
