#include "core/ecs/systems/chunk/VoxelRunCodec.h"

#include <cstring>

static_assert(sizeof(Voxel) == 16, "the codec copies whole 16-byte cells");

namespace
{
// The colour and active byte of a cell as one comparable word (owner compared separately).
inline uint64_t ColourKey(const Voxel& voxel) { return uint64_t(voxel.m_bActive) | (uint64_t(voxel.m_uiColor) << 8); }

inline void PutRecord(uint8_t* pOut, const Voxel& voxel, size_t uiLength)
{
	pOut[0] = voxel.m_bActive;
	const uint32_t uiColor = voxel.m_uiColor;
	const uint64_t uiOwner = voxel.m_uiOwnerID;
	for (int i = 0; i < 4; ++i)
		pOut[1 + i] = uint8_t(uiColor >> (8 * i));
	for (int i = 0; i < 8; ++i)
		pOut[5 + i] = uint8_t(uiOwner >> (8 * i));
	pOut[13] = VoxelRunCodec::s_uiMarker;
	pOut[14] = uint8_t(uiLength - 1);
}

inline uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline uint64_t GetU64(const uint8_t* p) { return uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32; }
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
	out.insert(out.end(), staging, staging + uiStaged * s_uiRecordSize);
}

E_RunDecodeResult VoxelRunCodec::Decode(const uint8_t* pData, size_t uiSize, Voxel* pCells, size_t uiCellCount,
                                        size_t* pCovered)
{
	E_RunDecodeResult eResult = RD_OK;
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
		if (uiLength > uiCellCount - uiCell)
		{
			eResult = RD_OVERFLOW;
			break;
		}
		Voxel cell;
		std::memset(&cell, 0, sizeof(cell));
		cell.m_uiOwnerID = GetU64(pRecord + 5);
		cell.m_bActive = pRecord[0] != 0 ? 1 : 0;
		cell.m_uiColor = GetU32(pRecord + 1);
		Voxel* pOut = pCells + uiCell;
		for (size_t k = 0; k < uiLength; ++k)
			pOut[k] = cell;
		uiCell += uiLength;
	}
	if (eResult != RD_OK)
	{
		// Nothing half-decoded survives a bad stream.
		std::memset(static_cast<void*>(pCells), 0, uiCellCount * sizeof(Voxel));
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
