/*
 * Turns a .vox file into per-frame arrays of colours and packed positions. Load opens the file and
 * hands it to Parse, which walks all chunks to collect frames, raw records and the palette before
 * it builds anything, since a palette chunk may follow the voxels it colours. Each frame is built
 * in two passes: one finds the bounds and count of the visible records, the other packs them into
 * arrays of that size. Sounds are attached last, once parsing has succeeded.
 */
#include "core/resources/VoxModel.h"

#include "core/FileSystem.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/managers/ModelManager.h"
#include "core/resources/ResourceFile.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/SoundReference.h"
#include "core/resources/VoxDefaultPalette.h"
#include "core/resources/VoxSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int32_t kVoxVersion = 150;
constexpr int64_t kChunkHeaderSize = 12;
// MagicaVoxel models are at most 256 voxels along each axis; file coordinates are bytes.
constexpr int32_t kMaxExtent = 256;

void PrintError(const char* szError)
{
	std::printf("[Error] MV_VoxelModel :: %s\n", szError);
}

// Assembles the value low byte first, so host byte order and alignment do not matter: 96 00 00 00
// gives 150.
uint32_t ReadU32(const uint8_t* p)
{
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t ReadI32(const uint8_t* p)
{
	return static_cast<int32_t>(ReadU32(p));
}

bool IsId(const uint8_t* p, const char* szId)
{
	return std::memcmp(p, szId, 4) == 0;
}

// Offsets are absolute in the source and 64-bit, so adding two 32-bit sizes cannot overflow.
// Children follow the content, and m_iEnd lies past both.
struct ChunkHeader
{
	uint8_t m_Id[4];
	int64_t m_iContentBegin;
	int64_t m_iContentSize;
	int64_t m_iEnd;
};

// Reads the chunk header at iPos; the chunk must lie within [iPos, iParentEnd).
bool ReadChunkHeader(tes::resources::VoxSource& source, int64_t iPos, int64_t iParentEnd, ChunkHeader& header)
{
	uint8_t bytes[12];
	if (iParentEnd - iPos < kChunkHeaderSize || !source.Read(iPos, bytes, kChunkHeaderSize))
	{
		PrintError("The file is truncated");
		return false;
	}
	const int32_t iContent = ReadI32(bytes + 4);
	const int32_t iChildren = ReadI32(bytes + 8);
	if (iContent < 0 || iChildren < 0)
	{
		PrintError("A chunk size is negative");
		return false;
	}
	std::memcpy(header.m_Id, bytes, 4);
	// Neither size includes the header: a chunk at 20 with 12 content bytes and no children has
	// its content at 32 and ends at 44.
	header.m_iContentBegin = iPos + kChunkHeaderSize;
	header.m_iContentSize = iContent;
	header.m_iEnd = header.m_iContentBegin + int64_t(iContent) + int64_t(iChildren);
	if (header.m_iEnd > iParentEnd)
	{
		PrintError("A chunk does not fit in its parent chunk");
		return false;
	}
	return true;
}

// Bounds in file axes, both ends inclusive. The minimum starts at 255 and the maximum at 0 so that
// the first kept record sets both; when m_uiKept is 0 they mean nothing.
struct FrameBounds
{
	uint32_t m_uiMinX = 255, m_uiMinY = 255, m_uiMinZ = 255;
	uint32_t m_uiMaxX = 0, m_uiMaxY = 0, m_uiMaxZ = 0;
	uint32_t m_uiKept = 0;
	// Kept records come in strictly increasing x-y-z or z-y-x order, so no cell repeats.
	bool m_bStrictlyOrdered = true;
};

// Evaluates all four tests without short-circuiting; the palette read stays in range because a
// byte index fits its 256 entries. Alpha is the top byte, so 0x01000000 is kept and 0x00FFFFFF is
// not.
inline bool IsKept(VoxRecord r, int32_t iExtentX, int32_t iExtentY, int32_t iExtentZ, const uint32_t* pPalette)
{
	return (r.x < iExtentX) & (r.y < iExtentY) & (r.z < iExtentZ) & (pPalette[r.i] > 0xFFFFFFu);
}

// Bounds and count of the records inside the extent whose colour is visible.
FrameBounds ScanFrame(const VoxRecord* pRecords, uint32_t uiRecords, int32_t iExtentX, int32_t iExtentY,
	int32_t iExtentZ, const uint32_t* pPalette)
{
	// Plain locals keep the running bounds in registers.
	uint32_t uiMinX = 255, uiMinY = 255, uiMinZ = 255;
	uint32_t uiMaxX = 0, uiMaxY = 0, uiMaxZ = 0;
	uint32_t uiKept = 0;
	bool bIncreasingXYZ = true;
	bool bIncreasingZYX = true;
	int32_t iLastXYZ = -1;
	int32_t iLastZYX = -1;
	for (uint32_t i = 0; i < uiRecords; ++i)
	{
		const VoxRecord r = pRecords[i];
		if (!IsKept(r, iExtentX, iExtentY, iExtentZ, pPalette))
			continue;
		uiMinX = std::min<uint32_t>(uiMinX, r.x);
		uiMinY = std::min<uint32_t>(uiMinY, r.y);
		uiMinZ = std::min<uint32_t>(uiMinZ, r.z);
		uiMaxX = std::max<uint32_t>(uiMaxX, r.x);
		uiMaxY = std::max<uint32_t>(uiMaxY, r.y);
		uiMaxZ = std::max<uint32_t>(uiMaxZ, r.z);
		// Coordinates are bytes, so each key sorts like its tuple: (1, 2, 3) gives 0x010203 in one
		// order and 0x030201 in the other. A repeated cell must break both sequences somewhere, so
		// one unbroken sequence proves there are no repeats.
		const int32_t iXYZ = int32_t(r.x) << 16 | int32_t(r.y) << 8 | int32_t(r.z);
		const int32_t iZYX = int32_t(r.z) << 16 | int32_t(r.y) << 8 | int32_t(r.x);
		bIncreasingXYZ &= iXYZ > iLastXYZ;
		bIncreasingZYX &= iZYX > iLastZYX;
		iLastXYZ = iXYZ;
		iLastZYX = iZYX;
		++uiKept;
	}
	FrameBounds bounds;
	bounds.m_uiMinX = uiMinX;
	bounds.m_uiMinY = uiMinY;
	bounds.m_uiMinZ = uiMinZ;
	bounds.m_uiMaxX = uiMaxX;
	bounds.m_uiMaxY = uiMaxY;
	bounds.m_uiMaxZ = uiMaxZ;
	bounds.m_uiKept = uiKept;
	bounds.m_bStrictlyOrdered = bIncreasingXYZ || bIncreasingZYX;
	return bounds;
}

// Appends colour and packed position of every kept record (the first record of a cell when bDedup; every
// record is kept when not bFilter). Y up: file z becomes y; x and z (file y) are mirrored inside the bounds.
template <bool bDedup, bool bFilter>
uint32_t PackFrame(const VoxRecord* pRecords, uint32_t uiRecords, int32_t iExtentX, int32_t iExtentY,
	int32_t iExtentZ, const uint32_t* pPalette, const FrameBounds& bounds, uint64_t* pSeen,
	uint32_t* __restrict pColors, uint32_t* __restrict pPositions)
{
	const uint32_t uiMinX = bounds.m_uiMinX, uiMinY = bounds.m_uiMinY, uiMinZ = bounds.m_uiMinZ;
	const uint32_t uiMaxX = bounds.m_uiMaxX, uiMaxY = bounds.m_uiMaxY;
	const uint32_t uiSizeY = uiMaxY - uiMinY + 1;
	const uint32_t uiSizeZ = bounds.m_uiMaxZ - uiMinZ + 1;
	uint32_t uiVisible = 0;
	for (uint32_t i = 0; i < uiRecords; ++i)
	{
		const VoxRecord r = pRecords[i];
		if (bFilter && !IsKept(r, iExtentX, iExtentY, iExtentZ, pPalette))
			continue;
		if constexpr (bDedup)
		{
			// Numbers the cells inside the bounds with z fastest, then y, then x. With uiSizeY 3
			// and uiSizeZ 4, the offset (1, 2, 3) is cell (1 * 3 + 2) * 4 + 3 = 23, held in bit 23
			// of word 0.
			const size_t uiCell = (size_t(r.x - uiMinX) * uiSizeY + (r.y - uiMinY)) * uiSizeZ + (r.z - uiMinZ);
			const uint64_t uiBit = uint64_t(1) << (uiCell & 63);
			if (pSeen[uiCell >> 6] & uiBit)
				continue;
			pSeen[uiCell >> 6] |= uiBit;
		}
		pColors[uiVisible] = pPalette[r.i];
		// Each difference fits in a byte because the record lies inside the bounds, so the fields
		// cannot overlap. With highest x 5, lowest z 3 and highest y 4, the record (2, 4, 7) packs
		// as 3 | 4 << 8 | 0 << 16 = 0x000403.
		pPositions[uiVisible] = (uiMaxX - r.x) | (r.z - uiMinZ) << 8 | (uiMaxY - r.y) << 16;
		++uiVisible;
	}
	return uiVisible;
}
} // namespace

VoxModel::VoxModel(std::string sPath) : ReferenceObject(std::move(sPath))
{
	std::copy(std::begin(g_VoxDefaultPalette), std::end(g_VoxDefaultPalette), m_DefaultPalette.begin());
}

// Destroying a VoxFrame frees only its arrays, so its model slot and sound reference must be given
// back first.
VoxModel::~VoxModel()
{
	for (VoxFrame& frame : m_Frames)
		ReleaseFrame(frame);
	m_Frames.clear();
}

// May run repeatedly on one frame: the slot and sound are reset as they are given back, so a
// second call returns nothing twice.
void VoxModel::ReleaseFrame(VoxFrame& frame)
{
	frame.m_pVoxels.reset();
	frame.m_pColors.reset();
	frame.m_pPositions.reset();
	frame.m_uiVisibleCount = 0;
	if (frame.m_iModelSlot != -1)
	{
		if (m_pRenderContext && m_pRenderContext->m_pModelManager)
			m_pRenderContext->m_pModelManager->RemoveModel(static_cast<uint32_t>(frame.m_iModelSlot));
		frame.m_iModelSlot = -1;
	}
	if (frame.m_pSound)
	{
		// The frame's pointer is cleared before GiveBack because that call may delete the sound.
		SoundReference* pSound = frame.m_pSound;
		frame.m_pSound = nullptr;
		pSound->GiveBack();
	}
}

// Keeps the frame entries with their sizes and record counts; ClearFrames is what removes them.
// Clearing m_bHasPalette puts GetPalette back on the default table.
void VoxModel::Unload()
{
	for (VoxFrame& frame : m_Frames)
		ReleaseFrame(frame);
	m_bHasPalette = false;
	m_iVersion = 0;
	m_bLoaded = false;
}

void VoxModel::ClearFrames()
{
	for (VoxFrame& frame : m_Frames)
		ReleaseFrame(frame);
	m_Frames.clear();
}

bool VoxModel::Load(const std::string& sPath)
{
	Unload();
	// Frames of an earlier attempt would otherwise be appended to.
	ClearFrames();
	m_bHasFrameSounds = false;

	const int iHandle = m_pFileSystem ? m_pFileSystem->Open(sPath.c_str(), FSO_READ | FSO_BINARY) : 0;
	if (iHandle == 0)
	{
		std::printf("Failed to vox file\n");
		return false;
	}
	tes::resources::VoxFileSource source(m_pFileSystem, iHandle);
	const bool bParsed = Parse(source);
	// The source only borrows the handle, so it is closed here whether or not parsing succeeded.
	m_pFileSystem->Close(iHandle);
	if (!bParsed)
		return false;

	LoadFrameSounds(sPath);
	m_bLoaded = true;
	return true;
}

// Records are copied out of the buffer, so it need only outlive this call.
bool VoxModel::Parse(const uint8_t* pData, size_t uiSize)
{
	tes::resources::VoxMemorySource source(pData, uiSize);
	return Parse(source);
}

// Clears old frames first because parsing appends to the list, and clears again on failure so that
// frames read before the error do not survive. m_bLoaded stays false even on success; Load sets
// it.
bool VoxModel::Parse(tes::resources::VoxSource& source)
{
	Unload();
	ClearFrames();
	m_FilePalette.fill(0);
	if (!ParseChunks(source))
	{
		Unload();
		ClearFrames();
		return false;
	}
	BuildFrames();
	return true;
}

// Validates the file header and the MAIN chunk, then walks MAIN's direct children. SIZE opens a
// new frame, XYZI fills the latest one and RGBA sets the palette; other ids are stepped over.
bool VoxModel::ParseChunks(tes::resources::VoxSource& source)
{
	const int64_t iFileSize = source.GetSize();
	if (iFileSize < 0)
	{
		PrintError("The file could not be read");
		return false;
	}
	uint8_t header[8];
	if (iFileSize < 4 || !source.Read(0, header, 4))
	{
		PrintError("The file is truncated");
		return false;
	}
	if (!IsId(header, "VOX "))
	{
		PrintError("The magic number does not match");
		return false;
	}
	if (iFileSize < 8 || !source.Read(4, header + 4, 4))
	{
		PrintError("The file is truncated");
		return false;
	}
	m_iVersion = ReadI32(header + 4);
	if (m_iVersion != kVoxVersion)
	{
		PrintError("The version does not match");
		return false;
	}

	ChunkHeader main;
	if (!ReadChunkHeader(source, 8, iFileSize, main))
		return false;
	if (!IsId(main.m_Id, "MAIN"))
	{
		PrintError("The main chunk could not found");
		return false;
	}

	// Every chunk is at least a header long, so each pass moves forward and the walk ends.
	int64_t iPos = main.m_iContentBegin + main.m_iContentSize;
	while (iPos < main.m_iEnd)
	{
		ChunkHeader chunk;
		if (!ReadChunkHeader(source, iPos, main.m_iEnd, chunk))
			return false;
		if (IsId(chunk.m_Id, "SIZE"))
		{
			uint8_t content[12];
			if (chunk.m_iContentSize < 12)
			{
				PrintError("A size chunk is too small");
				return false;
			}
			if (!source.Read(chunk.m_iContentBegin, content, 12))
			{
				PrintError("The file could not be read");
				return false;
			}
			const int32_t iX = ReadI32(content);
			const int32_t iY = ReadI32(content + 4);
			const int32_t iZ = ReadI32(content + 8);
			if (iX < 0 || iY < 0 || iZ < 0)
			{
				PrintError("A model size is negative");
				return false;
			}
			VoxFrame& frame = m_Frames.emplace_back();
			frame.m_Size = glm::vec3(float(iX), float(iZ), float(iY));
			frame.m_pModel = this;
		}
		else if (IsId(chunk.m_Id, "XYZI"))
		{
			uint8_t content[4];
			if (chunk.m_iContentSize < 4)
			{
				PrintError("A voxel chunk is too small");
				return false;
			}
			if (!source.Read(chunk.m_iContentBegin, content, 4))
			{
				PrintError("The file could not be read");
				return false;
			}
			const uint32_t uiCount = ReadU32(content);
			// The 64-bit product keeps a count such as 0x40000001 from wrapping to 4 and passing
			// as a single record. The check must precede the allocation, which is sized by this
			// count.
			if (int64_t(uiCount) * 4 > chunk.m_iContentSize - 4)
			{
				PrintError("The voxel count exceeds its chunk");
				return false;
			}
			// Voxels before any size chunk belong to no frame and are skipped.
			if (!m_Frames.empty())
			{
				// A second XYZI before the next SIZE replaces the records of the first.
				VoxFrame& frame = m_Frames.back();
				frame.m_uiVoxelCount = uiCount;
				frame.m_pVoxels.reset();
				if (uiCount > 0)
				{
					frame.m_pVoxels.reset(new VoxRecord[uiCount]);
					if (!source.Read(chunk.m_iContentBegin + 4, frame.m_pVoxels.get(), size_t(uiCount) * 4))
					{
						PrintError("The file could not be read");
						return false;
					}
				}
			}
		}
		else if (IsId(chunk.m_Id, "RGBA"))
		{
			uint8_t content[256 * 4];
			if (chunk.m_iContentSize < int64_t(sizeof(content)))
			{
				PrintError("The palette chunk is too small");
				return false;
			}
			if (!source.Read(chunk.m_iContentBegin, content, sizeof(content)))
			{
				PrintError("The file could not be read");
				return false;
			}
			m_bHasPalette = true;
			m_FilePalette[0] = 0;
			// The chunk's first entry becomes palette index 1 and its 256th is not used. Index 0
			// stays 0, so with a file palette its voxels are invisible.
			for (int i = 1; i < 256; ++i)
				m_FilePalette[i] = ReadU32(content + (i - 1) * 4);
		}
		iPos = chunk.m_iEnd;
	}
	return true;
}

// On entry m_Size holds the SIZE extent and on exit the visible size, so each call needs freshly
// parsed frames.
void VoxModel::BuildFrames()
{
	const uint32_t* pPalette = GetPalette();
	std::vector<uint64_t> seen;

	for (VoxFrame& frame : m_Frames)
	{
		if (frame.m_iModelSlot != -1)
		{
			if (m_pRenderContext && m_pRenderContext->m_pModelManager)
				m_pRenderContext->m_pModelManager->RemoveModel(static_cast<uint32_t>(frame.m_iModelSlot));
			frame.m_iModelSlot = -1;
		}
		frame.m_pColors.reset();
		frame.m_pPositions.reset();
		frame.m_uiVisibleCount = 0;

		// An empty frame stays empty; the frames after it still build.
		if (!frame.m_pVoxels || frame.m_uiVoxelCount == 0)
			continue;

		// The SIZE extent in file axes (m_Size is stored Y up), clamped before the conversion so that large
		// sizes stay in range.
		const float fMaxExtent = float(kMaxExtent);
		// Clamping to 256 drops no record, since a coordinate byte is at most 255.
		const int32_t iExtentX = int32_t(std::min(frame.m_Size.x, fMaxExtent));
		const int32_t iExtentY = int32_t(std::min(frame.m_Size.z, fMaxExtent));
		const int32_t iExtentZ = int32_t(std::min(frame.m_Size.y, fMaxExtent));
		const VoxRecord* pRecords = frame.m_pVoxels.get();
		const uint32_t uiRecords = frame.m_uiVoxelCount;

		const FrameBounds bounds = ScanFrame(pRecords, uiRecords, iExtentX, iExtentY, iExtentZ, pPalette);
		if (bounds.m_uiKept == 0)
		{
			// Nothing visible: no extent at all.
			frame.m_Size = glm::vec3(0.0f);
			frame.m_MinCorner = glm::vec3(0.0f);
			continue;
		}

		// Kept records lie inside the SIZE extent, so the visible bounds are never larger than it.
		const uint32_t uiSizeX = bounds.m_uiMaxX - bounds.m_uiMinX + 1;
		const uint32_t uiSizeY = bounds.m_uiMaxY - bounds.m_uiMinY + 1;
		const uint32_t uiSizeZ = bounds.m_uiMaxZ - bounds.m_uiMinZ + 1;
		frame.m_Size = glm::vec3(float(uiSizeX), float(uiSizeZ), float(uiSizeY));
		frame.m_MinCorner = glm::vec3(float(bounds.m_uiMinX), float(bounds.m_uiMinZ), float(bounds.m_uiMinY));

		// Sized for every kept record; when repeats are dropped fewer entries are filled, and
		// m_uiVisibleCount tells how many are valid.
		frame.m_pColors.reset(new uint32_t[bounds.m_uiKept]);
		frame.m_pPositions.reset(new uint32_t[bounds.m_uiKept]);

		uint32_t uiVisible = 0;
		// Picks the variant with the least work per record: 100 ordered records that are all kept
		// need no test, 90 kept of 100 in order need the filter, and unordered ones need the cell
		// bits too.
		if (bounds.m_bStrictlyOrdered && bounds.m_uiKept == uiRecords)
		{
			uiVisible = PackFrame<false, false>(pRecords, uiRecords, iExtentX, iExtentY, iExtentZ, pPalette, bounds,
				nullptr, frame.m_pColors.get(), frame.m_pPositions.get());
		}
		else if (bounds.m_bStrictlyOrdered)
		{
			uiVisible = PackFrame<false, true>(pRecords, uiRecords, iExtentX, iExtentY, iExtentZ, pPalette, bounds,
				nullptr, frame.m_pColors.get(), frame.m_pPositions.get());
		}
		else
		{
			// One bit per cell of the bounds marks cells already taken by an earlier record.
			const size_t uiCells = size_t(uiSizeX) * uiSizeY * uiSizeZ;
			seen.assign((uiCells + 63) / 64, 0);
			uiVisible = PackFrame<true, true>(pRecords, uiRecords, iExtentX, iExtentY, iExtentZ, pPalette, bounds,
				seen.data(), frame.m_pColors.get(), frame.m_pPositions.get());
		}
		frame.m_uiVisibleCount = uiVisible;
	}
}

// Token j names the sound of frame j, and an empty token leaves that frame without one:
// "a.ogg;;b.ogg;" serves frames 0 and 2. GetSound adds the reference that ReleaseFrame later gives
// back. m_bHasFrameSounds records that the sidecar was read, even if it names no sound.
void VoxModel::LoadFrameSounds(const std::string& sPath)
{
	if (m_Frames.empty() || !m_pResourceManager)
		return;
	std::vector<uint8_t> data;
	if (!tes::resources::ReadSidecar(m_pFileSystem, sPath + ".cfg", data))
		return;
	m_bHasFrameSounds = true;
	const std::vector<std::string> tokens = tes::resources::SplitTokens(data, m_Frames.size());
	for (size_t j = 0; j < tokens.size(); ++j)
	{
		if (!tokens[j].empty())
			m_Frames[j].m_pSound = m_pResourceManager->GetSound(tokens[j]);
	}
}
