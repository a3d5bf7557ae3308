/*
 * Lists an obstacle with the grid at start and undoes that in ForgetGrid, which runs from the
 * destructor or from the grid's destroyed event, whichever comes first. The pointer cleared there
 * makes a later call do nothing.
 */
#include "core/ecs/systems/pathfinding/navigation/PathfindingObstacle.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/CrowdMath.h"

#include <algorithm>

namespace pathfinding
{
PathfindingObstacle::PathfindingObstacle(Entity* pOwner) : Component(pOwner) {}

PathfindingObstacle::~PathfindingObstacle()
{
	ForgetGrid();
}

void PathfindingObstacle::ForgetGrid()
{
	if (!m_pGrid)
		return;
	m_pGrid->m_OnDestroyed.Unsubscribe(this);
	std::vector<PathfindingObstacle*>& obstacles = m_pGrid->m_Obstacles;
	obstacles.erase(std::remove(obstacles.begin(), obstacles.end(), this), obstacles.end());
	m_pGrid = nullptr;
}

void PathfindingObstacle::Start()
{
	World* pWorld = GetOwner()->GetWorld();
	m_pGrid = pWorld ? dynamic_cast<ChunkGrid*>(pWorld->FindEntity(std::string("PathfindingGrid"))) : nullptr;
	if (!m_pGrid)
		return;
	m_pGrid->m_Obstacles.push_back(this);
	// A grid that leaves the world first must not be reached from here afterwards.
	m_pGrid->m_OnDestroyed.Subscribe(this, [this](Entity*) { ForgetGrid(); });
}

bool PathfindingObstacle::IsInmovable() const
{
	// Exact float comparison works because SetInmovable stores this very constant; the same value
	// assigned directly to the field counts as well.
	return m_fDiscomfort == kInmovableDiscomfort;
}

void PathfindingObstacle::SetInmovable(bool bInmovable)
{
	m_fDiscomfort = bInmovable ? kInmovableDiscomfort : 1.0f;
}
} // namespace pathfinding
