#pragma once
// VoxelRunCodec: the run-length form of a chunk's cells while the chunk is unloaded.
//
// Format: a sequence of 15-byte records, no header, little-endian:
//   0  1  active flag of the run's cells
//   1  4  colour
//   5  8  owner field (the 8 bytes as stored)
//   13 1  0x3B (';')
//   14 1  run length - 1 (0 to 255)
// The runs cover the cells in index order; a run holds 1 to 256 consecutive cells with equal active byte,
// colour and owner field.
//
// Contract:
// - Encode appends the runs of the cells to the byte vector and never fails.
// - Decode writes the runs from the first cell on and checks every record before it writes it: a stream whose
//   length is not a whole number of records, a record without its 0x3B marker, or runs reaching past the cell
//   count are rejected, and the cells are then all left zero. Runs that cover fewer cells than there are leave
//   the rest untouched. The stream is never read past its size.
// - Pure functions over caller memory: safe on any thread for memory no other thread touches.
#include "core/ecs/systems/physics/Voxel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum E_RunDecodeResult
{
	RD_OK = 0,
	RD_TRUNCATED,   // the stream ends inside a record
	RD_BAD_MARKER,  // a record lacks its 0x3B byte
	RD_OVERFLOW,    // the runs cover more cells than the chunk has
};

class VoxelRunCodec
{
public:
	static constexpr size_t s_uiRecordSize = 15;
	static constexpr size_t s_uiMaxRun = 256;
	static constexpr uint8_t s_uiMarker = 0x3B;

	static void Encode(const Voxel* pCells, size_t uiCellCount, std::vector<uint8_t>& out);
	// On success *pCovered (when given) receives the number of cells the runs covered.
	static E_RunDecodeResult Decode(const uint8_t* pData, size_t uiSize, Voxel* pCells, size_t uiCellCount,
	                                size_t* pCovered = nullptr);
	// The log text of a result ("truncated run data", ...).
	static const char* Describe(E_RunDecodeResult eResult);
};
