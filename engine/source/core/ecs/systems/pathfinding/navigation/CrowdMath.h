#pragma once
// The arithmetic of the continuum-crowds field, free of nodes and grids so that it can be checked alone.
//
// Contract:
// - Every function returns finite values for finite input; a blocked direction carries kBlockedCost.
// - The candidate heap is a binary min-heap on potential in one vector; ties keep the order described at
//   each operation, so two builds of the same field march the same way.
#include <glm/glm.hpp>

#include <cmath>

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

namespace pathfinding
{
class PathfindingNode;

// Cost of a direction no agent may take, and the potential of a node the field does not reach.
constexpr float kBlockedCost = 10000.0f;
constexpr float kUnreachedPotential = 10000.0f;
// Discomfort of an immovable obstacle.
constexpr float kInmovableDiscomfort = std::numeric_limits<float>::max();

struct NodeCandidate
{
	float m_fPotential = 0.0f;
	PathfindingNode* m_pNode = nullptr;
};
static_assert(sizeof(NodeCandidate) == 16, "the heap holds plain 16-byte records");

struct CrowdWeights
{
	float m_fDistanceImportance = 5.0f;
	float m_fTimeImportance = 1.0f;
	float m_fDiscomfortImportance = 5.0f;
};

struct SpeedLimits
{
	float m_fMaxStepUpHeight = 2.0f;
	float m_fMaxStepDownHeight = -10.0f;
	float m_fMinAgentSpeed = 0.0f;
	float m_fMaxAgentSpeed = 0.0f;
	float m_fMinFlowSpeed = 0.0f;
};

// Terrain speed for a height step (target minus source): 0 above the step up, else interpolated between the
// agents' speed range over the step-down..step-up span. Never negative: a drop steeper than the span's low
// end cannot be walked down.
float TerrainSpeed(float fHeightDelta, const SpeedLimits& limits);
// Speed toward a neighbour from terrain speed, flow speed and the neighbour's density.
float BlendSpeed(float fTerrainSpeed, float fFlowSpeed, float fDensity, float fMinDensity, float fMaxDensity);
// Unit cost of a direction; kBlockedCost when the speed is 0, the discomfort is immovable or the value would
// not be a finite number below the blocked cost's reach.
float UnitCost(float fSpeed, float fDiscomfort, const CrowdWeights& weights);
// Potential reached from one known neighbour: its potential plus |cost|.
float PotentialFrom(float fNeighbourPotential, float fCost);
// Two-sided update: solves (p - px)^2 / cx^2 + (p - pz)^2 / cz^2 = 1 and returns the larger root when it is
// not below either neighbour, else the one-sided value from the lower neighbour (the z one on a tie).
float SolvePotential(float fPotentialX, float fCostX, float fPotentialZ, float fCostZ);
// Scales the four potential differences so that (g[1] - g[3], g[0] - g[2]) is the unit direction of steepest
// ascent, or leaves them all 0 when both differences are 0.
std::array<float, 4> NormaliseGradient(std::array<float, 4> g);
// Field velocity (x, z) from the scaled gradient, the four speeds and which links hold.
glm::vec2 FieldVelocity(const std::array<float, 4>& g, const float (&speeds)[4], const bool (&linked)[4]);

// A world position truncated toward zero to grid units; false when a component is not a number or lies
// beyond any grid (a converted value would be undefined).
inline bool ToGridPosition(const glm::vec3& position, glm::ivec3& out)
{
	constexpr float kLimit = 1073741824.0f; // 2^30
	for (int i = 0; i < 3; ++i)
	{
		if (!(std::fabs(position[i]) < kLimit))
			return false;
	}
	out = glm::ivec3(position);
	return true;
}

// The fast-marching front.
void PushCandidate(std::vector<NodeCandidate>& heap, NodeCandidate candidate);
NodeCandidate PopCandidate(std::vector<NodeCandidate>& heap);
void MakeCandidateHeap(std::vector<NodeCandidate>& heap);
} // namespace pathfinding
