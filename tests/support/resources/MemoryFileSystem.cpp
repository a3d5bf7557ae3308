/*
 * Serves reads from byte vectors through integer handles. Open turns a path into a handle with its
 * own position, Read and Seek move that position, and Close drops it. The bytes are looked up by
 * path on each call, so two handles on one path share data but not position.
 */
#include "resources/MemoryFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tes::test
{
// Returns 0 on failure with the reason in errno; handles count up from 1 and are not reused after
// Close.
int MemoryFileSystem::Open(const char* szPath, int iFlags)
{
	// Recorded before the checks, so failed attempts are listed too.
	m_OpenedPaths.emplace_back(szPath);
	if (!(iFlags & FSO_READ))
	{
		errno = EROFS;
		return 0;
	}
	if (m_Files.find(szPath) == m_Files.end())
	{
		errno = ENOENT;
		return 0;
	}
	m_Open[++m_iLastHandle] = OpenFile{szPath, 0};
	return m_iLastHandle;
}

FSResult MemoryFileSystem::Close(int iHandle)
{
	return m_Open.erase(iHandle) ? FSR_OK : FSR_INVALID_HANDLE;
}

FSResult MemoryFileSystem::Read(int iHandle, void* pBuffer, size_t uiElementSize, size_t uiCount, size_t* pElementsRead)
{
	auto it = m_Open.find(iHandle);
	if (it == m_Open.end())
		return FSR_INVALID_HANDLE;
	const std::vector<uint8_t>& data = m_Files[it->second.m_sPath];
	// The clamp keeps a position beyond the end from wrapping the unsigned subtraction.
	const size_t uiLeft = data.size() - std::min(data.size(), it->second.m_uiPosition);
	// Whole elements only: with 10 bytes, position 4 and two 4-byte elements wanted, 6 bytes
	// remain, one element is copied and the result is FSR_READ_INCOMPLETE.
	const size_t uiElements = uiElementSize ? std::min(uiCount, uiLeft / uiElementSize) : 0;
	if (uiElements)
		std::memcpy(pBuffer, data.data() + it->second.m_uiPosition, uiElements * uiElementSize);
	it->second.m_uiPosition += uiElements * uiElementSize;
	if (pElementsRead)
		*pElementsRead = uiElements;
	return uiElements == uiCount ? FSR_OK : FSR_READ_INCOMPLETE;
}

FSResult MemoryFileSystem::ReadAsync(FSReadRequest*)
{
	return FSR_INVALID_HANDLE;
}

FSResult MemoryFileSystem::Write(int iHandle, const void*, size_t, size_t)
{
	return m_Open.count(iHandle) ? FSR_INVALID_OPEN_FLAGS : FSR_INVALID_HANDLE;
}

int64_t MemoryFileSystem::GetSize(int iHandle)
{
	auto it = m_Open.find(iHandle);
	if (it == m_Open.end())
		return 0;
	// Asking for the size also rewinds the handle.
	it->second.m_uiPosition = 0;
	return static_cast<int64_t>(m_Files[it->second.m_sPath].size());
}

int64_t MemoryFileSystem::Tell(int iHandle)
{
	auto it = m_Open.find(iHandle);
	return it == m_Open.end() ? 0 : static_cast<int64_t>(it->second.m_uiPosition);
}

FSResult MemoryFileSystem::Seek(int iHandle, int iOffset, int iOrigin, int64_t* pStatus)
{
	auto it = m_Open.find(iHandle);
	if (it == m_Open.end())
		return FSR_INVALID_HANDLE;
	const int64_t iSize = static_cast<int64_t>(m_Files[it->second.m_sPath].size());
	// Origin 0 is the start, 1 the current position, anything else the end.
	const int64_t iBase = iOrigin == 0 ? 0 : iOrigin == 1 ? static_cast<int64_t>(it->second.m_uiPosition) : iSize;
	const int64_t iTarget = iBase + iOffset;
	// A target before the start leaves the position alone and is reported through pStatus, not the
	// return value.
	if (iTarget < 0)
	{
		if (pStatus)
			*pStatus = -1;
		return FSR_OK;
	}
	it->second.m_uiPosition = static_cast<size_t>(iTarget);
	if (pStatus)
		*pStatus = 0;
	return FSR_OK;
}
} // namespace tes::test
