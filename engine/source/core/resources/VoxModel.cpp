#include "core/resources/VoxModel.h"

#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/managers/ModelManager.h"
#include "core/resources/ResourceFile.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/SoundReference.h"
#include "core/resources/VoxDefaultPalette.h"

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

struct ChunkHeader
{
	const uint8_t* m_pId;
	int64_t m_iContentBegin;
	int64_t m_iContentSize;
	int64_t m_iEnd;
};

// Reads the chunk header at iPos; the chunk must lie within [iPos, iParentEnd).
bool ReadChunkHeader(const uint8_t* pData, int64_t iPos, int64_t iParentEnd, ChunkHeader& header)
{
	if (iParentEnd - iPos < kChunkHeaderSize)
	{
		PrintError("The file is truncated");
		return false;
	}
	const int32_t iContent = ReadI32(pData + iPos + 4);
	const int32_t iChildren = ReadI32(pData + iPos + 8);
	if (iContent < 0 || iChildren < 0)
	{
		PrintError("A chunk size is negative");
		return false;
	}
	header.m_pId = pData + iPos;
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
} // namespace

VoxModel::VoxModel(std::string sPath) : ReferenceObject(std::move(sPath))
{
	std::copy(std::begin(g_VoxDefaultPalette), std::end(g_VoxDefaultPalette), m_DefaultPalette.begin());
}

VoxModel::~VoxModel()
{
	for (VoxFrame& frame : m_Frames)
		ReleaseFrame(frame);
	m_Frames.clear();
}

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
		SoundReference* pSound = frame.m_pSound;
		frame.m_pSound = nullptr;
		pSound->GiveBack();
	}
}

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

	std::vector<uint8_t> data;
	const tes::resources::E_ReadResult eRead = tes::resources::ReadWholeFile(m_pFileSystem, sPath, data);
	if (eRead == tes::resources::E_ReadResult::RR_NOT_OPENED)
	{
		std::printf("Failed to vox file");
		return false;
	}
	if (eRead != tes::resources::E_ReadResult::RR_OK)
	{
		PrintError("The file could not be read");
		return false;
	}
	if (!Parse(data.data(), data.size()))
		return false;

	LoadFrameSounds(sPath);
	m_bLoaded = true;
	return true;
}

bool VoxModel::Parse(const uint8_t* pData, size_t uiSize)
{
	Unload();
	ClearFrames();
	m_FilePalette.fill(0);
	if (!ParseChunks(pData, uiSize))
	{
		Unload();
		ClearFrames();
		return false;
	}
	BuildFrames();
	return true;
}

bool VoxModel::ParseChunks(const uint8_t* pData, size_t uiSize)
{
	if (uiSize > static_cast<size_t>(INT64_MAX))
	{
		PrintError("The file is too large");
		return false;
	}
	const int64_t iFileSize = static_cast<int64_t>(uiSize);
	if (iFileSize < 4)
	{
		PrintError("The file is truncated");
		return false;
	}
	if (!IsId(pData, "VOX "))
	{
		PrintError("The magic number does not match");
		return false;
	}
	if (iFileSize < 8)
	{
		PrintError("The file is truncated");
		return false;
	}
	m_iVersion = ReadI32(pData + 4);
	if (m_iVersion != kVoxVersion)
	{
		PrintError("The version does not match");
		return false;
	}

	ChunkHeader main;
	if (!ReadChunkHeader(pData, 8, iFileSize, main))
		return false;
	if (!IsId(main.m_pId, "MAIN"))
	{
		PrintError("The main chunk could not found");
		return false;
	}

	// Every chunk is at least a header long, so each pass moves forward and the walk ends.
	int64_t iPos = main.m_iContentBegin + main.m_iContentSize;
	while (iPos < main.m_iEnd)
	{
		ChunkHeader chunk;
		if (!ReadChunkHeader(pData, iPos, main.m_iEnd, chunk))
			return false;
		const uint8_t* pContent = pData + chunk.m_iContentBegin;

		if (IsId(chunk.m_pId, "SIZE"))
		{
			if (chunk.m_iContentSize < 12)
			{
				PrintError("A size chunk is too small");
				return false;
			}
			const int32_t iX = ReadI32(pContent);
			const int32_t iY = ReadI32(pContent + 4);
			const int32_t iZ = ReadI32(pContent + 8);
			if (iX < 0 || iY < 0 || iZ < 0)
			{
				PrintError("A model size is negative");
				return false;
			}
			VoxFrame& frame = m_Frames.emplace_back();
			frame.m_Size = glm::vec3(float(iX), float(iZ), float(iY));
			frame.m_pModel = this;
		}
		else if (IsId(chunk.m_pId, "XYZI"))
		{
			if (chunk.m_iContentSize < 4)
			{
				PrintError("A voxel chunk is too small");
				return false;
			}
			const uint32_t uiCount = ReadU32(pContent);
			if (int64_t(uiCount) * 4 > chunk.m_iContentSize - 4)
			{
				PrintError("The voxel count exceeds its chunk");
				return false;
			}
			// Voxels before any size chunk belong to no frame and are skipped.
			if (!m_Frames.empty())
			{
				VoxFrame& frame = m_Frames.back();
				frame.m_uiVoxelCount = uiCount;
				frame.m_pVoxels.reset();
				if (uiCount > 0)
				{
					frame.m_pVoxels.reset(new VoxRecord[uiCount]);
					std::memcpy(frame.m_pVoxels.get(), pContent + 4, size_t(uiCount) * 4);
				}
			}
		}
		else if (IsId(chunk.m_pId, "RGBA"))
		{
			if (chunk.m_iContentSize < 256 * 4)
			{
				PrintError("The palette chunk is too small");
				return false;
			}
			m_bHasPalette = true;
			m_FilePalette[0] = 0;
			for (int i = 1; i < 256; ++i)
				m_FilePalette[i] = ReadU32(pContent + (i - 1) * 4);
		}
		iPos = chunk.m_iEnd;
	}
	return true;
}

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

		// The SIZE extent in file axes (m_Size is stored Y up).
		const int32_t iExtentX = std::min(int32_t(frame.m_Size.x), kMaxExtent);
		const int32_t iExtentY = std::min(int32_t(frame.m_Size.z), kMaxExtent);
		const int32_t iExtentZ = std::min(int32_t(frame.m_Size.y), kMaxExtent);
		const VoxRecord* pRecords = frame.m_pVoxels.get();
		const uint32_t uiRecords = frame.m_uiVoxelCount;

		auto isKept = [&](const VoxRecord& r) {
			return r.x < iExtentX && r.y < iExtentY && r.z < iExtentZ && pPalette[r.i] > 0xFFFFFFu;
		};

		uint32_t uiMinX = 255, uiMinY = 255, uiMinZ = 255;
		uint32_t uiMaxX = 0, uiMaxY = 0, uiMaxZ = 0;
		uint32_t uiKept = 0;
		for (uint32_t i = 0; i < uiRecords; ++i)
		{
			const VoxRecord& r = pRecords[i];
			if (!isKept(r))
				continue;
			uiMinX = std::min<uint32_t>(uiMinX, r.x);
			uiMinY = std::min<uint32_t>(uiMinY, r.y);
			uiMinZ = std::min<uint32_t>(uiMinZ, r.z);
			uiMaxX = std::max<uint32_t>(uiMaxX, r.x);
			uiMaxY = std::max<uint32_t>(uiMaxY, r.y);
			uiMaxZ = std::max<uint32_t>(uiMaxZ, r.z);
			++uiKept;
		}
		if (uiKept == 0)
		{
			// Nothing visible: no extent at all.
			frame.m_Size = glm::vec3(0.0f);
			frame.m_MinCorner = glm::vec3(0.0f);
			continue;
		}

		// Kept records lie inside the SIZE extent, so the visible bounds are never larger than it.
		const uint32_t uiSizeX = uiMaxX - uiMinX + 1;
		const uint32_t uiSizeY = uiMaxY - uiMinY + 1;
		const uint32_t uiSizeZ = uiMaxZ - uiMinZ + 1;
		frame.m_Size = glm::vec3(float(uiSizeX), float(uiSizeZ), float(uiSizeY));
		frame.m_MinCorner = glm::vec3(float(uiMinX), float(uiMinZ), float(uiMinY));

		frame.m_pColors.reset(new uint32_t[uiKept]);
		frame.m_pPositions.reset(new uint32_t[uiKept]);
		uint32_t* pColors = frame.m_pColors.get();
		uint32_t* pPositions = frame.m_pPositions.get();

		// One bit per cell of the bounds marks cells already taken by an earlier record.
		const size_t uiCells = size_t(uiSizeX) * uiSizeY * uiSizeZ;
		seen.assign((uiCells + 63) / 64, 0);

		uint32_t uiVisible = 0;
		for (uint32_t i = 0; i < uiRecords; ++i)
		{
			const VoxRecord& r = pRecords[i];
			if (!isKept(r))
				continue;
			const uint32_t uiX = r.x - uiMinX;
			const uint32_t uiY = r.y - uiMinY;
			const uint32_t uiZ = r.z - uiMinZ;
			const size_t uiCell = (size_t(uiX) * uiSizeY + uiY) * uiSizeZ + uiZ;
			uint64_t& uiWord = seen[uiCell >> 6];
			const uint64_t uiBit = uint64_t(1) << (uiCell & 63);
			if (uiWord & uiBit)
				continue;
			uiWord |= uiBit;

			// Y up: file z becomes y; x and z (file y) are mirrored.
			const uint32_t uiPackedX = (uiSizeX - 1) - uiX;
			const uint32_t uiPackedY = uiZ;
			const uint32_t uiPackedZ = (uiSizeY - 1) - uiY;
			pColors[uiVisible] = pPalette[r.i];
			pPositions[uiVisible] = uiPackedX | uiPackedY << 8 | uiPackedZ << 16;
			++uiVisible;
		}
		frame.m_uiVisibleCount = uiVisible;
	}
}

void VoxModel::LoadFrameSounds(const std::string& sPath)
{
	if (m_Frames.empty() || !m_pResourceManager)
		return;
	std::vector<uint8_t> data;
	if (tes::resources::ReadWholeFile(m_pFileSystem, sPath + ".cfg", data) != tes::resources::E_ReadResult::RR_OK)
		return;
	m_bHasFrameSounds = true;
	const std::vector<std::string> tokens = tes::resources::SplitTokens(data, m_Frames.size());
	for (size_t j = 0; j < tokens.size(); ++j)
	{
		if (!tokens[j].empty())
			m_Frames[j].m_pSound = m_pResourceManager->GetSound(tokens[j]);
	}
}
