#pragma once
// Builds .vox file bytes for tests: a MAIN chunk holding SIZE / XYZI pairs and an optional RGBA palette.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tes::test
{
struct VoxVoxel
{
	uint8_t x, y, z, i;
};

class VoxFileBuilder
{
public:
	// Appends one model: a SIZE chunk (file axes, Z up) and an XYZI chunk with the voxels.
	VoxFileBuilder& Model(int32_t iX, int32_t iY, int32_t iZ, const std::vector<VoxVoxel>& voxels);
	// Appends a SIZE chunk alone (a frame without voxel records).
	VoxFileBuilder& SizeOnly(int32_t iX, int32_t iY, int32_t iZ);
	// Appends an RGBA chunk: colors[k] becomes palette entry k + 1 (the 256th value is dropped by readers).
	VoxFileBuilder& Palette(const std::array<uint32_t, 256>& colors);
	// Appends any chunk with raw content.
	VoxFileBuilder& Chunk(const char* szId, const std::vector<uint8_t>& content, int32_t iChildrenSize = 0);
	VoxFileBuilder& Version(int32_t iVersion)
	{
		m_iVersion = iVersion;
		return *this;
	}

	std::vector<uint8_t> Build() const;

	static void PutU32(std::vector<uint8_t>& out, uint32_t uiValue);

private:
	std::vector<uint8_t> m_Children;
	int32_t m_iVersion = 150;
};
} // namespace tes::test
