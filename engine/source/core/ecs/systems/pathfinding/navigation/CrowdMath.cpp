/*
 * Carries a height step through to a movement: the step becomes a terrain speed, density blends
 * that with the flow speed, the result becomes a unit cost, costs become potentials, and potential
 * differences become a velocity. A speed of exactly 0 marks a closed direction, and UnitCost turns
 * it into kBlockedCost. No state is kept here; the heap functions work on the caller's vector.
 * Pushing and popping rely on that vector already being a heap, which MakeCandidateHeap
 * establishes for entries gathered in no order.
 */
#include "core/ecs/systems/pathfinding/navigation/CrowdMath.h"

#include <algorithm>
#include <cmath>

namespace pathfinding
{
float TerrainSpeed(float fHeightDelta, const SpeedLimits& limits)
{
	if (fHeightDelta > limits.m_fMaxStepUpHeight)
		return 0.0f;
	const float fStepSpan = limits.m_fMaxStepUpHeight - limits.m_fMaxStepDownHeight;
	const float fSpeedSpan = limits.m_fMaxAgentSpeed - limits.m_fMinAgentSpeed;
	// With no step span the division below would have a zero divisor; with no speed span there is
	// nothing to interpolate.
	if (fStepSpan == 0.0f || fSpeedSpan == 0.0f)
		return limits.m_fMinAgentSpeed;
	// With steps -10 to 2 and speeds 1 to 4, a drop of 4 gives 1 + 6 / 12 * 3 = 2.5, and a drop of
	// 18 gives -1, which is raised to 0.
	const float fSpeed = limits.m_fMinAgentSpeed + (fHeightDelta - limits.m_fMaxStepDownHeight) / fStepSpan * fSpeedSpan;
	// Below the low end the line runs on into negative speeds, which would turn the velocity around.
	return std::isfinite(fSpeed) ? std::max(fSpeed, 0.0f) : 0.0f;
}

float BlendSpeed(float fTerrainSpeed, float fFlowSpeed, float fDensity, float fMinDensity, float fMaxDensity)
{
	// Tested first, so that a flow speed cannot open a step the terrain has closed.
	if (fTerrainSpeed == 0.0f)
		return 0.0f;
	if (fDensity >= fMaxDensity)
		return fFlowSpeed;
	// Getting here with a density above the minimum means the maximum is greater still, so the
	// divisor is positive even if a caller passes equal bounds. Terrain 4, flow 2 and a density
	// halfway between the bounds give 3.
	if (fDensity > fMinDensity)
		return fTerrainSpeed + (fDensity - fMinDensity) / (fMaxDensity - fMinDensity) * (fFlowSpeed - fTerrainSpeed);
	return fTerrainSpeed;
}

float UnitCost(float fSpeed, float fDiscomfort, const CrowdWeights& weights)
{
	if (fSpeed == 0.0f || fDiscomfort == kInmovableDiscomfort)
		return kBlockedCost;
	// With the default weights, speed 2 and no discomfort cost (10 + 1) / 2 = 5.5; a higher speed
	// shrinks only the time and discomfort shares.
	const float fCost = (fSpeed * weights.m_fDistanceImportance + weights.m_fTimeImportance +
							fDiscomfort * weights.m_fDiscomfortImportance) /
						fSpeed;
	// A huge discomfort or a vanishing speed: as good as blocked, and it must not carry infinities into the march.
	if (!std::isfinite(fCost) || fCost >= kBlockedCost)
		return kBlockedCost;
	return fCost;
}

float PotentialFrom(float fNeighbourPotential, float fCost)
{
	return std::max(fNeighbourPotential + fCost, fNeighbourPotential - fCost);
}

float SolvePotential(float fPotentialX, float fCostX, float fPotentialZ, float fCostZ)
{
	// The equation is multiplied by both squared costs to give a * p^2 + b * p + c = 0, so a zero
	// cost is never a divisor. Potentials 0 and 0 with costs 1 give a = 2, b = 0, c = -1 and p =
	// 0.707.
	const float cx2 = fCostX * fCostX;
	const float cz2 = fCostZ * fCostZ;
	const float a = cx2 + cz2;
	const float b = -2.0f * (cx2 * fPotentialZ + cz2 * fPotentialX);
	const float c = cz2 * fPotentialX * fPotentialX + cx2 * fPotentialZ * fPotentialZ - cx2 * cz2;
	const float fDiscriminant = b * b - 4.0f * a * c;
	if (a > 0.0f && fDiscriminant >= 0.0f && std::isfinite(fDiscriminant))
	{
		const float fRoot = std::sqrt(fDiscriminant);
		const float fPotential = std::max((-b + fRoot) * (0.5f / a), (-b - fRoot) * (0.5f / a));
		// Potentials 0 and 3 with costs 1 give a negative discriminant and never get here; the
		// one-sided value 0 + 1 = 1 is used.
		if (fPotential >= fPotentialX && fPotential >= fPotentialZ)
			return fPotential;
	}
	return fPotentialX >= fPotentialZ ? PotentialFrom(fPotentialZ, fCostZ) : PotentialFrom(fPotentialX, fCostX);
}

std::array<float, 4> NormaliseGradient(std::array<float, 4> g)
{
	const float gx = g[1] - g[3];
	const float gz = g[0] - g[2];
	const float fLengthSquared = gx * gx + gz * gz;
	// Written as a negated comparison so that NaN also ends in the zero gradient.
	if (!(fLengthSquared > 0.0f) || !std::isfinite(fLengthSquared))
		return {0.0f, 0.0f, 0.0f, 0.0f};
	const float fInverse = 1.0f / std::sqrt(fLengthSquared);
	const float nx = gx * fInverse;
	const float nz = gz * fInverse;
	// Opposite entries share one factor, so their difference scales with them: {0, 3, 4, 0} has
	// length 5 and becomes {0, 0.6, 0.8, 0}.
	const float kx = gx != 0.0f ? nx / gx : 1.0f;
	const float kz = gz != 0.0f ? nz / gz : 1.0f;
	g[0] *= kz;
	g[1] *= kx;
	g[2] *= kz;
	g[3] *= kx;
	return g;
}

glm::vec2 FieldVelocity(const std::array<float, 4>& g, const float (&speeds)[4], const bool (&linked)[4])
{
	float t[4];
	// The minus sign turns ascent into descent. The gradient {0, 0.6, 0.8, 0} with all speeds 2
	// and all links held gives (-1.2, 1.6), of length 2.
	for (int d = 0; d < 4; ++d)
		t[d] = linked[d] ? -(g[d] * speeds[d]) : 0.0f;
	return glm::vec2(t[1] - t[3], t[0] - t[2]);
}

void PushCandidate(std::vector<NodeCandidate>& heap, NodeCandidate candidate)
{
	size_t i = heap.size();
	heap.push_back(candidate);
	while (i > 0)
	{
		const size_t parent = (i - 1) / 2;
		// On a tie the newcomer stays below the entry already there.
		if (candidate.m_fPotential >= heap[parent].m_fPotential)
			break;
		heap[i] = heap[parent];
		i = parent;
	}
	heap[i] = candidate;
}

namespace
{
void SiftUp(std::vector<NodeCandidate>& heap, size_t i)
{
	const NodeCandidate moved = heap[i];
	while (i > 0)
	{
		const size_t parent = (i - 1) / 2;
		if (!(heap[parent].m_fPotential > moved.m_fPotential))
			break;
		heap[i] = heap[parent];
		i = parent;
	}
	heap[i] = moved;
}

void SiftDown(std::vector<NodeCandidate>& heap, size_t i)
{
	const size_t n = heap.size();
	const NodeCandidate moved = heap[i];
	for (;;)
	{
		const size_t left = 2 * i + 1;
		if (left >= n)
			break;
		size_t child = left;
		// Equal children resolve to the left one here, whereas PopCandidate takes the right one;
		// changing either alters the order of ties.
		if (left + 1 < n && heap[left + 1].m_fPotential < heap[left].m_fPotential)
			child = left + 1;
		if (!(heap[child].m_fPotential < moved.m_fPotential))
			break;
		heap[i] = heap[child];
		i = child;
	}
	heap[i] = moved;
}
} // namespace

NodeCandidate PopCandidate(std::vector<NodeCandidate>& heap)
{
	// The heap must not be empty, as front and back have no meaning then.
	const NodeCandidate root = heap.front();
	const NodeCandidate last = heap.back();
	heap.pop_back();
	const size_t n = heap.size();
	if (n == 0)
		return root;
	// Walk the hole down along the smaller child (the right one unless it is strictly greater), then drop the
	// last entry into it and sift it up.
	size_t hole = 0;
	for (;;)
	{
		const size_t left = 2 * hole + 1;
		if (left >= n)
			break;
		size_t child = left + 1;
		if (child >= n || heap[child].m_fPotential > heap[left].m_fPotential)
			child = left;
		heap[hole] = heap[child];
		hole = child;
	}
	heap[hole] = last;
	// The last entry may come from another branch and be smaller than the hole's parent, so it may
	// have to rise again.
	SiftUp(heap, hole);
	return root;
}

void MakeCandidateHeap(std::vector<NodeCandidate>& heap)
{
	if (heap.size() < 2)
		return;
	// Runs from the last parent to the root, so both subtrees are heaps before their parent sinks;
	// five entries sift 1, then 0.
	for (size_t i = heap.size() / 2; i-- > 0;)
		SiftDown(heap, i);
}
} // namespace pathfinding
