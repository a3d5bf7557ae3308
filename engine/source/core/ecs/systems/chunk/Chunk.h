#pragma once
// Chunk: one W x H x D block of a world's voxel cells and the root entities that live in it.
//
// Contract:
// - Loaded (in the camera's window): owns W * H * D cells, cell (x, y, z) at x + W * (y + H * z), reached by the
//   physics grid through one chunk slot; its entities live in the world. Unloaded: its cells are kept as runs
//   (VoxelRunCodec) and its root entities as JSON; the world file supplies only the first entity list.
// - Load and Unload start one job each on the world's job group; the job's work touches only this chunk's
//   cells and runs, and the chunk is in no grid slot meanwhile. Its completion, on the main thread, calls the
//   given completion with the item. A Load while a load job runs, or an Unload while unloading, does nothing
//   (its completion is dropped). Without a job group nothing starts and the completion is dropped too.
// - Runs that cannot be decoded (a corrupt stream) leave the cells empty with an error log line.
// - Entity saving and reading, flags and completions: main thread only.
#include "core/ecs/systems/chunk/ChunkUpdateGroup.h"
#include "core/ecs/systems/physics/Voxel.h"

#include <glm/glm.hpp>
#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Application;
class Entity;
class JobManager;
class JsonSerializer;
class World;

// A chunk's copy of the world's ground image: 32-bit RGBA pixels (red in the lowest byte), row after row.
struct ChunkGroundImage
{
	std::vector<uint32_t> m_Pixels;
	uint32_t m_uiWidth = 0;
	uint32_t m_uiHeight = 0;
};

class Chunk
{
public:
	using Completion = std::function<void(ChunkUpdateGroup::Item*)>;
	using EntityList = std::vector<std::pair<Entity*, bool>>;

	// rootEntities is deep-copied into the chunk's own pool; a value that is not an array counts as empty.
	Chunk(Application* pApplication, World* pWorld, const glm::ivec2& coordinates, const glm::uvec3& size,
	      const rapidjson::Value& rootEntities);
	~Chunk();

	Chunk(const Chunk&) = delete;
	Chunk& operator=(const Chunk&) = delete;

	void Load(ChunkUpdateGroup::Item* pItem, Completion completion);
	void Unload(ChunkUpdateGroup::Item* pItem, Completion completion);

	// Runs of the cells into m_EncodedVoxels; the cells are freed.
	void EncodeVoxels();
	// Cells from m_EncodedVoxels (new cells zero); the runs are freed. False for a corrupt stream.
	bool DecodeVoxels();

	void LoadEntities();
	void UpdateEntities();
	void FindEntitiesInChunk(const std::vector<Entity*>& candidates, EntityList& found) const;
	void SaveAndDeleteEntities(const EntityList& entities);
	void FillGroundLayer();

	// W * H * D zero cells (the first load, before the ground is painted).
	void CreateCells();
	// Replaces the ground image with a copy of this one and sets ground-pending.
	void SetGroundImage(const ChunkGroundImage& image);
	size_t GetCellCount() const { return size_t(m_Size.x) * m_Size.y * m_Size.z; }
	// Main-thread part of a synchronous load: cells (first load), ground, entities; loaded, decoded, in-window.
	void LoadNow();

	static void MarkForceRebake(Entity* pEntity, bool bFlag);
	static void MarkChunkOwned(Entity* pEntity);
	static void DestroyEntityTree(Entity* pEntity);

	glm::ivec2 m_vWindowSlot{0};
	glm::uvec3 m_Size;
	glm::ivec2 m_vCoordinates;
	rapidjson::MemoryPoolAllocator<> m_Allocator;
	rapidjson::Value m_RootEntities;
	std::vector<uint8_t> m_EncodedVoxels;
	std::vector<Voxel> m_Voxels;
	bool m_bLoaded = false;
	bool m_bJobBusy = false;
	bool m_bUnloading = false;
	bool m_bFirstLoad = true;
	bool m_bInWindow = false;
	bool m_bGroundPending = false;
	std::unique_ptr<ChunkGroundImage> m_pGroundImage;
	World* m_pWorld = nullptr;
	JobManager* m_pJobManager = nullptr;
	JsonSerializer* m_pSerializer = nullptr;
	Application* m_pApplication = nullptr;

private:
	bool QueueJob(std::function<bool()> work, std::function<void(bool)> completion);
};
