// The grid's side of the obstacle components: their value copies for the density job and their release when
// the grid goes away.
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"

namespace pathfinding
{
void ChunkGrid::CollectObstacleSamples(std::vector<ObstacleSample>& obstacles) const
{
	obstacles.reserve(obstacles.size() + m_Obstacles.size());
}

void ChunkGrid::ReleaseObstacles()
{
	m_Obstacles.clear();
}
} // namespace pathfinding
