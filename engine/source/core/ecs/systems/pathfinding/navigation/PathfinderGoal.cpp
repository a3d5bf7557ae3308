/*
 * Puts a goal into its group's list at start and takes it out on destruction, provided the group
 * pointer is set at both moments.
 */
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"

namespace pathfinding
{
PathfinderGoal::PathfinderGoal(Entity* pOwner) : Component(pOwner) {}

PathfinderGoal::~PathfinderGoal()
{
	// Null when no group was set or the group went first, since its destructor clears this
	// pointer.
	if (m_pPathfinderGroup)
		m_pPathfinderGroup->RemoveGoal(this);
}

void PathfinderGoal::Start()
{
	if (m_pPathfinderGroup)
		m_pPathfinderGroup->m_Goals.push_back(this);
}

glm::ivec3 PathfinderGoal::GetGridPosition() const
{
	// Truncation toward zero, as a float-to-int conversion does.
	return glm::ivec3(GetOwner()->GetTransform()->GetPosition());
}
} // namespace pathfinding
