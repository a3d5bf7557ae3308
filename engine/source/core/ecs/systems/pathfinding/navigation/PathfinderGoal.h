#pragma once
// PathfinderGoal: marks a source of its group's field at the owner's position.
//
// Contract:
// - Start lists the goal in its group (no check for an earlier listing); the destructor removes every listing.
// - "Project Goal On Grid" on: the highest node of the goal's cell takes "Potential"; off: only the first node
//   within 16 units of the goal's height (after the node's +8) does, else the goal has no effect.
// - Main thread only; the field update reads a copy (GoalSample).
#include "core/ecs/Component.h"

#include <glm/glm.hpp>

namespace pathfinding
{
class ContinuumCrowdsGroup;

class PathfinderGoal : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit PathfinderGoal(Entity* pOwner);
	~PathfinderGoal() override;

	void Start() override;

	// The owner's world position, each component truncated toward zero.
	glm::ivec3 GetGridPosition() const;

	ContinuumCrowdsGroup* m_pPathfinderGroup = nullptr;
	bool m_bProjectGoalOnGrid = true;
	float m_fPotential = 0.0f;
};
} // namespace pathfinding
