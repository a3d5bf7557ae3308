/*
 * Builds whole-file reads and saves on the virtual handle calls Open, GetSize, Read, Write and
 * Close, so they work with whichever subclass supplies those. Both readers share one template that
 * opens, reads and closes, and empties the output on failure; errno carries the reason from Open
 * out to the caller. The constructors take a job group, and two static helpers supply a shared
 * local instance and a rename that refuses an existing target.
 */
#include "core/FileSystem.h"

#include "core/Application.h"
#include "core/threading/JobManager.h"

#include "core/WINFileSystem.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

std::atomic<int> FileSystem::s_iLastHandle{0};

FileSystem::FileSystem(Application* pApplication) : FileSystem(&pApplication->GetJobManager())
{
	m_pApplication = pApplication;
}

FileSystem::FileSystem(JobManager* pJobManager) : m_pJobManager(pJobManager)
{
	assert(pJobManager != nullptr);
	m_iJobGroupId = m_pJobManager->CreateJobGroup();
}

namespace
{
// Reads the open file whole into a container of bytes; the file is closed by the caller.
template <typename Container>
E_FileRead ReadOpenFile(FileSystem& files, int iHandle, Container& data, size_t uiMaxBytes, int& iError)
{
	// GetSize also rewinds to the start.
	const int64_t iSize = files.GetSize(iHandle);
	if (iSize < 0)
	{
		iError = EIO;
		return E_FileRead::FR_UNREADABLE;
	}
	// Checked before the resize, so an oversized file causes no large allocation; iError stays 0,
	// since no call failed.
	if (static_cast<uint64_t>(iSize) > uiMaxBytes)
		return E_FileRead::FR_TOO_LARGE;
	data.resize(static_cast<size_t>(iSize));
	if (data.empty())
		return E_FileRead::FR_OK;
	size_t uiRead = 0;
	// With an element size of 1, uiRead counts bytes, so a file that shrank after GetSize is
	// caught here.
	if (files.Read(iHandle, data.data(), 1, data.size(), &uiRead) != FSR_OK || uiRead != data.size())
	{
		iError = EIO;
		return E_FileRead::FR_UNREADABLE;
	}
	return E_FileRead::FR_OK;
}

template <typename Container>
E_FileRead ReadWhole(FileSystem& files, const std::string& sPath, Container& data, size_t uiMaxBytes, int iExtraFlags,
	int* pError)
{
	data.clear();
	int iError = 0;
	E_FileRead eResult = E_FileRead::FR_UNREADABLE;
	// Cleared so that an older error is not taken for this one; if Open fails and sets no errno,
	// the file counts as missing.
	errno = 0;
	const int iHandle = files.Open(sPath.c_str(), FSO_READ | FSO_BINARY | (iExtraFlags & FSO_OPTIONAL));
	if (iHandle == 0)
	{
		iError = errno != 0 ? errno : ENOENT;
		eResult = iError == ENOENT ? E_FileRead::FR_MISSING : E_FileRead::FR_UNREADABLE;
	}
	else
	{
		eResult = ReadOpenFile(files, iHandle, data, uiMaxBytes, iError);
		files.Close(iHandle);
	}
	if (eResult != E_FileRead::FR_OK)
		data.clear();
	if (pError != nullptr)
		*pError = iError;
	return eResult;
}
} // namespace

E_FileRead FileSystem::ReadWholeFile(const std::string& sPath, std::vector<uint8_t>& data, size_t uiMaxBytes,
	int iExtraFlags, int* pError)
{
	return ReadWhole(*this, sPath, data, uiMaxBytes, iExtraFlags, pError);
}

E_FileRead FileSystem::ReadWholeFile(const std::string& sPath, std::string& sText, size_t uiMaxBytes, int iExtraFlags,
	int* pError)
{
	return ReadWhole(*this, sPath, sText, uiMaxBytes, iExtraFlags, pError);
}

bool FileSystem::SaveWholeFile(const std::string& sPath, const void* pData, size_t uiSize, int iExtraFlags)
{
	errno = 0;
	const int iHandle = Open(sPath.c_str(), FSO_WRITE | FSO_BINARY | (iExtraFlags & FSO_NO_REPLACE));
	if (iHandle == 0)
		return false;
	const bool bWritten = uiSize == 0 || Write(iHandle, pData, 1, uiSize) == FSR_OK;
	// Close runs even after a failed write, to release the handle, and may change errno. The
	// write's value is put back only if Close succeeded; otherwise Close's own errno stands.
	const int iWriteError = errno;
	const bool bClosed = Close(iHandle) == FSR_OK;
	if (bClosed && !bWritten)
		errno = iWriteError;
	return bWritten && bClosed;
}

FileSystem& FileSystem::GetLocal()
{
	static WINFileSystem s_Local;
	return s_Local;
}

int FileSystem::RenameNoReplace(const std::string& sFrom, const std::string& sTo)
{
	if (renameat2(AT_FDCWD, sFrom.c_str(), AT_FDCWD, sTo.c_str(), RENAME_NOREPLACE) == 0)
		return 0;
	// Only these two lead to the hard-link fallback; other errors, such as EEXIST, are final.
	if (errno != EINVAL && errno != ENOSYS)
		return errno;
	// File systems without the flag: a hard link never replaces either.
	if (link(sFrom.c_str(), sTo.c_str()) != 0)
		return errno;
	unlink(sFrom.c_str());
	return 0;
}

std::string FileSystem::DescribeOpenError(int iError)
{
	return iError == EINVAL ? std::string("Not a regular file") : std::string(std::strerror(iError));
}
