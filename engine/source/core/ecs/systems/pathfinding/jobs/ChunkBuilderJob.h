#pragma once
// ChunkBuilderJob: builds one navigation chunk privately on a general worker and swaps it into its grid slot.
//
// Contract:
// - Execute (worker) rebuilds only m_Chunk from the voxel grid handed at creation: links inside the chunk are
//   made at once, links that leave it become m_LinkRequests. It touches no other chunk and no entity.
// - OnFinished (main thread) clears slot m_iChunkIndex of the grid (unlinking its neighbours from it), moves the
//   private chunk in, files the link requests with the grid and ends the grid's count of this job. When the grid
//   was destroyed meanwhile (its job gate is closed) it does nothing.
// - Stop does nothing: a build always runs to its end. A builder deleted unrun (world unload) leaves its slot
//   as it was.
#include "core/ecs/systems/pathfinding/grid/PathfindingChunk.h"
#include "core/threading/Job.h"

#include <memory>
#include <vector>

class VoxelGrid;

namespace pathfinding
{
class ChunkGrid;
class GridJobGate;

class ChunkBuilderJob : public Job
{
public:
	ChunkBuilderJob(ChunkGrid* pGrid, int iChunkIndex, const glm::ivec3& origin, bool bVerticalGeneration,
	                const VoxelGrid* pVoxelGrid, std::shared_ptr<GridJobGate> pGate);

	void Execute() override;
	void OnFinished() override;
	void Stop() override {}

	ChunkGrid* m_pGrid = nullptr;
	int m_iChunkIndex = 0;
	PathfindingChunk m_Chunk;
	std::vector<LinkRequest> m_LinkRequests;

private:
	const VoxelGrid* m_pVoxelGrid = nullptr;
	std::shared_ptr<GridJobGate> m_pGate;
	bool m_bBuilt = false;
};
} // namespace pathfinding
