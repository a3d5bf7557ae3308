#pragma once
// ChunkSystem: streams a world's chunks around the main camera.
//
// Only the 3 x 3 chunks around the camera (fewer along an axis with fewer chunks) are resident. When the
// camera's window moves, a ChunkUpdateGroup is planned and advanced one state per fixed step: loads (decoded
// on workers), the render-grid repaint of the next half (a worker), the apply on the main thread (grid slots,
// grid origin, render-grid flip and camera grid origin change together), then the unloads (encoded on workers).
//
// Contract:
// - The window centre is the main camera's world position plus m_vCameraOffset.
// - The physics grid must span min(columns, 3) x min(rows, 3) chunks of the chunk size (the world loader sizes
//   it so); a grid that does not is reported once and streaming writes no slot outside it.
// - Grid slots are only ever pointed at cell arrays of exactly one chunk's size, never at an unloaded chunk's.
// - Every change of the grid's slots happens with the grid fences closed: m_GridFence (for any worker reader
//   of the grid, e.g. navigation builds and line-of-sight jobs) and the physics integrity job's own fence.
//   Before the slots move, the integrity job's pending islands are applied over the old window.
// - Groups that the camera left again before they ran are dropped, and their planning marks undone.
// - Main thread only, except the jobs' work (decode, encode, repaint), which touches no main-thread state.
#include "core/ecs/systems/ComponentSystem.h"
#include "core/ecs/systems/chunk/ChunkUpdateGroup.h"
#include "core/ecs/systems/chunk/GridFence.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Chunk;
class RenderGridHalves;
class VoxelGrid;

class ChunkSystem : public ComponentSystem
{
public:
	using ChunkMap = std::unordered_map<int, Chunk*>;

	// Takes the chunks (owned from now on) and the world's physics grid (the physics system must exist).
	// With no chunks it makes one default chunk of 256 x 128 x 256 cells under entry 0.
	ChunkSystem(World* pWorld, ChunkMap chunks, const glm::uvec2& chunkSize, const glm::uvec2& worldSize);
	~ChunkSystem() override;

	void Initialize() override;
	bool CanProcess(Component*) override { return false; }
	void Register(Component*) override {}
	void Unregister(Component*) override {}
	void FixedTick(const GameTimer& timer) override;

	void UpdateChunks(const glm::ivec2& window, ChunkUpdateGroup& group, bool bAsync);
	void ApplyGroundTexture(const std::string& sPath);
	void OnWorldResumed(World* pWorld);
	// Repaint jobs of a window change in flight: the render context holds back its publish copy meanwhile.
	void SetRepainting(bool bRepainting);
	void PublishRepaintState(bool bRepainting);

	glm::vec3 ComputeWindowOrigin(const glm::vec3& position) const;
	glm::ivec2 ComputeCameraChunk(const glm::vec3& position) const;
	// The main camera's world position plus m_vCameraOffset; the offset alone without a camera.
	glm::vec3 GetCameraPosition() const;
	// Copies the item's chunk colours into its window slot of a render-grid half (bounded by both grids).
	// Nothing is written without a target, for a chunk without cells, or when the render grid's cell count
	// differs from the physics grid's.
	void WriteChunkColours(const ChunkUpdateGroup::Item& item, uint32_t* pTarget);

	void ProcessUpdateGroup();
	void ApplyUpdateGroup(ChunkUpdateGroup& group);
	void PopUpdateGroup();
	void OnChunkLoaded(ChunkUpdateGroup::Item* pItem);
	void OnChunkUnloaded(ChunkUpdateGroup::Item* pItem);

	Chunk* GetChunk(int x, int z) const;
	// min(count, max(0, floor(position / size))), safe for any float.
	static int ClampChunkCoordinate(float fPosition, uint32_t uiSize, uint32_t uiCount);
	// The fence every worker reader of the physics grid holds while it reads (see GridFence.h).
	GridFence& GetGridFence() { return m_GridFence; }
	// Replaces where the render grid is read from (tests); null returns to the render context's buffer.
	void SetRenderGridHalves(RenderGridHalves* pHalves);

	VoxelGrid* m_pVoxelGrid = nullptr;
	ChunkMap m_Chunks;
	std::vector<ChunkUpdateGroup> m_UpdateGroups;
	glm::uvec2 m_WorldSize{0};
	glm::uvec2 m_ChunkSize{0};
	uint32_t m_uiChunkRows = 0;
	uint32_t m_uiChunkColumns = 0;
	glm::ivec2 m_CameraChunk{0};
	// Added to the main camera's position wherever the window centre is taken.
	glm::vec3 m_vCameraOffset{0.0f};

private:
	RenderGridHalves& GetHalves();
	// WriteChunkColours without the buffer check: what the repaint workers run once the check has passed.
	void PaintChunk(const ChunkUpdateGroup::Item& item, uint32_t* pTarget) const;
	// Points the grid's slots at the chunks of the items (every other slot of the window cleared), under the
	// closed fences. bClearOthers false keeps slots no item names.
	void PointSlots(const ChunkUpdateGroup& group, bool bClearOthers);
	void CloseFences();
	void OpenFences();
	void MoveCameraGridOrigin(const glm::vec3& origin);
	bool IsSlotUsable(const glm::ivec2& slot) const;
	// Undoes the in-window marks that planning this group set or cleared.
	void RevertPlanning(const ChunkUpdateGroup& group);

	GridFence m_GridFence;
	GridFence* m_pClosedIntegrityFence = nullptr;
	RenderGridHalves* m_pHalves = nullptr;
	bool m_bRepainting = false;
	std::unique_ptr<RenderGridHalves> m_pContextHalves;
};
