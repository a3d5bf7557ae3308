/*
 * Builds a chunk into the job's own storage and puts it into the grid in a second step. The two
 * steps share m_Chunk, m_LinkRequests and m_bBuilt, and each consults the job gate before it does
 * its work.
 */
#include "core/ecs/systems/pathfinding/jobs/ChunkBuilderJob.h"

#include "core/ecs/systems/pathfinding/grid/GridJobGate.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"

#include <cassert>
#include <utility>

namespace pathfinding
{
ChunkBuilderJob::ChunkBuilderJob(ChunkGrid* pGrid, int iChunkIndex, const glm::ivec3& origin, bool bVerticalGeneration,
                                 const VoxelGrid* pVoxelGrid, std::shared_ptr<GridJobGate> pGate)
	: m_pGrid(pGrid), m_iChunkIndex(iChunkIndex), m_pVoxelGrid(pVoxelGrid), m_pGate(std::move(pGate))
{
	m_eThreadType = JT_GENERAL;
	m_Chunk.m_bVerticalGeneration = bVerticalGeneration;
	m_Chunk.m_vOrigin = origin;
	m_Chunk.m_pGrid = pGrid;
}

void ChunkBuilderJob::Execute()
{
	assert(m_pVoxelGrid && "voxelGrid");
	GridJobScope scope(*m_pGate);
	if (!scope.Entered() || !m_pVoxelGrid)
		return;
	m_Chunk.Rebuild(*m_pVoxelGrid, &m_LinkRequests);
	// Stays false after an early return; OnFinished then keeps the slot's present chunk and files
	// no links, but still lowers m_iRunningJobs while the gate is open.
	m_bBuilt = true;
}

void ChunkBuilderJob::OnFinished()
{
	assert(m_pVoxelGrid && "voxelGrid");
	if (!m_pGate->IsOpen())
		return;
	if (m_bBuilt && m_iChunkIndex >= 0 && m_iChunkIndex < ChunkGrid::s_iChunkCount)
	{
		PathfindingChunk& target = m_pGrid->m_Chunks[m_iChunkIndex];
		target.Clear();
		target.TakeContents(m_Chunk);
		m_pGrid->m_PendingLinks.push_back(ChunkLinkRequests{m_iChunkIndex, m_LinkRequests});
	}
	m_pGrid->m_iRunningJobs.fetch_sub(1, std::memory_order_acq_rel);
}
} // namespace pathfinding
