/*
 * Moves a chunk's cells between their raw form and encoded runs, on a job while streaming or
 * directly in LoadNow. Load and Unload raise a flag on the main thread, queue the conversion, and
 * lower the flag in the completion, or at once when nothing could be queued. Encoding and decoding
 * free their input, so a chunk does not keep both forms afterwards. The ground at y = 0 is painted
 * over new cells, after a failed decode, or when a new image is pending.
 */
#include "core/ecs/systems/chunk/Chunk.h"

#include "core/Application.h"
#include "core/Logger.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/VoxelRunCodec.h"
#include "core/threading/JobGroup.h"
#include "core/threading/JobManager.h"
#include "win32/Win32.h"

#include <chrono>
#include <string>

namespace
{
// The encoder's up-front reservation; a typical chunk's runs fit without reallocation.
constexpr size_t s_uiEncodeReserve = 10000000;

void ReportDuration(const char* szWhat, std::chrono::steady_clock::time_point start)
{
	const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
	const std::string sText = std::string(szWhat) + std::to_string(elapsed.count()) + "\n";
	w32::OutputDebugStringA(sText.c_str());
}
}

Chunk::Chunk(Application* pApplication, World* pWorld, const glm::ivec2& coordinates, const glm::uvec3& size,
             const rapidjson::Value& rootEntities)
	: m_Size(size), m_vCoordinates(coordinates), m_RootEntities(rapidjson::kArrayType), m_pWorld(pWorld),
	  m_pApplication(pApplication)
{
	if (rootEntities.IsArray())
		m_RootEntities.CopyFrom(rootEntities, m_Allocator);
	if (pApplication)
	{
		m_pJobManager = &pApplication->GetJobManager();
		m_pSerializer = &pApplication->GetJsonSerializer();
	}
}

Chunk::~Chunk() = default;

bool Chunk::QueueJob(std::function<bool()> work, std::function<void(bool)> completion)
{
	// A false return means neither function will ever run, so the caller has to undo its own
	// flags.
	JobGroup* pGroup = m_pJobManager && m_pWorld ? m_pJobManager->FindJobGroup(m_pWorld->m_iJobGroupId) : nullptr;
	if (!pGroup)
	{
		if (m_pApplication)
			m_pApplication->GetLogger().Log(LL_ERROR, "ChunkSystem", "Chunk job needs the world's job group");
		return false;
	}
	pGroup->AddJob<bool>(std::move(work), std::move(completion));
	return true;
}

void Chunk::Load(ChunkUpdateGroup::Item* pItem, Completion completion)
{
	if (m_bJobBusy)
		return;
	// Raised before queueing so that a second Load is turned away. The job keeps raw pointers to
	// the chunk and the item, and both must stay in place until the completion has run.
	m_bJobBusy = true;
	m_vWindowSlot = pItem->m_vSlot;
	const bool bQueued = QueueJob(
		[this]() {
			if (m_bFirstLoad)
			{
				CreateCells();
				FillGroundLayer();
			}
			const bool bDecoded = DecodeVoxels();
			// A chunk whose runs were corrupt comes back empty, but never without its ground.
			if (m_bGroundPending || !bDecoded)
				FillGroundLayer();
			return bDecoded;
		},
		[this, pItem, completion](bool bDecoded) {
			if (!bDecoded && m_pApplication)
				m_pApplication->GetLogger().Log(LL_ERROR, "ChunkSystem",
					"Chunk voxels could not be decoded at X: " + std::to_string(m_vCoordinates.x) +
						" Y: " + std::to_string(m_vCoordinates.y));
			// The flag is still up during the completion, so a Load issued from inside it would be
			// ignored.
			completion(pItem);
			m_bJobBusy = false;
		});
	if (!bQueued)
		m_bJobBusy = false;
}

void Chunk::Unload(ChunkUpdateGroup::Item* pItem, Completion completion)
{
	if (m_bUnloading)
		return;
	m_bUnloading = true;
	std::vector<Entity*> candidates = m_pWorld->m_Entities;
	// Entities still waiting to join the world are searched too, or one spawned just before the
	// unload would be missed.
	candidates.insert(candidates.end(), m_pWorld->m_EntitiesToAdd.begin(), m_pWorld->m_EntitiesToAdd.end());
	EntityList found;
	FindEntitiesInChunk(candidates, found);
	SaveAndDeleteEntities(found);
	const bool bQueued = QueueJob(
		[this]() {
			EncodeVoxels();
			return true;
		},
		[this, pItem, completion](bool) {
			completion(pItem);
			m_bLoaded = false;
			m_bUnloading = false;
		});
	if (!bQueued)
		m_bUnloading = false;
}

void Chunk::EncodeVoxels()
{
	const auto start = std::chrono::steady_clock::now();
	m_EncodedVoxels.clear();
	// Never more than the worst case of one record per cell.
	m_EncodedVoxels.reserve(std::min(s_uiEncodeReserve, m_Voxels.size() * VoxelRunCodec::s_uiRecordSize));
	VoxelRunCodec::Encode(m_Voxels.data(), m_Voxels.size(), m_EncodedVoxels);
	m_EncodedVoxels.shrink_to_fit();
	// Swapping with an empty vector returns the memory, which clear() would keep.
	std::vector<Voxel>().swap(m_Voxels);
	ReportDuration("Chunk encode (ms): ", start);
}

bool Chunk::DecodeVoxels()
{
	const auto start = std::chrono::steady_clock::now();
	m_Voxels.resize(GetCellCount());
	const E_RunDecodeResult eResult =
		VoxelRunCodec::Decode(m_EncodedVoxels.data(), m_EncodedVoxels.size(), m_Voxels.data(), m_Voxels.size());
	// The runs go even after a failed decode; the next unload encodes whatever cells exist then.
	std::vector<uint8_t>().swap(m_EncodedVoxels);
	ReportDuration("Chunk decode (ms): ", start);
	return eResult == RD_OK;
}

void Chunk::CreateCells()
{
	m_Voxels.assign(GetCellCount(), Voxel{});
}

void Chunk::SetGroundImage(const ChunkGroundImage& image)
{
	m_pGroundImage = std::make_unique<ChunkGroundImage>(image);
	m_bGroundPending = true;
}

void Chunk::FillGroundLayer()
{
	const uint32_t W = m_Size.x;
	const uint32_t D = m_Size.z;
	// Without cells the pending flag stays set, so the image waits for the next load.
	if (m_Voxels.size() < GetCellCount())
		return;
	const ChunkGroundImage* pImage = m_pGroundImage.get();
	const bool bUsable = pImage && pImage->m_uiWidth > 0 && pImage->m_uiHeight > 0 &&
	                     pImage->m_Pixels.size() >= size_t(pImage->m_uiWidth) * pImage->m_uiHeight;
	for (uint32_t z = 0; z < D; ++z)
	{
		for (uint32_t x = 0; x < W; ++x)
		{
			uint32_t uiColor = 0xff323232u;
			if (bUsable)
			{
				const uint32_t w = pImage->m_uiWidth;
				const uint32_t h = pImage->m_uiHeight;
				// The image's last row lands at z = 0 and columns repeat. For a 4 x 4 image, x = 5
				// and z = 0 give (3 * 4) % 16 + 1 = 13.
				uint32_t uiIndex = ((h - z - 1) * w) % (w * h) + (x % w);
				// The row arithmetic wraps for chunks deeper than the image; stay inside the pixels.
				if (uiIndex >= w * h)
					uiIndex %= w * h;
				uiColor = pImage->m_Pixels[uiIndex];
			}
			Voxel& cell = m_Voxels[x + size_t(W) * (size_t(m_Size.y) * z)];
			cell.m_bActive = 1;
			cell.m_uiColor = uiColor;
		}
	}
	m_bGroundPending = false;
}

void Chunk::LoadNow()
{
	if (m_bFirstLoad)
	{
		CreateCells();
		FillGroundLayer();
	}
	if (m_bGroundPending)
		FillGroundLayer();
	// Must come before m_bFirstLoad is cleared: LoadEntities reads it to admit persistent entities
	// and to leave out the chunk-owned mark.
	LoadEntities();
	m_bLoaded = true;
	m_bFirstLoad = false;
	m_bInWindow = true;
}
