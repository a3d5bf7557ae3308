/*
 * Reads a whole regular file into a string under a size limit, and replaces a file through a
 * temporary one so that its path does not show half-written text. Both transfer loops continue
 * after partial transfers and interrupted calls.
 */
#include "core/serialization/ClassFileIO.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tes::serialization
{
ReadResult ReadWholeFile(const std::string& sPath, std::string& sOut, size_t uiMaxBytes)
{
	sOut.clear();
	const int fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return ReadResult::CannotOpen;
	struct stat info = {};
	// Queries the open descriptor, not the path, so type and size belong to the file being read.
	if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
	{
		::close(fd);
		return ReadResult::ReadFailed;
	}
	if (static_cast<unsigned long long>(info.st_size) > uiMaxBytes)
	{
		::close(fd);
		return ReadResult::TooLarge;
	}
	sOut.resize(static_cast<size_t>(info.st_size));
	size_t uiDone = 0;
	while (uiDone < sOut.size())
	{
		const ssize_t iRead = ::read(fd, sOut.data() + uiDone, sOut.size() - uiDone);
		if (iRead < 0 && errno == EINTR)
			continue;
		if (iRead <= 0)
			break;
		uiDone += static_cast<size_t>(iRead);
	}
	::close(fd);
	// A file that shrank after fstat ends early and counts as a failed read.
	if (uiDone != sOut.size())
	{
		sOut.clear();
		return ReadResult::ReadFailed;
	}
	return ReadResult::Ok;
}

bool WriteFileAtomically(const std::string& sPath, const std::string& sText)
{
	const std::string sTemp = sPath + ".tmp";
	const int fd = ::open(sTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0)
		return false;
	size_t uiDone = 0;
	while (uiDone < sText.size())
	{
		const ssize_t iWritten = ::write(fd, sText.data() + uiDone, sText.size() - uiDone);
		if (iWritten < 0 && errno == EINTR)
			continue;
		if (iWritten <= 0)
			break;
		uiDone += static_cast<size_t>(iWritten);
	}
	bool bOk = uiDone == sText.size();
	// The data is flushed before the rename so that a crash does not leave the final name on
	// incomplete content.
	bOk = bOk && ::fsync(fd) == 0;
	// close stands first in the expression so that it runs even after a failure.
	bOk = (::close(fd) == 0) && bOk;
	bOk = bOk && std::rename(sTemp.c_str(), sPath.c_str()) == 0;
	if (!bOk)
		::unlink(sTemp.c_str());
	return bOk;
}
} // namespace tes::serialization
