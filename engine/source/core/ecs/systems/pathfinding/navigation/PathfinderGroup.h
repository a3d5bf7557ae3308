#pragma once
// PathfinderGroup: the abstract crowd group entity. Placeholder holding only what the navigation grid calls,
// with the crowd group's own names and signatures and trivial bodies; the crowd implementation replaces it.
//
// Threading: the grid queues the jobs; no job reads an agent, goal, list or transform. The agent pass works on
// BeginAgentPass's copy (null while the group's previous pass is out), the density job on CollectAgentSplats'
// copies, a field job on the BeginFieldUpdate ticket, which a destroyed group marks dead.
#include "core/ecs/Entity.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

namespace pathfinding
{
class ChunkGrid;
class Pathfinder;
class PathfinderGoal;
class PathfinderGroup;
class PathfindingNode;

struct GroupJobTicket
{
	explicit GroupJobTicket(PathfinderGroup* pGroup) : m_pGroup(pGroup) {}

	std::shared_mutex m_Mutex;
	PathfinderGroup* m_pGroup;
	bool m_bAlive = true;
};

struct AgentPass
{
	std::shared_ptr<GroupJobTicket> m_pTicket;
	std::vector<Pathfinder*> m_Agents;
};

// What the density phase needs of one agent listing.
struct AgentSplat
{
	glm::vec3 m_vPosition{0.0f};
	glm::vec3 m_vHalfSize{0.0f};
	glm::vec3 m_vVelocity{0.0f};
};

class PathfinderGroup : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit PathfinderGroup(World* pWorld) : Entity(pWorld) {}
	~PathfinderGroup() override = default;

	virtual void UpdateField() = 0;

	std::shared_ptr<AgentPass> BeginAgentPass() { return nullptr; }
	static void RunAgentPass(AgentPass& pass) {}
	static void EndAgentPass(AgentPass& pass) {}
	void CollectAgentSplats(std::vector<AgentSplat>& splats) const {}
	std::shared_ptr<GroupJobTicket> BeginFieldUpdate() { return nullptr; }
	static void RunFieldUpdate(GroupJobTicket& ticket) {}

	int GetGroupId() const { return m_iGroupId; }

	ChunkGrid* m_pGrid = nullptr;
	std::vector<PathfinderGoal*> m_Goals;
	std::vector<Pathfinder*> m_Pathfinders;
	float m_fPathSmoothing = 1.0f;
	int m_iGroupId = 0;
};
} // namespace pathfinding
