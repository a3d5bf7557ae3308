/*
 * Checks the run-length format in which chunk voxels are stored: cells go through Encode into
 * 15-byte records and back through Decode. Round trips cover uniform, layered and random data, and
 * the other tests pin the record bytes, the three decode errors and partial streams. Decode
 * targets are filled with values that differ from the expected result, so a cell that was wrongly
 * skipped or left uncleared shows up.
 */
#include "core/ecs/systems/chunk/VoxelRunCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Zeroing the whole struct first gives any padding bytes a fixed value too.
Voxel Cell(uint8_t bActive, uint32_t uiColor, uint64_t uiOwner)
{
	Voxel voxel;
	std::memset(&voxel, 0, sizeof(voxel));
	voxel.m_bActive = bActive;
	voxel.m_uiColor = uiColor;
	voxel.m_uiOwnerID = uiOwner;
	return voxel;
}

// Compares field by field instead of with memcmp, so padding has no influence.
bool SameCells(const std::vector<Voxel>& a, const std::vector<Voxel>& b)
{
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); ++i)
	{
		if (a[i].m_bActive != b[i].m_bActive || a[i].m_uiColor != b[i].m_uiColor || a[i].m_uiOwnerID != b[i].m_uiOwnerID)
			return false;
	}
	return true;
}

// A 32 x 16 x 32 chunk in the engine's cell order.
constexpr uint32_t W = 32, H = 16, D = 32;

std::vector<Voxel> Terrain()
{
	std::vector<Voxel> cells(size_t(W) * H * D, Cell(0, 0, 0));
	for (uint32_t z = 0; z < D; ++z)
		for (uint32_t x = 0; x < W; ++x)
		{
			// Column heights step from 1 to 6 in 4 x 8 patches, for example 1 + (31 / 4 + 31 / 8)
			// % 6 = 5 at the far corner. Columns of 4 or more have an owned cell at y = 3, which
			// breaks runs by owner.
			const uint32_t uiTop = 1 + (x / 4 + z / 8) % 6;
			for (uint32_t y = 0; y < uiTop; ++y)
				cells[x + W * (y + H * z)] = Cell(1, y == 0 ? 0xff323232u : 0xff2080f0u, y == 3 ? 77 : 0);
		}
	return cells;
}

std::vector<Voxel> Noise()
{
	// The fixed seed makes a failure repeatable.
	std::mt19937_64 random(12345);
	std::vector<Voxel> cells(size_t(W) * H * D);
	for (Voxel& voxel : cells)
		voxel = Cell(uint8_t(random() & 1), uint32_t(random()), random());
	return cells;
}
}

TEST(VoxelRunCodec, RoundTripsAirTerrainAndNoise)
{
	const std::vector<Voxel> air(size_t(W) * H * D, Cell(0, 0, 0));
	struct Case
	{
		const char* szName;
		std::vector<Voxel> cells;
	} cases[] = {{"air", air}, {"terrain", Terrain()}, {"noise", Noise()}};
	for (const Case& c : cases)
	{
		std::vector<uint8_t> runs;
		VoxelRunCodec::Encode(c.cells.data(), c.cells.size(), runs);
		ASSERT_EQ(runs.size() % VoxelRunCodec::s_uiRecordSize, 0u) << c.szName;
		std::vector<Voxel> decoded(c.cells.size(), Cell(1, 0xdeadbeef, 9));
		size_t uiCovered = 0;
		EXPECT_EQ(VoxelRunCodec::Decode(runs.data(), runs.size(), decoded.data(), decoded.size(), &uiCovered), RD_OK) << c.szName;
		EXPECT_EQ(uiCovered, c.cells.size()) << c.szName;
		EXPECT_TRUE(SameCells(decoded, c.cells)) << c.szName;
	}
}

TEST(VoxelRunCodec, RunsHoldAtMost256EqualCells)
{
	// Uniform air: one run per 256 cells (32,768 runs for a 256 x 128 x 256 chunk).
	std::vector<Voxel> air(size_t(256) * 128 * 256, Cell(0, 0, 0));
	std::vector<uint8_t> runs;
	VoxelRunCodec::Encode(air.data(), air.size(), runs);
	// 256 * 128 * 256 = 8,388,608 cells, divided by 256 cells per run.
	EXPECT_EQ(runs.size(), 32768u * 15u);

	std::vector<Voxel> cells(257, Cell(1, 0xff00ff00u, 0));
	runs.clear();
	VoxelRunCodec::Encode(cells.data(), cells.size(), runs);
	ASSERT_EQ(runs.size(), 30u);
	// 257 cells split into 256 + 1, and the length byte stores one less: 255, then 0.
	EXPECT_EQ(runs[14], 255);
	EXPECT_EQ(runs[29], 0);
	// The record layout: active, colour and owner little-endian, the marker, length - 1.
	const uint8_t expected[15] = {1, 0x00, 0xff, 0x00, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0x3B, 255};
	EXPECT_EQ(std::memcmp(runs.data(), expected, 15), 0);

	// Cells that differ only in their owner field start a new run.
	std::vector<Voxel> owners = {Cell(1, 5, 1), Cell(1, 5, 1), Cell(1, 5, 2)};
	runs.clear();
	VoxelRunCodec::Encode(owners.data(), owners.size(), runs);
	ASSERT_EQ(runs.size(), 30u);
	// Two equal cells give length byte 1. The owner starts at byte 5, after one byte of active
	// flag and four of colour.
	EXPECT_EQ(runs[14], 1);
	EXPECT_EQ(runs[5], 1);
	EXPECT_EQ(runs[15 + 5], 2);
}

TEST(VoxelRunCodec, MalformedStreamsFailAndLeaveNoCells)
{
	std::vector<Voxel> source(600, Cell(1, 0xff0000ffu, 3));
	std::vector<uint8_t> good;
	VoxelRunCodec::Encode(source.data(), source.size(), good); // 256 + 256 + 88

	std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
	std::vector<uint8_t> badMarker = good;
	// Byte 13 of the second record is its marker. The first record is still valid, so the check
	// below also shows that cells decoded before the error are cleared again.
	badMarker[15 + 13] = 0;
	std::vector<uint8_t> tooLong = good;
	tooLong[2 * 15 + 14] = 255; // the third run now reaches cell 768 of 600

	struct Case
	{
		const char* szName;
		const std::vector<uint8_t>* pRuns;
		E_RunDecodeResult eExpected;
	} cases[] = {{"truncated", &truncated, RD_TRUNCATED}, {"marker", &badMarker, RD_BAD_MARKER}, {"overflow", &tooLong, RD_OVERFLOW}};
	for (const Case& c : cases)
	{
		std::vector<Voxel> cells(source.size(), Cell(1, 7, 7));
		// A nonzero start value shows that a failed decode resets the count itself.
		size_t uiCovered = 99;
		EXPECT_EQ(VoxelRunCodec::Decode(c.pRuns->data(), c.pRuns->size(), cells.data(), cells.size(), &uiCovered), c.eExpected) << c.szName;
		EXPECT_EQ(uiCovered, 0u) << c.szName;
		EXPECT_TRUE(SameCells(cells, std::vector<Voxel>(source.size(), Cell(0, 0, 0)))) << c.szName;
	}
}

TEST(VoxelRunCodec, ShortStreamsLeaveTheRestAndEmptyStreamsNothing)
{
	std::vector<Voxel> source(10, Cell(1, 1, 0));
	std::vector<uint8_t> runs;
	VoxelRunCodec::Encode(source.data(), source.size(), runs);

	std::vector<Voxel> cells(20, Cell(0, 9, 0));
	size_t uiCovered = 0;
	EXPECT_EQ(VoxelRunCodec::Decode(runs.data(), runs.size(), cells.data(), cells.size(), &uiCovered), RD_OK);
	EXPECT_EQ(uiCovered, 10u);
	// Cell 9 is the last one the ten-cell run covers; cell 10 keeps its earlier colour.
	EXPECT_EQ(cells[9].m_uiColor, 1u);
	EXPECT_EQ(cells[10].m_uiColor, 9u);

	// A null stream of length zero is valid, and the covered count is an optional argument.
	EXPECT_EQ(VoxelRunCodec::Decode(nullptr, 0, cells.data(), cells.size()), RD_OK);
	EXPECT_EQ(cells[0].m_uiColor, 1u);
}
