// Chunk runs are decoded from memory that the engine itself produced, but a corrupt stream must still fail
// cleanly: never read past the bytes, never write past the chunk. The first two bytes pick the chunk's cell
// count (1 to 65536); the rest is the run stream. A stream that decodes must survive a re-encode unchanged.
#include "core/ecs/systems/chunk/VoxelRunCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uiSize)
{
	if (uiSize < 2)
		return 0;
	const size_t uiCells = (size_t(pData[0]) | size_t(pData[1]) << 8) + 1;
	// Exactly the stream's bytes on the heap, so an over-read is caught.
	std::vector<uint8_t> stream(pData + 2, pData + uiSize);
	std::vector<Voxel> cells(uiCells);
	size_t uiCovered = 0;
	if (VoxelRunCodec::Decode(stream.data(), stream.size(), cells.data(), cells.size(), &uiCovered) != RD_OK)
	{
		for (const Voxel& cell : cells)
			if (cell.m_bActive || cell.m_uiColor || cell.m_uiOwnerID)
				abort();
		return 0;
	}
	if (uiCovered > uiCells)
		abort();
	std::vector<uint8_t> again;
	VoxelRunCodec::Encode(cells.data(), uiCovered, again);
	std::vector<Voxel> decoded(uiCovered);
	if (VoxelRunCodec::Decode(again.data(), again.size(), decoded.data(), decoded.size()) != RD_OK)
		abort();
	for (size_t i = 0; i < uiCovered; ++i)
	{
		if (decoded[i].m_bActive != cells[i].m_bActive || decoded[i].m_uiColor != cells[i].m_uiColor ||
		    decoded[i].m_uiOwnerID != cells[i].m_uiOwnerID)
			abort();
	}
	return 0;
}
