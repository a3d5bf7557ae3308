/*
 * Turns cells into fixed-size run records and back, keeping no state between calls. Encoding
 * extends a run while owner, colour and active byte match, and stages records before appending
 * them. Decoding checks a record, then expands it; the first failure ends the loop and clears the
 * whole output.
 */
#include "core/ecs/systems/chunk/VoxelRunCodec.h"

#include <cstddef>
#include <cstring>

static_assert(sizeof(Voxel) == 16, "the codec copies whole 16-byte cells");
static_assert(offsetof(Voxel, m_uiOwnerID) == 0 && offsetof(Voxel, m_bActive) == 8 && offsetof(Voxel, m_uiColor) == 12,
              "the decoder writes cells as two words");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "runs are little-endian, as is the cell memory");

namespace
{
// The colour and active byte of a cell as one comparable word (owner compared separately).
inline uint64_t ColourKey(const Voxel& voxel) { return uint64_t(voxel.m_bActive) | (uint64_t(voxel.m_uiColor) << 8); }

inline void PutRecord(uint8_t* pOut, const Voxel& voxel, size_t uiLength)
{
	pOut[0] = voxel.m_bActive;
	std::memcpy(pOut + 1, &voxel.m_uiColor, 4);
	std::memcpy(pOut + 5, &voxel.m_uiOwnerID, 8);
	pOut[13] = VoxelRunCodec::s_uiMarker;
	pOut[14] = uint8_t(uiLength - 1);
}

}

void VoxelRunCodec::Encode(const Voxel* pCells, size_t uiCellCount, std::vector<uint8_t>& out)
{
	// Records are staged in a small buffer and appended in blocks: no per-record growth of the vector.
	constexpr size_t uiBatch = 256;
	uint8_t staging[uiBatch * s_uiRecordSize];
	size_t uiStaged = 0;
	size_t i = 0;
	while (i < uiCellCount)
	{
		const Voxel& first = pCells[i];
		const uint64_t uiOwner = first.m_uiOwnerID;
		const uint64_t uiKey = ColourKey(first);
		// Caps the run at 256 cells or the end of the input: 300 equal cells give records of 256
		// and 44, stored as 255 and 43.
		size_t uiEnd = i + (uiCellCount - i < s_uiMaxRun ? uiCellCount - i : s_uiMaxRun);
		size_t n = i + 1;
		while (n < uiEnd && pCells[n].m_uiOwnerID == uiOwner && ColourKey(pCells[n]) == uiKey)
			++n;
		PutRecord(staging + uiStaged * s_uiRecordSize, first, n - i);
		if (++uiStaged == uiBatch)
		{
			out.insert(out.end(), staging, staging + uiStaged * s_uiRecordSize);
			uiStaged = 0;
		}
		i = n;
	}
	// Flushes the last partial batch; with no cells, or after an exact multiple of 256 records,
	// this appends nothing.
	out.insert(out.end(), staging, staging + uiStaged * s_uiRecordSize);
}

E_RunDecodeResult VoxelRunCodec::Decode(const uint8_t* pData, size_t uiSize, Voxel* pCells, size_t uiCellCount,
                                        size_t* pCovered)
{
	E_RunDecodeResult eResult = RD_OK;
	// An empty stream passes this check and decodes as RD_OK with no cells written.
	if (uiSize % s_uiRecordSize != 0)
		eResult = RD_TRUNCATED;
	const size_t uiRecords = uiSize / s_uiRecordSize;
	size_t uiCell = 0;
	for (size_t r = 0; r < uiRecords && eResult == RD_OK; ++r)
	{
		const uint8_t* pRecord = pData + r * s_uiRecordSize;
		if (pRecord[13] != s_uiMarker)
		{
			eResult = RD_BAD_MARKER;
			break;
		}
		const size_t uiLength = size_t(pRecord[14]) + 1;
		// uiCell never exceeds uiCellCount, so the subtraction cannot wrap: with 100 cells and 90
		// written, a length of 11 is rejected before its first cell is written.
		if (uiLength > uiCellCount - uiCell)
		{
			eResult = RD_OVERFLOW;
			break;
		}
		// A cell is written as its 16 bytes: the owner word, then the active byte, zero padding and the colour.
		uint64_t uiOwner;
		uint32_t uiColor;
		std::memcpy(&uiOwner, pRecord + 5, 8);
		std::memcpy(&uiColor, pRecord + 1, 4);
		// The encoder stores the active byte as it is; here any nonzero value becomes 1. The shift
		// by 32 puts the colour at byte 12 of the cell and leaves bytes 9 to 11 zero.
		const uint64_t uiTail = uint64_t(pRecord[0] != 0 ? 1 : 0) | (uint64_t(uiColor) << 32);
		uint64_t cell[2] = {uiOwner, uiTail};
		uint8_t* pOut = reinterpret_cast<uint8_t*>(pCells + uiCell);
		for (size_t k = 0; k < uiLength; ++k)
			std::memcpy(pOut + k * sizeof(Voxel), cell, sizeof(Voxel));
		uiCell += uiLength;
	}
	if (eResult != RD_OK)
	{
		// Nothing half-decoded survives a bad stream.
		std::memset(static_cast<void*>(pCells), 0, uiCellCount * sizeof(Voxel));
		// Makes pCovered report 0 after a failure, even when earlier records had been expanded.
		uiCell = 0;
	}
	if (pCovered)
		*pCovered = uiCell;
	return eResult;
}

const char* VoxelRunCodec::Describe(E_RunDecodeResult eResult)
{
	switch (eResult)
	{
	case RD_OK: return "ok";
	case RD_TRUNCATED: return "truncated run data";
	case RD_BAD_MARKER: return "run record without its marker";
	case RD_OVERFLOW: return "runs reach past the chunk";
	}
	return "unknown";
}
