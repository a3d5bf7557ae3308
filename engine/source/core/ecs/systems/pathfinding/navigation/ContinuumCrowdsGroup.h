#pragma once
// ContinuumCrowdsGroup: the engine's crowd group. Over the nodes of the world's ChunkGrid it computes one
// continuum-crowds field for its agents and goals: a speed and a unit cost toward each neighbour of every
// node, a potential spreading from the goals by fast marching, and a velocity down the potential's gradient.
// Its agent pass gathers the agents' speed range and each agent's separation and cohesion offset.
//
// Contract:
// - Field values live in each node's entry for the group id (NodeGroupData). Directions: 0 +z, 1 +x, 2 -z, 3 -x.
// - Every field update starts from scratch: all of the group's potentials are reset to the unreached value and
//   all states to 0 before the goals are placed, so nodes the goals no longer reach carry no stale potential and
//   get no velocity. Speeds, costs, potentials and velocities are always finite.
// - A node is reached through a neighbour only when the move toward that neighbour is open (its cost is not
//   the blocked cost); a group with no reachable goal leaves every velocity (0, 0).
// - Start overwrites six weights with the values the agents are tuned for (see the .cpp).
// - Threading: see PathfinderGroup.h. UpdateField runs on one worker per group; the sampling operations run on
//   the main thread while a field update may be storing velocities.
#include "core/ecs/systems/pathfinding/navigation/CrowdMath.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGroup.h"

#include <array>
#include <atomic>
#include <vector>

namespace pathfinding
{
struct NodeGroupData;

class ContinuumCrowdsGroup : public PathfinderGroup
{
	RTTR_ENABLE(PathfinderGroup)
public:
	explicit ContinuumCrowdsGroup(World* pWorld);
	~ContinuumCrowdsGroup() override;

	void Initialize() override;
	void Start() override;

	void UpdateField() override;
	void UpdateAgent(AgentPass& pass, size_t uiIndex) override;
	using PathfinderGroup::SampleField;
	using PathfinderGroup::GetVelocity;
	using PathfinderGroup::GetGroundHeight;
	// Final, so that an agent's fixed step samples without a second virtual call.
	void SampleField(glm::vec2& vVelocity, float& fHeight, PathfindingNode** ppNode, const glm::ivec3& position) final;
	void SampleField(glm::vec2& vVelocity, float& fHeight, PathfindingNode** ppNode, Pathfinder* pAgent) final;
	glm::vec2 GetVelocity(const glm::ivec3& position) override;
	float GetGroundHeight(const glm::ivec3& position) override;

	// The speed range gathered by agent passes since the last field update (0 when none ran).
	float GetMaxAgentSpeed() const { return m_fMaxAgentSpeed.load(std::memory_order_relaxed); }
	float GetMinAgentSpeed() const { return m_fMinAgentSpeed.load(std::memory_order_relaxed); }

	std::vector<NodeCandidate> m_Candidates;
	float m_fMaxStepDownHeight = -10.0f;
	float m_fMaxStepUpHeight = 2.0f;
	std::atomic<float> m_fMaxAgentSpeed{0.0f};
	std::atomic<float> m_fMinAgentSpeed{0.0f};
	std::atomic<float> m_fMinFlowSpeed{0.0f};
	float m_fDistanceImportance = 5.0f;
	float m_fTimeImportance = 1.0f;
	float m_fDiscomfortImportance = 5.0f;
	float m_fSeparationStrength = 300.0f;
	float m_fSeparationDistance = 80.0f;
	float m_fSeparationCoefficient = 50.0f;
	float m_fCohesionStrength = 0.0f;

protected:
	void BeginAgentPassWork(AgentPass& pass) override;
	void FillAgentPassSettings(AgentPass& pass) const override;

private:
	NodeGroupData* Entry(PathfindingNode* pNode) const;
	PathfindingNode* Neighbour(const PathfindingNode& node, int iDirection) const;
	NodeGroupData* GetGoalData(const GoalSample& goal);
	float ComputeSpeed(const PathfindingNode& x, const PathfindingNode& n, int iDirection, const SpeedLimits& limits) const;
	void MarchField();
	// False when no known neighbour can be walked to: the node gets no potential from this side.
	bool ComputePotential(PathfindingNode* pNode, float& fPotential) const;
	PathfindingNode* GetMinNeighbour(PathfindingNode* pNode, const NodeGroupData& data, int iAxis, int& iDirection) const;
	std::array<float, 4> ComputeGradient(PathfindingNode* pNode, const NodeGroupData& data) const;
	// The cell list under a position and the chunk holding it; null when outside the grid or unbuilt.
	const std::vector<struct CellEntry>* FindCell(const glm::ivec3& position, class PathfindingChunk** ppChunk) const;
	// Neighbour lists of the agent pass, by separation cell.
	std::vector<std::vector<uint32_t>> m_Buckets;
};
} // namespace pathfinding
