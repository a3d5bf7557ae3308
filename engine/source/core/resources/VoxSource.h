#pragma once
// Where the .vox reader takes its bytes from: a buffer in memory or a file opened through the file system.
// Reads are by absolute offset; a read past the end fails.
#include <cstddef>
#include <cstdint>

class FileSystem;

namespace tes::resources
{
class VoxSource
{
public:
	virtual ~VoxSource() = default;
	// Total size in bytes, or -1 when it cannot be told.
	virtual int64_t GetSize() = 0;
	virtual bool Read(int64_t iOffset, void* pDestination, size_t uiBytes) = 0;
};

class VoxMemorySource final : public VoxSource
{
public:
	VoxMemorySource(const uint8_t* pData, size_t uiSize) : m_pData(pData), m_uiSize(uiSize) {}
	int64_t GetSize() override;
	bool Read(int64_t iOffset, void* pDestination, size_t uiBytes) override;

private:
	const uint8_t* m_pData;
	size_t m_uiSize;
};

// Reads an open handle; seeks only when a read does not continue where the last one ended.
class VoxFileSource final : public VoxSource
{
public:
	VoxFileSource(FileSystem* pFileSystem, int iHandle) : m_pFileSystem(pFileSystem), m_iHandle(iHandle) {}
	int64_t GetSize() override;
	bool Read(int64_t iOffset, void* pDestination, size_t uiBytes) override;

private:
	FileSystem* m_pFileSystem;
	int m_iHandle;
	int64_t m_iSize = -1;
	int64_t m_iPosition = 0;
};
} // namespace tes::resources
