#include "core/ecs/systems/physics/VoxelGrid.h"

#include "optick/Profiler.h"

#include <algorithm>
#include <cmath>

namespace
{
// Whole cells of a size axis; negative, NaN and absurd values give 0 cells.
uint32_t ToCells(float fValue)
{
	if (!(fValue >= 1.0f))
		return 0;
	return fValue >= 65535.0f ? 65535u : static_cast<uint32_t>(fValue);
}

// Truncation toward zero that stays defined for values no int can hold.
glm::ivec3 Truncate(const glm::vec3& v)
{
	const glm::vec3 limited = glm::clamp(v, glm::vec3(-1.0e9f), glm::vec3(1.0e9f));
	return glm::ivec3(std::isnan(v.x) ? 0 : static_cast<int>(limited.x), std::isnan(v.y) ? 0 : static_cast<int>(limited.y),
	                  std::isnan(v.z) ? 0 : static_cast<int>(limited.z));
}
}

VoxelGrid::VoxelGrid(const glm::vec3& gridSize, uint32_t uiVoxelSize, const glm::uvec3& chunkSize)
{
	// Sizes come from world files: a zero voxel or chunk size would divide by zero, so it counts as 1.
	m_Size = glm::uvec3(ToCells(gridSize.x), ToCells(gridSize.y), ToCells(gridSize.z));
	m_uiVoxelSize = std::max(uiVoxelSize, 1u);
	m_ChunkSize = glm::max(chunkSize, glm::uvec3(1));
	m_uiVoxelCount = static_cast<uint64_t>(m_Size.x) * m_Size.y * m_Size.z;
	m_fInvVoxelSize = 1.0f / static_cast<float>(m_uiVoxelSize);
	m_vInvChunkSize = 1.0f / glm::vec3(m_ChunkSize);
	m_uiChunksX = m_Size.x / m_ChunkSize.x;
	m_uiChunksZ = m_Size.z / m_ChunkSize.z;
	m_uiSlotCount = static_cast<size_t>(m_uiChunksX) * m_uiChunksZ;
	m_ChunkSlots = std::make_unique<std::atomic<std::vector<Voxel>*>[]>(m_uiSlotCount);
	for (size_t i = 0; i < m_uiSlotCount; ++i)
		m_ChunkSlots[i].store(nullptr, std::memory_order_relaxed);
}

void VoxelGrid::SetChunkSlot(size_t uiIndex, std::vector<Voxel>* pCells)
{
	if (uiIndex >= m_uiSlotCount)
		return;
	m_ChunkSlots[uiIndex].store(pCells, std::memory_order_release);
}

bool VoxelGrid::GetChunk(Voxel** ppOut, const glm::vec3& start, const glm::vec3& size, bool) const
{
	TES_PROFILE_EVENT("Physics");
	const glm::ivec3 s = Truncate(start);
	const glm::ivec3 n = Truncate(size);
	const size_t uiCount = static_cast<size_t>(std::max(n.x, 0)) * std::max(n.y, 0) * std::max(n.z, 0);
	std::fill(ppOut, ppOut + uiCount, nullptr);
	if (s.x > static_cast<int>(m_Size.x) || s.y > static_cast<int>(m_Size.y) || s.z > static_cast<int>(m_Size.z))
		return false;
	if (s.x + n.x < 0 && s.y + n.y < 0 && s.z + n.z < 0)
		return false;

	// Only the part of the box inside the grid holds cells; the rest stays null.
	const glm::ivec3 lo = glm::max(glm::ivec3(0), -s);
	const glm::ivec3 hi = glm::min(n, glm::ivec3(m_Size) - s);
	for (int i = lo.z; i < hi.z; ++i)
	{
		for (int j = lo.y; j < hi.y; ++j)
		{
			for (int k = lo.x; k < hi.x; ++k)
				ppOut[k + static_cast<size_t>(n.x) * (j + static_cast<size_t>(n.y) * i)] =
					GetVoxel(static_cast<uint32_t>(s.x + k), static_cast<uint32_t>(s.y + j), static_cast<uint32_t>(s.z + i));
		}
	}
	return true;
}

glm::vec3 VoxelGrid::WorldToVoxel(const glm::vec3& position, bool bUnchecked) const
{
	const glm::vec3 cell = glm::floor((position - m_vOrigin) * m_fInvVoxelSize);
	if (bUnchecked)
		return cell;
	const glm::vec3 size(m_Size);
	if (cell.x > 0.0f && cell.y > 0.0f && cell.z > 0.0f && cell.x < size.x && cell.y < size.y && cell.z < size.z)
		return cell;
	return glm::vec3(-1.0f);
}
