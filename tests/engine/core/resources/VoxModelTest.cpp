/*
 * Feeds files built in memory to VoxModel::Parse and checks the frames, palettes and error
 * messages that result. Each SIZE chunk opens a frame, and a frame keeps only its visible voxels,
 * as parallel arrays of packed positions and colours. ParseInto runs the parser and captures what
 * it prints, and Unpack turns a packed position back into coordinates. The cases cover bounds,
 * axis order, dropped records, malformed input and independence from record order.
 */
#include "core/resources/VoxModel.h"
#include "resources/VoxFileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

using tes::test::VoxFileBuilder;
using tes::test::VoxVoxel;

namespace
{
// A cell of a built frame, after the axes were swapped and mirrored. It is relative to the visible
// bounds, so each coordinate runs from 0 to the size minus 1.
struct Unpacked
{
	uint32_t x, y, z;
	bool operator==(const Unpacked&) const = default;
};

// x is in the lowest byte, then y, then z, and the top byte must be 0. For example, 0x130002 gives
// x 2, y 0 and z 19.
Unpacked Unpack(uint32_t uiPacked)
{
	EXPECT_EQ(uiPacked >> 24, 0u);
	return {uiPacked & 0xff, (uiPacked >> 8) & 0xff, (uiPacked >> 16) & 0xff};
}

// Parses the bytes into a fresh model; stdout (the reader's error channel) is captured into sOutput.
bool ParseInto(VoxModel& model, const std::vector<uint8_t>& bytes, std::string* pOutput = nullptr)
{
	testing::internal::CaptureStdout();
	// The result is kept while the capture is ended, so that stdout is restored whether or not
	// parsing succeeded.
	const bool bOk = model.Parse(bytes.data(), bytes.size());
	const std::string sOutput = testing::internal::GetCapturedStdout();
	if (pOutput)
		*pOutput = sOutput;
	return bOk;
}

std::array<uint32_t, 256> TestPalette()
{
	// Chunk entry k becomes palette index k + 1. Index 3 is transparent.
	std::array<uint32_t, 256> colors{};
	// The low bytes name the palette index where the colour should land: entry 0 is 0xff000001 for
	// index 1, and entry 254 is 0xff0000ff for index 255. A shift by one would show in the value
	// itself.
	for (uint32_t k = 0; k < 256; ++k)
		colors[k] = 0xff000000u | (k + 1);
	colors[2] = 0x00abcdefu;
	colors[255] = 0xdeadbeefu; // the 256th chunk value is dropped
	return colors;
}
} // namespace

TEST(VoxModel, ConstructorFillsDefaultPalette)
{
	VoxModel model("m.vox");
	EXPECT_EQ(model.m_DefaultPalette[0], 0u);
	EXPECT_EQ(model.m_DefaultPalette[1], 0xffffffffu);
	EXPECT_EQ(model.m_DefaultPalette[255], 0xff111111u);
	// Alpha 0 hides a voxel, so an entry here that is not opaque would make voxels vanish in files
	// without a palette.
	for (int i = 1; i < 256; ++i)
		EXPECT_EQ(model.m_DefaultPalette[i] >> 24, 0xffu) << i;
	EXPECT_FALSE(model.m_bLoaded);
	// The count starts at 1, for whoever created the model.
	EXPECT_EQ(model.m_iRefCount, 1);
	EXPECT_TRUE(model.m_Frames.empty());
}

TEST(VoxModel, WithoutPaletteChunkUsesDefaultPalette)
{
	VoxModel model("m.vox");
	ASSERT_TRUE(ParseInto(model, VoxFileBuilder().Model(2, 2, 2, {{0, 0, 0, 1}, {1, 1, 1, 8}}).Build()));
	EXPECT_FALSE(model.m_bHasPalette);
	EXPECT_EQ(model.m_iVersion, 150);
	ASSERT_EQ(model.m_Frames.size(), 1u);
	const VoxFrame& frame = model.m_Frames[0];
	ASSERT_EQ(frame.m_uiVisibleCount, 2u);
	EXPECT_EQ(frame.m_pColors[0], 0xffffffffu);
	EXPECT_EQ(frame.m_pColors[1], model.m_DefaultPalette[8]);
	EXPECT_EQ(frame.m_pModel, &model);
	// Parsing assigns no renderer slot, and -1 marks that.
	EXPECT_EQ(frame.m_iModelSlot, -1);
}

TEST(VoxModel, PaletteChunkFillsEntriesOneTo255AndHidesTransparentVoxels)
{
	VoxModel model("m.vox");
	const std::vector<uint8_t> bytes = VoxFileBuilder()
										   .Model(4, 4, 4, {{0, 0, 0, 1}, {3, 3, 3, 3}, {1, 0, 0, 255}, {2, 0, 0, 0}})
										   .Palette(TestPalette())
										   .Build();
	ASSERT_TRUE(ParseInto(model, bytes));
	EXPECT_TRUE(model.m_bHasPalette);
	EXPECT_EQ(model.m_FilePalette[0], 0u);
	EXPECT_EQ(model.m_FilePalette[1], 0xff000001u);
	// This is chunk entry 254. The last chunk value, 0xdeadbeef, must not end up here.
	EXPECT_EQ(model.m_FilePalette[255], 0xff0000ffu);

	// Index 3 has alpha 0 and index 0 is always empty: neither counts for colours, positions or bounds.
	const VoxFrame& frame = model.m_Frames[0];
	// Counts the records in the file, hidden ones included.
	EXPECT_EQ(frame.m_uiVoxelCount, 4u);
	ASSERT_EQ(frame.m_uiVisibleCount, 2u);
	EXPECT_EQ(frame.m_pColors[0], 0xff000001u);
	EXPECT_EQ(frame.m_pColors[1], 0xff0000ffu);
	// The cells left are (0, 0, 0) and (1, 0, 0), so x spans 2. Counting the hidden (2, 0, 0)
	// would give 3, and (3, 3, 3) would give 4.
	EXPECT_EQ(frame.m_Size, glm::vec3(2, 1, 1));
	EXPECT_EQ(frame.m_MinCorner, glm::vec3(0, 0, 0));
}

TEST(VoxModel, BoundsShrinkToVisibleVoxelsAndPositionsAreMirroredYUp)
{
	// SIZE 10 x 20 x 30 with visible voxels over file x 2..4, y 0..19, z 5.
	VoxModel model("m.vox");
	ASSERT_TRUE(ParseInto(
		model, VoxFileBuilder().Model(10, 20, 30, {{2, 0, 5, 1}, {4, 19, 5, 1}, {3, 7, 5, 1}}).Build()));
	const VoxFrame& frame = model.m_Frames[0];
	// Size and corner are in the order file x, file z, file y: x 2..4 gives 3, z 5 gives 1 and y
	// 0..19 gives 20. The corner keeps the file's coordinates, without mirroring.
	EXPECT_EQ(frame.m_Size, glm::vec3(3, 1, 20));
	EXPECT_EQ(frame.m_MinCorner, glm::vec3(2, 5, 0));
	ASSERT_EQ(frame.m_uiVisibleCount, 3u);
	// File x and y are mirrored within the bounds and z becomes the height: (4 - x, z - 5, 19 -
	// y). The third voxel (3, 7, 5) therefore becomes (1, 0, 12).
	EXPECT_EQ(Unpack(frame.m_pPositions[0]), (Unpacked{2, 0, 19}));
	EXPECT_EQ(Unpack(frame.m_pPositions[1]), (Unpacked{0, 0, 0}));
	EXPECT_EQ(Unpack(frame.m_pPositions[2]), (Unpacked{1, 0, 12}));
}

TEST(VoxModel, FullExtentModelPacksEveryAxisIntoOneByte)
{
	VoxModel model("m.vox");
	ASSERT_TRUE(ParseInto(model, VoxFileBuilder().Model(256, 256, 256, {{0, 0, 0, 1}, {255, 255, 255, 2}}).Build()));
	const VoxFrame& frame = model.m_Frames[0];
	// A size of 256 still packs into bytes, because the coordinates stop at 255.
	EXPECT_EQ(frame.m_Size, glm::vec3(256, 256, 256));
	EXPECT_EQ(Unpack(frame.m_pPositions[0]), (Unpacked{255, 0, 255}));
	EXPECT_EQ(Unpack(frame.m_pPositions[1]), (Unpacked{0, 255, 0}));

	// A SIZE far beyond what a byte coordinate can reach only bounds nothing.
	VoxModel huge("huge.vox");
	ASSERT_TRUE(ParseInto(huge, VoxFileBuilder().Model(INT32_MAX, INT32_MAX, 300, {{4, 5, 6, 1}, {200, 5, 255, 1}}).Build()));
	EXPECT_EQ(huge.m_Frames[0].m_uiVisibleCount, 2u);
	// Only the visible voxels count: x 4..200 gives 197, z 6..255 gives 250 and y gives 1.
	// Multiplying the SIZE values here would overflow, so the build must not depend on a grid of
	// that size.
	EXPECT_EQ(huge.m_Frames[0].m_Size, glm::vec3(197, 250, 1));
}

TEST(VoxModel, RecordsOutsideSizeAndRepeatedCellsAreDropped)
{
	// SIZE 2 x 2 x 2: records at x = 2, y = 5 or z = 200 lie outside it; (1, 1, 1) appears twice.
	VoxModel model("m.vox");
	ASSERT_TRUE(ParseInto(model, VoxFileBuilder()
									 .Model(2, 2, 2,
										 {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 5, 0, 1}, {1, 1, 1, 2}, {0, 0, 200, 1},
											 {1, 1, 1, 3}})
									 .Build()));
	const VoxFrame& frame = model.m_Frames[0];
	EXPECT_EQ(frame.m_uiVoxelCount, 6u);
	// Of six records, three lie outside and one repeats a cell, which leaves two.
	ASSERT_EQ(frame.m_uiVisibleCount, 2u);
	EXPECT_EQ(frame.m_Size, glm::vec3(2, 2, 2));
	EXPECT_EQ(frame.m_pColors[1], model.m_DefaultPalette[2]); // the first record of a cell wins
	// Checks the packed positions as well as the size, since a record let through from outside
	// would show up as a coordinate of 2 or more.
	for (uint32_t i = 0; i < frame.m_uiVisibleCount; ++i)
	{
		const Unpacked p = Unpack(frame.m_pPositions[i]);
		EXPECT_LT(p.x, 2u);
		EXPECT_LT(p.y, 2u);
		EXPECT_LT(p.z, 2u);
	}
}

TEST(VoxModel, AnimationFramesBuildInOrderAndAnEmptyFrameStaysAlone)
{
	VoxModel model("walk.anim.vox");
	// The palette is added after the models but decides whether the voxel of the last frame is
	// visible, so frames can only be built once the chunks have been read.
	const std::vector<uint8_t> bytes = VoxFileBuilder()
										   .Model(3, 3, 3, {{0, 0, 0, 1}})
										   .Model(3, 3, 3, {})
										   .SizeOnly(3, 3, 3)
										   .Model(3, 3, 3, {{1, 1, 1, 1}, {2, 2, 2, 1}})
										   .Model(3, 3, 3, {{0, 0, 0, 3}}) // colour 3 has alpha 0 in the palette below
										   .Palette(TestPalette())
										   .Build();
	ASSERT_TRUE(ParseInto(model, bytes));
	// Five SIZE chunks give five frames. Empty ones keep their place, since dropping one would
	// shift the index of the frames after it.
	ASSERT_EQ(model.m_Frames.size(), 5u);
	EXPECT_EQ(model.m_Frames[0].m_uiVisibleCount, 1u);
	EXPECT_EQ(model.m_Frames[1].m_uiVisibleCount, 0u);
	EXPECT_EQ(model.m_Frames[1].m_pColors, nullptr);
	// This SIZE has no voxel chunk, and the voxels of the next model must not slip into it.
	EXPECT_EQ(model.m_Frames[2].m_uiVisibleCount, 0u);
	EXPECT_EQ(model.m_Frames[3].m_uiVisibleCount, 2u);
	EXPECT_EQ(model.m_Frames[3].m_Size, glm::vec3(2, 2, 2));
	EXPECT_EQ(model.m_Frames[4].m_uiVisibleCount, 0u);
	// A frame whose voxels are all hidden ends up like an empty one, with size 0 and not the
	// bounds of its hidden records.
	EXPECT_EQ(model.m_Frames[4].m_Size, glm::vec3(0, 0, 0));
}

TEST(VoxModel, UnknownChunksAreSkippedAndVoxelsBeforeAnySizeBelongToNoFrame)
{
	std::vector<uint8_t> xyzi;
	// The content is a voxel count followed by four bytes for each record: x, y, z and colour
	// index.
	VoxFileBuilder::PutU32(xyzi, 1);
	xyzi.insert(xyzi.end(), {0, 0, 0, 1});
	VoxModel model("m.vox");
	ASSERT_TRUE(ParseInto(model, VoxFileBuilder()
									 .Chunk("XYZI", xyzi)
									 .Chunk("nTRN", {1, 2, 3, 4, 5})
									 .Model(1, 1, 1, {{0, 0, 0, 1}})
									 .Chunk("MATL", std::vector<uint8_t>(40, 7))
									 .Build()));
	// The "nTRN" content is 5 bytes long, so the SIZE after it is found only if unknown chunks are
	// skipped by their stated size, without padding.
	ASSERT_EQ(model.m_Frames.size(), 1u);
	EXPECT_EQ(model.m_Frames[0].m_uiVisibleCount, 1u);
}

TEST(VoxModel, MalformedFilesFailWithAMessageAndNoFrames)
{
	const std::vector<uint8_t> good = VoxFileBuilder().Model(2, 2, 2, {{0, 0, 0, 1}}).Build();
	// Overwrites bytes in place, so the length stays the same and just the chosen field is wrong.
	// Offset plus byte count must stay inside the good file, because memcpy does not grow it.
	auto patched = [&](size_t uiOffset, std::vector<uint8_t> bytes) {
		std::vector<uint8_t> out = good;
		std::memcpy(out.data() + uiOffset, bytes.data(), bytes.size());
		return out;
	};
	auto truncated = [&](size_t uiSize) { return std::vector<uint8_t>(good.begin(), good.begin() + uiSize); };
	std::vector<uint8_t> xyziTooMany;
	// The chunk claims three voxels but carries eight bytes, enough for two.
	VoxFileBuilder::PutU32(xyziTooMany, 3);
	xyziTooMany.insert(xyziTooMany.end(), {0, 0, 0, 1, 1, 1, 1, 1});

	// Layout of good: magic 0, version 4, MAIN 8 (children size at 16), SIZE at 20 (content size at 24,
	// x at 32), XYZI at 44 (content size at 48, count at 56).
	struct Case
	{
		const char* szName;
		std::vector<uint8_t> bytes;
		const char* szMessage;
	};
	// Patched numbers are little-endian 32-bit values: 0xff four times is -1, {0xf0, 0xff, 0xff,
	// 0xff} is -16, and {0x00, 0x01, 0x00, 0x00} is 256, more than MAIN holds. The huge voxel
	// count is 2147483647, which would overflow 32 bits when multiplied by four bytes, so the
	// check has to avoid that. A palette of 1020 bytes is one colour short of 256 times 4.
	const std::vector<Case> cases = {
		{"empty", {}, "The file is truncated"},
		{"magic", patched(0, {'V', 'O', 'X', 'X'}), "The magic number does not match"},
		{"version 200", VoxFileBuilder().Version(200).Model(1, 1, 1, {}).Build(), "The version does not match"},
		{"no main", patched(8, {'M', 'A', 'I', 'X'}), "The main chunk could not found"},
		{"header only", truncated(8), "The file is truncated"},
		{"main past the file", truncated(good.size() - 1), "A chunk does not fit in its parent chunk"},
		{"negative main size", patched(16, {0xff, 0xff, 0xff, 0xff}), "A chunk size is negative"},
		{"negative chunk size", patched(24, {0xf0, 0xff, 0xff, 0xff}), "A chunk size is negative"},
		{"chunk past main", patched(24, {0x00, 0x01, 0x00, 0x00}), "A chunk does not fit in its parent chunk"},
		{"negative model size", patched(32, {0xfe, 0xff, 0xff, 0xff}), "A model size is negative"},
		{"huge voxel count", patched(56, {0xff, 0xff, 0xff, 0x7f}), "The voxel count exceeds its chunk"},
		{"voxel count past chunk", VoxFileBuilder().SizeOnly(2, 2, 2).Chunk("XYZI", xyziTooMany).Build(),
			"The voxel count exceeds its chunk"},
		{"small size chunk", VoxFileBuilder().Chunk("SIZE", {1, 0, 0, 0}).Build(), "A size chunk is too small"},
		{"small palette", VoxFileBuilder().Chunk("RGBA", std::vector<uint8_t>(1020, 1)).Build(),
			"The palette chunk is too small"},
		{"partial chunk header", [&] { auto b = VoxFileBuilder().Model(1, 1, 1, {}).Build(); b.insert(b.end(), 6, 0);
			// MAIN's children size grows with the six appended bytes, so they count as part of
			// MAIN but are too few for a 12-byte chunk header. Without this the sizes would not
			// cover them.
			b[16] += 6; return b; }(), "The file is truncated"},
	};
	for (const Case& c : cases)
	{
		VoxModel model("m.vox");
		std::string sOutput;
		EXPECT_FALSE(ParseInto(model, c.bytes, &sOutput)) << c.szName;
		EXPECT_EQ(sOutput, std::string("[Error] MV_VoxelModel :: ") + c.szMessage + "\n") << c.szName;
		// A failure must leave nothing behind even when it comes late: the partial chunk header is
		// met after a complete model was read.
		EXPECT_TRUE(model.m_Frames.empty()) << c.szName;
		EXPECT_EQ(model.m_iVersion, 0) << c.szName;
		EXPECT_FALSE(model.m_bHasPalette) << c.szName;
	}
}

TEST(VoxModel, ParsingAgainReplacesTheFrames)
{
	VoxModel model("m.vox");
	ASSERT_TRUE(ParseInto(model, VoxFileBuilder().Model(1, 1, 1, {{0, 0, 0, 1}}).Model(1, 1, 1, {}).Build()));
	ASSERT_TRUE(ParseInto(model, VoxFileBuilder().Model(1, 1, 1, {{0, 0, 0, 1}}).Build()));
	// The first parse left two frames, so appending would give three.
	EXPECT_EQ(model.m_Frames.size(), 1u);
}

TEST(VoxModel, RecordOrderDoesNotChangeTheBuiltFrame)
{
	// The same voxels sorted x-y-z, sorted z-y-x, and shuffled with repeats and hidden records mixed in.
	std::vector<VoxVoxel> sorted;
	// Colour indices run from 1 to 200, so no voxel is hidden by index 0, and the 250 used for the
	// repeat below cannot occur by itself.
	for (uint8_t x = 1; x < 6; ++x)
		for (uint8_t y = 0; y < 4; ++y)
			for (uint8_t z = 2; z < 5; ++z)
				if ((x + y + z) % 3 != 0)
					sorted.push_back({x, y, z, uint8_t(1 + (x * 7 + y * 3 + z) % 200)});
	std::vector<VoxVoxel> reversedAxes = sorted;
	std::sort(reversedAxes.begin(), reversedAxes.end(), [](const VoxVoxel& a, const VoxVoxel& b) {
		return std::tie(a.z, a.y, a.x) < std::tie(b.z, b.y, b.x);
	});
	std::vector<VoxVoxel> shuffled = sorted;
	std::reverse(shuffled.begin(), shuffled.end());
	std::swap(shuffled[1], shuffled[7]);
	// Must come after the original, because the first record of a cell wins. Placed before it,
	// colour 250 would replace the expected one.
	shuffled.push_back(VoxVoxel{shuffled[0].x, shuffled[0].y, shuffled[0].z, 250}); // repeat: dropped
	shuffled.insert(shuffled.begin() + 3, VoxVoxel{0, 0, 0, 0});                     // hidden
	shuffled.push_back(VoxVoxel{9, 9, 9, 1});                                         // outside SIZE

	auto build = [](const std::vector<VoxVoxel>& voxels) {
		VoxModel model("m.vox");
		EXPECT_TRUE(ParseInto(model, VoxFileBuilder().Model(8, 8, 8, voxels).Build()));
		const VoxFrame& frame = model.m_Frames.at(0);
		// The order of the built voxels may follow the records, so they are compared as a set of
		// position and colour pairs. Comparing its size with the count shows that no pair was
		// built twice.
		std::set<std::pair<uint32_t, uint32_t>> cells;
		for (uint32_t i = 0; i < frame.m_uiVisibleCount; ++i)
			cells.emplace(frame.m_pPositions[i], frame.m_pColors[i]);
		EXPECT_EQ(cells.size(), frame.m_uiVisibleCount);
		// In the order x, z, y: x 1..5 gives 5, z 2..4 gives 3 and y 0..3 gives 4. The hidden
		// voxel at the origin and the one at (9, 9, 9) would widen these bounds if they were
		// counted.
		EXPECT_EQ(frame.m_Size, glm::vec3(5, 3, 4));
		EXPECT_EQ(frame.m_MinCorner, glm::vec3(1, 2, 0));
		return cells;
	};
	const auto expected = build(sorted);
	// Shows that the reference build lost no voxel, so the two comparisons below are made against
	// the complete set.
	EXPECT_EQ(expected.size(), sorted.size());
	EXPECT_EQ(build(reversedAxes), expected);
	EXPECT_EQ(build(shuffled), expected);
}
