#pragma once
// PathfinderGroup: the abstract crowd group entity. Holds its agents (Pathfinder components), its goals
// (PathfinderGoal components), the world's grid, its group id (the key of its entries in every node) and
// "Path Smoothing". ContinuumCrowdsGroup implements the field.
//
// Contract:
// - Start finds the entity named "PathfindingGrid" (a ChunkGrid) and queues the group in the grid's add list;
//   without a grid it logs an error and stays idle, and its agents do nothing. When the grid leaves the world
//   first, the group forgets it (and goes idle).
// - m_Pathfinders may list an agent more than once (game code appends spawned agents before they start);
//   every listing takes part in every pass. Lists change on the main thread only.
// - The destructor clears the group pointer of every agent and goal that still refers to it (active, queued or
//   listed), leaves the grid's group lists at once and queues its id for the grid's node-data removal.
//
// Threading (shared with the grid, which queues the jobs; everything not marked "worker" is main thread):
// - No job reads an agent, goal, list or transform. Each job works on a copy taken on the main thread when it is
//   queued, and results go back to live objects on the main thread:
//     agent pass:  pass = BeginAgentPass()      main; null while this group's previous pass is still out, so at
//                                               most one agent pass per group is in flight
//                  RunAgentPass(*pass)          worker; separation/cohesion offsets and the speed range, computed
//                                               into the pass only
//                  EndAgentPass(*pass)          main (the job's completion); offsets handed to the agents still
//                                               listed; does nothing once the group is gone
//     density:     CollectAgentSplats(out)      main, when the density job is queued: one record per listing
//     field:       ticket = BeginFieldUpdate()  main; copies the goals (grid positions, projection, potential)
//                  RunFieldUpdate(*ticket)      worker; UpdateField over the nodes, or nothing once the group is gone
// - The ticket (GroupJobTicket, shared by the group and its jobs) is how jobs hold a group: a job's work holds
//   the ticket's lock shared while it runs; the group's destructor takes it exclusively and marks the ticket
//   dead, so a destroyed group waits for its running job to finish and jobs queued later do nothing. A job
//   deleted unrun (world unload) simply releases its copy. Jobs call the group's virtual operations, so every
//   subclass's destructor calls CloseJobTicket first, before any of its own members (or its vtable) go.
// - Node entries: UpdateField writes only this group's entries (looked up, never inserted); velocities are
//   stored per component with atomic stores because agents sample them on the main thread meanwhile.
//   The speed range (largest min and max velocity seen since the last field update) is atomic: agent passes
//   raise it with compare-exchange maxima, the field update reads it once and resets it.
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

// How jobs refer to a group: alive until the group's destructor runs.
struct GroupJobTicket
{
	explicit GroupJobTicket(PathfinderGroup* pGroup) : m_pGroup(pGroup) {}

	std::shared_mutex m_Mutex;
	PathfinderGroup* m_pGroup;
	bool m_bAlive = true;
};

// One listing of an agent as the agent pass sees it.
struct AgentSample
{
	glm::vec3 m_vPosition{0.0f};
	float m_fMinVelocity = 0.0f;
	float m_fMaxVelocity = 0.0f;
	bool m_bCohesion = false;
	bool m_bHasTransform = false;
	// Output of the pass: the agent's new offset, when the pass gave it one.
	bool m_bOffsetSet = false;
	glm::vec2 m_vOffset{0.0f};
};

// A copy of a group's agents for one agent pass, with the group's separation settings of that moment.
struct AgentPass
{
	std::shared_ptr<GroupJobTicket> m_pTicket;
	// Identities only: compared, never dereferenced off the main thread.
	std::vector<Pathfinder*> m_Agents;
	std::vector<AgentSample> m_Samples;
	uint64_t m_uiListVersion = 0;
	float m_fSeparationStrength = 0.0f;
	float m_fSeparationDistance = 0.0f;
	float m_fSeparationCoefficient = 0.0f;
	float m_fCohesionStrength = 0.0f;
	// Scratch of the pass: the listings with a transform sorted by separation cell (then by list order), with
	// their positions and identities side by side, so that neighbours are found without a scan.
	std::vector<uint64_t> m_CellKeys;
	std::vector<glm::vec3> m_CellPositions;
	std::vector<const Pathfinder*> m_CellAgents;
	float m_fCellSize = 1.0f;
};

// What the density phase needs of one agent listing.
struct AgentSplat
{
	glm::vec3 m_vPosition{0.0f};
	glm::vec3 m_vHalfSize{0.0f};
	glm::vec3 m_vVelocity{0.0f};
};

// A goal as the field update sees it.
struct GoalSample
{
	glm::ivec3 m_vGridPosition{0};
	bool m_bProjectGoalOnGrid = true;
	float m_fPotential = 0.0f;
};

class PathfinderGroup : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit PathfinderGroup(World* pWorld);
	~PathfinderGroup() override;

	void Start() override;

	// Recomputes the whole field; worker (through RunFieldUpdate), or inline in tests after BeginFieldUpdate.
	virtual void UpdateField() = 0;
	// One listing of the agent pass (index into the pass); worker. Does nothing here.
	virtual void UpdateAgent(AgentPass& pass, size_t uiIndex) {}
	// Field velocity (x, z), node height and node under a grid position; writes nothing when there is no node.
	virtual void SampleField(glm::vec2& vVelocity, float& fHeight, PathfindingNode** ppNode, const glm::ivec3& position) = 0;
	virtual void SampleField(glm::vec2& vVelocity, float& fHeight, PathfindingNode** ppNode, Pathfinder* pAgent);
	virtual glm::vec2 GetVelocity(const glm::ivec3& position) = 0;
	virtual glm::vec2 GetVelocity(Pathfinder* pAgent);
	virtual float GetGroundHeight(const glm::ivec3& position) = 0;
	virtual float GetGroundHeight(Pathfinder* pAgent);

	// --- Jobs (see Threading above) ---
	std::shared_ptr<AgentPass> BeginAgentPass();
	static void RunAgentPass(AgentPass& pass);
	static void EndAgentPass(AgentPass& pass);
	void CollectAgentSplats(std::vector<AgentSplat>& splats) const;
	std::shared_ptr<GroupJobTicket> BeginFieldUpdate();
	static void RunFieldUpdate(GroupJobTicket& ticket);

	// List changes that keep the agent-pass bookkeeping right (agents use them; direct appends also work).
	void AddPathfinder(Pathfinder* pAgent);
	void RemovePathfinder(Pathfinder* pAgent);
	void RemoveGoal(PathfinderGoal* pGoal);

	float GetPathSmoothing() const { return m_fPathSmoothing; }
	int GetGroupId() const { return m_iGroupId; }
	ChunkGrid* GetGrid() const { return m_pGrid; }

	ChunkGrid* m_pGrid = nullptr;
	std::vector<PathfinderGoal*> m_Goals;
	std::vector<Pathfinder*> m_Pathfinders;
	float m_fPathSmoothing = 1.0f;
	int m_iGroupId = 0;

protected:
	// Waits for this group's running job and turns later ones away; idempotent.
	void CloseJobTicket();
	// Leaves the grid's lists and drops the pointer (the grid is being destroyed).
	void ForgetGrid();
	// Called by RunAgentPass under the ticket, before the per-listing updates: settings of this pass.
	virtual void BeginAgentPassWork(AgentPass& pass) {}
	// Copies the group's separation settings into a new pass.
	virtual void FillAgentPassSettings(AgentPass& pass) const {}

	// The goals copied by the last BeginFieldUpdate.
	std::vector<GoalSample> m_GoalSamples;

private:
	std::shared_ptr<GroupJobTicket> m_pTicket;
	std::weak_ptr<AgentPass> m_pAgentPassOut;
	// Bumped whenever a listing is removed; an agent pass copied at the same version still lines up by index.
	uint64_t m_uiListVersion = 0;

	static int s_iNextGroupId;
};
} // namespace pathfinding
