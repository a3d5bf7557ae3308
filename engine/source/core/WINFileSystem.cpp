/*
 * Maps integer handles to C streams and makes plain writes atomic. Open either starts a temporary
 * file beside the target or opens the file itself, then enters the stream in a table; the other
 * operations look the handle up there. Write errors of a save are remembered in its entry, and
 * closing it decides whether the temporary file replaces the target or is deleted. Asynchronous
 * reads run the same Read from a job, so the handle and the request must stay valid until the job
 * has finished. Temporary files left by processes that have ended are cleared from the working
 * directory by Initialize.
 */
#include "core/WINFileSystem.h"

#include "core/threading/JobManager.h"

#include <cassert>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Atomic because several threads may open saves at once; together with the process id it gives
// each attempt its own name.
std::atomic<uint64_t> s_uiTempCounter{0};

std::string ErrorText(int iError)
{
	char szBuffer[256];
	// GNU strerror_r: thread-safe, returns the text (maybe not in szBuffer).
	return strerror_r(iError, szBuffer, sizeof(szBuffer));
}

bool IsAtomicSave(int iFlags)
{
	// Only a bare FSO_WRITE counts. With FSO_READ the stream is read-only, and with FSO_APPEND the
	// old contents must stay, so neither may start from an empty temporary file.
	return (iFlags & FSO_WRITE) != 0 && (iFlags & (FSO_READ | FSO_APPEND)) == 0;
}

// "a", "a+" and "w" streams write; "r" streams do not.
bool IsWritable(int iFlags)
{
	return (iFlags & FSO_APPEND) != 0 || ((iFlags & FSO_WRITE) != 0 && (iFlags & FSO_READ) == 0);
}

constexpr const char* kTempMarker = ".tmp.";

// The process id in a name "<target>.tmp.<pid>.<n>", or 0 when the name has another form.
long TemporaryOwner(const std::string& sName)
{
	// The last marker is the one OpenTemporary added, even if the target's own name contains
	// ".tmp.". "Settings.tss.tmp.4711.3" gives 4711; a marker at position 0 has no target name
	// before it and is rejected.
	const size_t uiMarker = sName.rfind(kTempMarker);
	if (uiMarker == std::string::npos || uiMarker == 0)
		return 0;
	const std::string sRest = sName.substr(uiMarker + std::strlen(kTempMarker));
	const size_t uiDot = sRest.find('.');
	if (uiDot == std::string::npos || uiDot == 0 || uiDot + 1 == sRest.size())
		return 0;
	// Only the first dot may be something other than a digit, so "4711.3.bak" is rejected. This
	// keeps the clean-up away from files that merely resemble a temporary one.
	for (size_t i = 0; i < sRest.size(); ++i)
	{
		if (i != uiDot && (sRest[i] < '0' || sRest[i] > '9'))
			return 0;
	}
	return std::strtol(sRest.substr(0, uiDot).c_str(), nullptr, 10);
}

// Makes a rename durable; failure here loses nothing that is not already on disk, so it is ignored.
void SyncParentDirectory(const std::string& sPath)
{
	const size_t uiSlash = sPath.find_last_of('/');
	// "a.txt" gives ".", "/a.txt" gives "/" and "Content/a.txt" gives "Content".
	const std::string sDirectory = uiSlash == std::string::npos ? "." : (uiSlash == 0 ? "/" : sPath.substr(0, uiSlash));
	const int iFd = open(sDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (iFd >= 0)
	{
		fsync(iFd);
		close(iFd);
	}
}
} // namespace

WINFileSystem::WINFileSystem() = default;

WINFileSystem::WINFileSystem(Application* pApplication) : FileSystem(pApplication)
{
}

WINFileSystem::WINFileSystem(JobManager* pJobManager) : FileSystem(pJobManager)
{
}

WINFileSystem::~WINFileSystem()
{
	// Queued reads must not outlive the file system; a running one is waited for.
	if (m_pJobManager != nullptr)
		m_pJobManager->RemoveJobGroup(m_iJobGroupId);
	// Saves still open are completed here, not dropped. It comes after the job group is removed
	// because a running read still uses its stream.
	CloseAll();
}

std::string WINFileSystem::GetOpenMode(int iFlags)
{
	std::string sMode;
	if ((iFlags & FSO_READ) && (iFlags & FSO_APPEND))
		sMode = "a+";
	else if (iFlags & FSO_READ)
		sMode = "r";
	else if ((iFlags & FSO_WRITE) && (iFlags & FSO_APPEND))
		sMode = "a";
	else if (iFlags & FSO_WRITE)
		sMode = "w";
	else
		return sMode;

	if (iFlags & FSO_BINARY)
		sMode += "b";
	return sMode;
}

FILE* WINFileSystem::OpenTemporary(const char* szPath, const char* szMode, std::string& sTempPath, int& iError)
{
	struct stat targetStat;
	// Without an existing target the new file simply gets 0666 reduced by the umask.
	const bool bTargetExists = stat(szPath, &targetStat) == 0;
	if (bTargetExists && !S_ISREG(targetStat.st_mode))
	{
		// A directory, FIFO or device in place of the file is never replaced.
		iError = S_ISDIR(targetStat.st_mode) ? EISDIR : EINVAL;
		return nullptr;
	}

	// A name can already be taken, for example by a leftover of an earlier process with the same
	// id. Each try draws a new number; after 100 collisions the open fails with EEXIST.
	for (int iAttempt = 0; iAttempt < 100; ++iAttempt)
	{
		// The temporary file sits in the target's own directory because rename cannot move a file
		// across file systems.
		sTempPath =
			std::string(szPath) + kTempMarker + std::to_string(getpid()) + "." + std::to_string(++s_uiTempCounter);
		// O_EXCL makes the call fail rather than open anything that already has this name, a
		// symbolic link included.
		const int iFd = open(sTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
		if (iFd < 0)
		{
			if (errno == EEXIST)
				continue;
			iError = errno;
			return nullptr;
		}
		// The saved file keeps the permissions of the one it replaces.
		if (bTargetExists)
			fchmod(iFd, targetStat.st_mode & 07777);

		// On success the stream owns the descriptor and fclose closes it. On failure it is still
		// ours, so it is closed and the empty file removed.
		FILE* pStream = fdopen(iFd, szMode);
		if (pStream == nullptr)
		{
			iError = errno;
			close(iFd);
			unlink(sTempPath.c_str());
			return nullptr;
		}
		return pStream;
	}
	iError = EEXIST;
	return nullptr;
}

FILE* WINFileSystem::OpenExisting(const char* szPath, int iFlags, const char* szMode, int& iError)
{
	const bool bAppend = (iFlags & FSO_APPEND) != 0;
	// O_NOCTTY keeps a terminal device opened by mistake from becoming the controlling terminal
	// before the type check refuses it.
	int iOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
	if (bAppend)
		iOpenFlags |= ((iFlags & FSO_READ) ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
	else
		iOpenFlags |= O_RDONLY;
	const int iFd = open(szPath, iOpenFlags, 0666);
	if (iFd < 0)
	{
		iError = errno;
		return nullptr;
	}
	struct stat info;
	// The check is made on the open descriptor, not the path, so it concerns the very file that
	// will be read, even if the path is replaced meanwhile.
	if (fstat(iFd, &info) != 0 || !S_ISREG(info.st_mode))
	{
		iError = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
		close(iFd);
		return nullptr;
	}
	// Regular files never block; later reads and writes wait as usual.
	fcntl(iFd, F_SETFL, fcntl(iFd, F_GETFL) & ~O_NONBLOCK);
	FILE* pStream = fdopen(iFd, szMode);
	if (pStream == nullptr)
	{
		iError = errno;
		close(iFd);
	}
	return pStream;
}

// Returns a handle, or 0 with errno set to the reason. For an atomic save, success only means that
// the temporary file exists; the target is untouched until Close.
int WINFileSystem::Open(const char* szPath, int iFlags)
{
	assert(szPath != nullptr);
	const std::string sMode = GetOpenMode(iFlags);

	FILE* pStream = nullptr;
	std::string sTempPath;
	int iError = 0;
	if (sMode.empty())
		iError = EINVAL;
	else if (szPath[0] == '\0')
		iError = ENOENT; // as fopen says; a save would otherwise make its temporary file in the working directory
	else if (IsAtomicSave(iFlags))
		pStream = OpenTemporary(szPath, sMode.c_str(), sTempPath, iError);
	else
		pStream = OpenExisting(szPath, iFlags, sMode.c_str(), iError);

	if (pStream == nullptr)
	{
		const bool bQuiet = iError == ENOENT && (iFlags & FSO_OPTIONAL) != 0;
		if (!bQuiet)
		{
			const std::string sWhy = sMode.empty() ? ErrorText(iError) : DescribeOpenError(iError);
			std::printf("Failed to open file with error: %s: %s\n", sWhy.c_str(), szPath);
		}
		// Set again last, because formatting and printing the message may have changed errno.
		errno = iError;
		return 0;
	}

	std::lock_guard lock(m_TableLock);
	const int iHandle = NextHandle();
	m_OpenFiles.emplace(iHandle, OpenFile{pStream, szPath, iFlags, std::move(sTempPath), 0});
	return iHandle;
}

// The pointer is used after the lock is released. That holds while other handles come and go, but
// closing this handle destroys the entry, so no thread may close a handle that another is still
// using.
WINFileSystem::OpenFile* WINFileSystem::FindOpenFile(int iHandle)
{
	std::lock_guard lock(m_TableLock);
	auto it = m_OpenFiles.find(iHandle);
	return it != m_OpenFiles.end() ? &it->second : nullptr;
}

// For an atomic save the order is flush, fsync, close, rename. Syncing before the rename keeps a
// crash from leaving the target's name on incomplete data. The first error is kept and skips the
// later steps, except fclose, which has to run to release the stream.
bool WINFileSystem::CloseStream(OpenFile& file)
{
	if (file.m_sTempPath.empty())
	{
		const bool bClosed = std::fclose(file.m_pStream) == 0;
		// A failed close of a stream that was only read loses no data, so it still counts as
		// success.
		if (!bClosed && IsWritable(file.m_iFlags))
		{
			std::printf("Failed to save file with error: %s\n", ErrorText(errno).c_str());
			return false;
		}
		return true;
	}

	// Starting from the remembered write error means that a save with one short write is never
	// renamed over the target, even if the later flush succeeds.
	int iError = file.m_iWriteError;
	if (iError == 0 && std::fflush(file.m_pStream) != 0)
		iError = errno;
	if (iError == 0 && fsync(fileno(file.m_pStream)) != 0)
		iError = errno;
	if (std::fclose(file.m_pStream) != 0 && iError == 0)
		iError = errno;
	if (iError == 0 && (file.m_iFlags & FSO_NO_REPLACE) != 0)
		iError = RenameNoReplace(file.m_sTempPath, file.m_sPath);
	else if (iError == 0 && std::rename(file.m_sTempPath.c_str(), file.m_sPath.c_str()) != 0)
		iError = errno;

	if (iError != 0)
	{
		// The target keeps its previous contents.
		unlink(file.m_sTempPath.c_str());
		// An existing target of a no-replace save is the caller's to handle (it takes the next name).
		if (iError != EEXIST || (file.m_iFlags & FSO_NO_REPLACE) == 0)
			std::printf("Failed to save file with error: %s: %s\n", ErrorText(iError).c_str(), file.m_sPath.c_str());
		// unlink and printf may have changed errno, and a caller of a no-replace save needs to see
		// EEXIST.
		errno = iError;
		return false;
	}
	SyncParentDirectory(file.m_sPath);
	return true;
}

FSResult WINFileSystem::Close(int iHandle)
{
	// The entry is moved out under the lock, so a second Close of the same handle finds nothing.
	// The slow flush and sync then run without holding up other threads.
	OpenFile file;
	{
		std::lock_guard lock(m_TableLock);
		auto it = m_OpenFiles.find(iHandle);
		if (it == m_OpenFiles.end())
		{
			std::printf("Failed to close file, invalid handle: %" PRId32 "\n", static_cast<int32_t>(iHandle));
			return FSR_INVALID_HANDLE;
		}
		file = std::move(it->second);
		m_OpenFiles.erase(it);
	}
	return CloseStream(file) ? FSR_OK : FSR_WRITE_INCOMPLETE;
}

FSResult WINFileSystem::Read(int iHandle, void* pBuffer, size_t uiElementSize, size_t uiCount, size_t* pElementsRead)
{
	OpenFile* pFile = FindOpenFile(iHandle);
	if (pFile == nullptr)
	{
		std::printf("Failed to read file, invalid handle: %" PRId32 "\n", static_cast<int32_t>(iHandle));
		return FSR_INVALID_HANDLE;
	}
	if ((pFile->m_iFlags & (FSO_READ | FSO_WRITE)) == 0)
	{
		std::printf("Failed to read file, invalid open flags for handle: %" PRId32 "\n", static_cast<int32_t>(iHandle));
		return FSR_INVALID_OPEN_FLAGS;
	}

	// fread counts whole elements: 10 elements of 4 bytes asked from a 30-byte file give 7 and
	// FSR_READ_INCOMPLETE. The count is stored for a short read too.
	const size_t uiRead = std::fread(pBuffer, uiElementSize, uiCount, pFile->m_pStream);
	if (pElementsRead != nullptr)
		*pElementsRead = uiRead;
	if (uiRead == uiCount)
		return FSR_OK;

	std::printf("Failed to read %" PRId64 " bytes\nActual bytes read %" PRId64 "\n", static_cast<int64_t>(uiCount),
		static_cast<int64_t>(uiRead));
	return FSR_READ_INCOMPLETE;
}

FSResult WINFileSystem::ReadAsync(FSReadRequest* pRequest)
{
	// The handle is checked now for an early answer and again by Read when the job runs; one
	// closed in between makes the callback receive FSR_INVALID_HANDLE.
	if (pRequest == nullptr || FindOpenFile(pRequest->m_iHandle) == nullptr)
		return FSR_INVALID_HANDLE;

	JobGroup* pGroup = m_pJobManager != nullptr ? m_pJobManager->FindJobGroup(m_iJobGroupId) : nullptr;
	if (pGroup == nullptr)
	{
		// The job system has stopped: nothing would ever run the read.
		std::printf("Failed to queue read, no file job group for handle: %" PRId32 "\n",
			static_cast<int32_t>(pRequest->m_iHandle));
		return FSR_READ_INCOMPLETE;
	}

	auto* pJob = new GenericJob<FSResult>(
		[this, pRequest]() {
			return Read(pRequest->m_iHandle, pRequest->m_pBuffer, pRequest->m_uiElementSize, pRequest->m_uiCount,
				&pRequest->m_uiElementsRead);
		},
		[pRequest](FSResult eResult) {
			if (pRequest->m_OnReadFinished)
				pRequest->m_OnReadFinished(pRequest, eResult);
		});
	pJob->m_eThreadType = JT_FILE_IO;
	pGroup->QueueJob(pJob);
	// This only says that the read was queued. Its result reaches the caller through
	// m_OnReadFinished.
	return FSR_OK;
}

FSResult WINFileSystem::Write(int iHandle, const void* pData, size_t uiElementSize, size_t uiCount)
{
	OpenFile* pFile = FindOpenFile(iHandle);
	if (pFile == nullptr)
	{
		std::printf("Failed to write file, invalid handle: %" PRId32 "\n", static_cast<int32_t>(iHandle));
		return FSR_INVALID_HANDLE;
	}
	if ((pFile->m_iFlags & (FSO_READ | FSO_WRITE)) == 0)
	{
		std::printf("Failed to write file, invalid open flags for handle: %" PRId32 "\n", static_cast<int32_t>(iHandle));
		return FSR_INVALID_OPEN_FLAGS;
	}

	// Cleared so that a short write which sets no errno is recorded as EIO and not as some older,
	// unrelated error.
	errno = 0;
	const size_t uiWritten = std::fwrite(pData, uiElementSize, uiCount, pFile->m_pStream);
	if (uiWritten == uiCount)
		return FSR_OK;

	// Only the first failure is kept, as later ones are often just its consequences.
	if (pFile->m_iWriteError == 0)
		pFile->m_iWriteError = errno != 0 ? errno : EIO;
	std::printf("Failed to write %" PRId64 " bytes\nActual bytes written %" PRId64 "\n", static_cast<int64_t>(uiCount),
		static_cast<int64_t>(uiWritten));
	return FSR_WRITE_INCOMPLETE;
}

int64_t WINFileSystem::GetSize(int iHandle)
{
	OpenFile* pFile = FindOpenFile(iHandle);
	if (pFile == nullptr)
	{
		std::printf("Failed to get file size, invalid handle: %" PRId32, static_cast<int32_t>(iHandle));
		return 0;
	}
	// The size is found by moving to the end, and the position is then reset to the start. Calling
	// this in the middle of reading loses the place.
	fseeko(pFile->m_pStream, 0, SEEK_END);
	const int64_t iSize = ftello(pFile->m_pStream);
	std::rewind(pFile->m_pStream);
	return iSize;
}

int64_t WINFileSystem::Tell(int iHandle)
{
	OpenFile* pFile = FindOpenFile(iHandle);
	if (pFile == nullptr)
	{
		std::printf("Failed to get current indicator value, invalid handle: %" PRId32, static_cast<int32_t>(iHandle));
		return 0;
	}
	return ftello(pFile->m_pStream);
}

FSResult WINFileSystem::Seek(int iHandle, int iOffset, int iOrigin, int64_t* pStatus)
{
	OpenFile* pFile = FindOpenFile(iHandle);
	if (pFile == nullptr)
	{
		std::printf("Failed to seek file, invalid handle: %" PRId32, static_cast<int32_t>(iHandle));
		return FSR_INVALID_HANDLE;
	}
	// The outcome of the seek itself goes to pStatus, 0 or -1; the return value speaks only for
	// the handle.
	const int iStatus = fseeko(pFile->m_pStream, iOffset, iOrigin);
	if (pStatus != nullptr)
		*pStatus = iStatus;
	return FSR_OK;
}

int WINFileSystem::RemoveLeftoverTemporaries(const std::string& sDirectory)
{
	DIR* pDirectory = opendir(sDirectory.c_str());
	if (pDirectory == nullptr)
		return 0;
	int iRemoved = 0;
	while (const dirent* pEntry = readdir(pDirectory))
	{
		// Signal 0 sends nothing and only tests whether the process exists. ESRCH alone proves
		// that it is gone; EPERM means that it runs under another user, so its file stays.
		const long lOwner = TemporaryOwner(pEntry->d_name);
		// Only the saves of a process that is gone: another running instance keeps its own.
		if (lOwner <= 0 || lOwner == getpid() || kill(pid_t(lOwner), 0) == 0 || errno != ESRCH)
			continue;
		const std::string sPath = sDirectory + "/" + pEntry->d_name;
		struct stat info;
		// lstat looks at the entry itself, so a link is removed as a link and its target is left
		// alone.
		if (lstat(sPath.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) &&
			unlink(sPath.c_str()) == 0)
			++iRemoved;
	}
	closedir(pDirectory);
	return iRemoved;
}

void WINFileSystem::Initialize()
{
	RemoveLeftoverTemporaries(".");
	std::printf("Windows file system Initialized\n");
}

void WINFileSystem::CloseAll()
{
	std::unordered_map<int, OpenFile> openFiles;
	{
		std::lock_guard lock(m_TableLock);
		// Swapping empties the table at once, which makes all handles invalid before the first
		// stream is closed, and the lock is not held during the syncs.
		openFiles.swap(m_OpenFiles);
	}
	for (auto& [iHandle, file] : openFiles)
		CloseStream(file);
}

void WINFileSystem::Deinitialize()
{
	CloseAll();
	std::printf("Windows file system Deinitialized\n");
}
