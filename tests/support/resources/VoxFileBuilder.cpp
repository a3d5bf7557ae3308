/*
 * Assembles a .vox file in memory. The chunk methods append to one child buffer in call order and
 * return the builder for chaining; Build then wraps that buffer in the file header and the MAIN
 * chunk.
 */
#include "resources/VoxFileBuilder.h"

namespace tes::test
{
// Writes the low byte first, whatever the host's byte order: 150 becomes 96 00 00 00 in hex.
void VoxFileBuilder::PutU32(std::vector<uint8_t>& out, uint32_t uiValue)
{
	for (int i = 0; i < 4; ++i)
		out.push_back(static_cast<uint8_t>(uiValue >> (8 * i)));
}

// szId must have at least four characters. iChildrenSize is only written into the header; no child
// bytes follow from it.
VoxFileBuilder& VoxFileBuilder::Chunk(const char* szId, const std::vector<uint8_t>& content, int32_t iChildrenSize)
{
	m_Children.insert(m_Children.end(), szId, szId + 4);
	PutU32(m_Children, static_cast<uint32_t>(content.size()));
	PutU32(m_Children, static_cast<uint32_t>(iChildrenSize));
	m_Children.insert(m_Children.end(), content.begin(), content.end());
	return *this;
}

VoxFileBuilder& VoxFileBuilder::SizeOnly(int32_t iX, int32_t iY, int32_t iZ)
{
	std::vector<uint8_t> size;
	PutU32(size, static_cast<uint32_t>(iX));
	PutU32(size, static_cast<uint32_t>(iY));
	PutU32(size, static_cast<uint32_t>(iZ));
	return Chunk("SIZE", size);
}

VoxFileBuilder& VoxFileBuilder::Model(int32_t iX, int32_t iY, int32_t iZ, const std::vector<VoxVoxel>& voxels)
{
	SizeOnly(iX, iY, iZ);
	std::vector<uint8_t> xyzi;
	// The count precedes four bytes per voxel, so two voxels give 12 content bytes.
	PutU32(xyzi, static_cast<uint32_t>(voxels.size()));
	for (const VoxVoxel& v : voxels)
		xyzi.insert(xyzi.end(), {v.x, v.y, v.z, v.i});
	return Chunk("XYZI", xyzi);
}

VoxFileBuilder& VoxFileBuilder::Palette(const std::array<uint32_t, 256>& colors)
{
	std::vector<uint8_t> rgba;
	for (uint32_t uiColor : colors)
		PutU32(rgba, uiColor);
	return Chunk("RGBA", rgba);
}

std::vector<uint8_t> VoxFileBuilder::Build() const
{
	std::vector<uint8_t> out = {'V', 'O', 'X', ' '};
	PutU32(out, static_cast<uint32_t>(m_iVersion));
	out.insert(out.end(), {'M', 'A', 'I', 'N'});
	PutU32(out, 0);
	// MAIN has no content of its own, only children: one two-voxel model makes 24 + 24 = 48 here.
	PutU32(out, static_cast<uint32_t>(m_Children.size()));
	out.insert(out.end(), m_Children.begin(), m_Children.end());
	return out;
}
} // namespace tes::test
