#pragma once
// PathfindingObstacle: writes its discomfort into the grid's nodes around its entity at every density pass.
//
// Contract:
// - Start finds the world's "PathfindingGrid" and lists itself in the grid's obstacles; without a grid it stays
//   unregistered. The destructor removes every listing. When the grid leaves the world first, the obstacle
//   forgets it.
// - A discomfort equal to the largest float makes the obstacle immovable: every cost leaving its nodes is the
//   blocked cost. SetInmovable(false) sets the discomfort back to 1 (an earlier value is lost).
// - Main thread only; the density job reads a copy taken when it is queued.
#include "core/ecs/Component.h"

#include <glm/glm.hpp>

namespace pathfinding
{
class ChunkGrid;

class PathfindingObstacle : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit PathfindingObstacle(Entity* pOwner);
	~PathfindingObstacle() override;

	void Start() override;

	bool IsInmovable() const;
	void SetInmovable(bool bInmovable);

	// Leaves the grid's list and drops the pointer.
	void ForgetGrid();

	ChunkGrid* m_pGrid = nullptr;
	glm::vec3 m_vBoxSize{1.0f};
	float m_fDiscomfort = 1.0f;
};
} // namespace pathfinding
