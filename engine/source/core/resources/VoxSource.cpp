/*
 * Serves absolute-offset reads to the .vox parser from memory or an open file, checking the range
 * before any data is read. A file source needs GetSize before its first Read, which fails while
 * the size is unknown.
 */
#include "core/resources/VoxSource.h"

#include "core/FileSystem.h"

#include <climits>
#include <cstring>

namespace tes::resources
{
int64_t VoxMemorySource::GetSize()
{
	return m_uiSize > size_t(INT64_MAX) ? -1 : int64_t(m_uiSize);
}

bool VoxMemorySource::Read(int64_t iOffset, void* pDestination, size_t uiBytes)
{
	// Subtracting from the size, not adding to the offset, keeps a huge byte count from wrapping
	// past the check.
	if (iOffset < 0 || uint64_t(iOffset) > m_uiSize || uiBytes > m_uiSize - size_t(iOffset))
		return false;
	if (uiBytes > 0)
		std::memcpy(pDestination, m_pData + iOffset, uiBytes);
	return true;
}

int64_t VoxFileSource::GetSize()
{
	// The file system rewinds on GetSize; its seeks take 32-bit offsets, so larger files are refused.
	m_iSize = m_pFileSystem->GetSize(m_iHandle);
	m_iPosition = 0;
	if (m_iSize < 0 || m_iSize > INT_MAX)
		m_iSize = -1;
	return m_iSize;
}

bool VoxFileSource::Read(int64_t iOffset, void* pDestination, size_t uiBytes)
{
	if (m_iSize < 0 || iOffset < 0 || iOffset > m_iSize || uiBytes > uint64_t(m_iSize - iOffset))
		return false;
	if (iOffset != m_iPosition)
	{
		int64_t iStatus = 0;
		if (m_pFileSystem->Seek(m_iHandle, int(iOffset), 0, &iStatus) != FSR_OK || iStatus != 0)
			return false;
		m_iPosition = iOffset;
	}
	size_t uiRead = 0;
	const FSResult eResult = m_pFileSystem->Read(m_iHandle, pDestination, 1, uiBytes, &uiRead);
	// Counts the bytes really read, so the tracked position also follows a short read.
	m_iPosition += int64_t(uiRead);
	return eResult == FSR_OK && uiRead == uiBytes;
}
} // namespace tes::resources
