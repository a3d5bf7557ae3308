// The grid's side of the obstacle components: their value copies for the density job and their release when
// the grid goes away.
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/PathfindingObstacle.h"

namespace pathfinding
{
void ChunkGrid::CollectObstacleSamples(std::vector<ObstacleSample>& obstacles) const
{
	obstacles.reserve(obstacles.size() + m_Obstacles.size());
	for (const PathfindingObstacle* pObstacle : m_Obstacles)
	{
		const Entity* pOwner = pObstacle ? pObstacle->GetOwner() : nullptr;
		if (!pOwner || !pOwner->GetTransform())
			continue;
		obstacles.push_back(ObstacleSample{pOwner->GetTransform()->GetPosition(), pObstacle->m_vBoxSize, pObstacle->m_fDiscomfort});
	}
}

void ChunkGrid::ReleaseObstacles()
{
	for (PathfindingObstacle* pObstacle : m_Obstacles)
		if (pObstacle && pObstacle->m_pGrid == this)
			pObstacle->m_pGrid = nullptr;
	m_Obstacles.clear();
}
} // namespace pathfinding
