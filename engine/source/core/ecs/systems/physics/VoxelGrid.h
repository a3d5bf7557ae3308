#pragma once
// VoxelGrid: the world's voxel cells, a window of chunk columns owned by the physics system.
//
// Contract:
// - The grid owns no cells: each chunk column slot (index cx + m_uiChunksX * cz) points at the cell array of the
//   chunk loaded there (x fastest, then y, then z, chunk x * full height * chunk z cells). A null slot has no
//   cells: its cells read as missing (null), exactly like cells outside the grid.
// - GetVoxel returns null for any coordinate at or past the size (negative values passed as unsigned included).
// - WorldToVoxel's inside test is strict: a result counts as inside only when every axis is above 0 and below
//   the size, so the cell column x = 0, y = 0 or z = 0 counts as outside and gives (-1, -1, -1).
// - Slots are written on the main thread (SetChunkSlot, by the chunk system) and read atomically, so the
//   integrity job may read cells while the main thread swaps a slot. A chunk array reachable through a slot
//   must stay alive until its slot is cleared and the running integrity job has been stopped.
// - A slot whose array is smaller than a chunk's cell count is a programming error (std::out_of_range).
#include "core/ecs/systems/physics/Voxel.h"

#include <glm/glm.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class VoxelGrid
{
public:
	VoxelGrid(const glm::vec3& gridSize, uint32_t uiVoxelSize, const glm::uvec3& chunkSize);

	VoxelGrid(const VoxelGrid&) = delete;
	VoxelGrid& operator=(const VoxelGrid&) = delete;

	Voxel* GetVoxel(uint32_t x, uint32_t y, uint32_t z) const
	{
		if (x >= m_Size.x || y >= m_Size.y || z >= m_Size.z)
			return nullptr;
		const uint32_t cx = x / m_ChunkSize.x;
		const uint32_t cz = z / m_ChunkSize.z;
		// A grid size that is not a whole number of chunks leaves a rim of cells no slot covers.
		if (cx >= m_uiChunksX || cz >= m_uiChunksZ || y >= m_ChunkSize.y)
			return nullptr;
		std::vector<Voxel>* pCells = m_ChunkSlots[cx + m_uiChunksX * cz].load(std::memory_order_acquire);
		if (!pCells)
			return nullptr;
		const size_t uiLocalX = x - cx * m_ChunkSize.x;
		const size_t uiLocalZ = z - cz * m_ChunkSize.z;
		return &pCells->at(uiLocalX + m_ChunkSize.x * (y + static_cast<size_t>(m_ChunkSize.y) * uiLocalZ));
	}

	// Writes only the colour; the caller guarantees the cell exists.
	void SetColor(uint32_t x, uint32_t y, uint32_t z, uint32_t uiColor) { GetVoxel(x, y, z)->m_uiColor = uiColor; }

	// Fills out[nx * ny * nz] with the cells of the box at start (x fastest), null where there is no cell.
	// False when the start lies past the grid on an axis, or the whole box lies at negative coordinates.
	bool GetChunk(Voxel** ppOut, const glm::vec3& start, const glm::vec3& size, bool bUnused) const;

	// Cell coordinates of a world position (floored); (-1, -1, -1) when outside unless bUnchecked.
	glm::vec3 WorldToVoxel(const glm::vec3& position, bool bUnchecked = false) const;
	glm::vec3 VoxelToWorld(const glm::vec3& cell) const { return cell * static_cast<float>(m_uiVoxelSize) + m_vOrigin; }
	// True when the whole-number cell lies inside the grid.
	bool Contains(const glm::vec3& cell) const
	{
		return cell.x >= 0.0f && cell.y >= 0.0f && cell.z >= 0.0f && cell.x < static_cast<float>(m_Size.x) &&
		       cell.y < static_cast<float>(m_Size.y) && cell.z < static_cast<float>(m_Size.z);
	}

	// Points slot uiIndex at a chunk's cell array (null clears it); indices beyond the table are ignored.
	void SetChunkSlot(size_t uiIndex, std::vector<Voxel>* pCells);
	size_t GetChunkSlotCount() const { return m_uiSlotCount; }
	// Cells per chunk column array.
	size_t GetChunkCellCount() const { return static_cast<size_t>(m_ChunkSize.x) * m_ChunkSize.y * m_ChunkSize.z; }

	std::unique_ptr<std::atomic<std::vector<Voxel>*>[]> m_ChunkSlots;
	size_t m_uiSlotCount = 0;
	glm::uvec3 m_Size{0};
	uint32_t m_uiVoxelSize = 1;
	uint64_t m_uiVoxelCount = 0;
	float m_fInvVoxelSize = 1.0f;
	glm::vec3 m_vInvChunkSize{1.0f};
	glm::vec3 m_vOrigin{0.0f};
	glm::uvec3 m_ChunkSize{1};
	uint32_t m_uiChunksZ = 0;
	uint32_t m_uiChunksX = 0;
};
