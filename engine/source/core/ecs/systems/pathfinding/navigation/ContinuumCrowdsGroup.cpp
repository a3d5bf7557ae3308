/*
 * Computes a flow field for one crowd group over the grid's nodes and steers the group's agents
 * with it. UpdateField prices each node's four directions, marks the goals, lets MarchField spread
 * the potential outward from them and stores a velocity along its slope in the node's entry for
 * m_iGroupId. The agent side sorts the samples into cells in BeginAgentPassWork, then UpdateAgent
 * derives separation and cohesion offsets. UpdateAgent also raises the atomic speed limits, which
 * UpdateField reads at its start and zeroes at its end.
 */
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"

#include "core/ecs/systems/pathfinding/grid/PathfindingChunk.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingNode.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace pathfinding
{
namespace
{
// States last for one field update: UpdateField resets them before and after the march. Known
// potentials are final and are the only ones ComputePotential builds on. Candidate merely means
// queued; it stops the seeding loop from queueing a node twice, while MarchField may queue it
// again.
constexpr int kNodeStateUnvisited = 0;
constexpr int kNodeStateCandidate = 1;
constexpr int kNodeStateKnown = 2;

// Masking with 3 equals modulo 4 for directions 0 to 3: the opposite of 3 is 5 & 3 = 1.
inline int Opposite(int iDirection) { return (iDirection + 2) & 3; }


// Raises an atomic float to at least fValue.
void RaiseTo(std::atomic<float>& value, float fValue)
{
	float fCurrent = value.load(std::memory_order_relaxed);
	// A failed exchange reloads fCurrent, so the loop compares again with what another thread
	// stored and ends once that is high enough. A NaN fValue fails the first comparison and
	// changes nothing.
	while (fCurrent < fValue && !value.compare_exchange_weak(fCurrent, fValue, std::memory_order_relaxed))
	{
	}
}

// Packs a cell into one sortable key, x in the upper 32 bits and z in the lower. Adding 2^31 makes
// negative coordinates non-negative, so keys sort in numeric order: x = -1 gives an upper half of
// 0x7fffffff, x = 0 gives 0x80000000. Cells with the same x and consecutive z are therefore
// neighbours in the sorted list, which UpdateAgent relies on for its range searches.
inline uint64_t CellKey(int64_t x, int64_t z)
{
	return (static_cast<uint64_t>(x + (int64_t(1) << 31)) << 32) | static_cast<uint64_t>(z + (int64_t(1) << 31));
}

// The separation cell of a position; false far outside any world (the key would not fit).
bool SeparationCell(const glm::vec3& position, float fCellSize, uint64_t& uiKey)
{
	const float fX = std::floor(position.x / fCellSize);
	const float fZ = std::floor(position.z / fCellSize);
	// The negated comparisons also reject NaN. The bound of 1e9 lies well below 2^31, so the cells
	// one step further out, which UpdateAgent asks for, still fit the key.
	if (!(std::fabs(fX) < 1e9f) || !(std::fabs(fZ) < 1e9f))
		return false;
	uiKey = CellKey(static_cast<int64_t>(fX), static_cast<int64_t>(fZ));
	return true;
}
} // namespace

ContinuumCrowdsGroup::ContinuumCrowdsGroup(World* pWorld) : PathfinderGroup(pWorld)
{
	m_bPersistent = true;
}

ContinuumCrowdsGroup::~ContinuumCrowdsGroup()
{
	// A field job or agent pass may be inside this group right now: let it finish before m_Candidates goes.
	CloseJobTicket();
}

void ContinuumCrowdsGroup::Initialize()
{
	SetName("PathfinderGroupContinuumCrowds");
	m_bPersistent = true;
}

void ContinuumCrowdsGroup::Start()
{
	PathfinderGroup::Start();
	// The weights the agents are tuned for; they replace whatever the constructor or the world file set.
	m_fDistanceImportance = 5.0f;
	m_fTimeImportance = 1.0f;
	m_fDiscomfortImportance = 5.0f;
	m_fSeparationStrength = 5.0f;
	m_fSeparationDistance = 15.0f;
	m_fSeparationCoefficient = 4.0f;
}

// Accepts null so that the result of Neighbour can be passed on unchecked. A null result means no
// node, or a node without data for this group; callers skip both.
NodeGroupData* ContinuumCrowdsGroup::Entry(PathfindingNode* pNode) const
{
	return pNode ? pNode->m_GroupData.Find(m_iGroupId) : nullptr;
}

PathfindingNode* ContinuumCrowdsGroup::Neighbour(const PathfindingNode& node, int iDirection) const
{
	return m_pGrid->GetNode(node.m_Links[iDirection]);
}

// A chunk spans 192 units, or 12 cells of 16. Position x = 200, z = 250 falls into chunk (1, 1);
// with its origin at 192, 192 the cell is (0, 3), index 0 + 12 * 3 = 36. The chunk is handed out
// as well because a CellEntry's node index is meaningful only within that chunk's m_Nodes. On
// failure *ppChunk is left unchanged.
const std::vector<CellEntry>* ContinuumCrowdsGroup::FindCell(const glm::ivec3& position, PathfindingChunk** ppChunk) const
{
	PathfindingChunk* pChunk = m_pGrid->GetChunk(glm::ivec2(FloorDiv(position.x, 192), FloorDiv(position.z, 192)));
	if (!pChunk)
		return nullptr;
	const int iCellX = FloorDiv(position.x, 16) - pChunk->m_vOrigin.x / 16;
	const int iCellZ = FloorDiv(position.z, 16) - pChunk->m_vOrigin.z / 16;
	if (iCellX < 0 || iCellX >= 12 || iCellZ < 0 || iCellZ >= 12)
		return nullptr;
	if (ppChunk)
		*ppChunk = pChunk;
	return &pChunk->m_Cells[iCellX + 12 * iCellZ];
}

NodeGroupData* ContinuumCrowdsGroup::GetGoalData(const GoalSample& goal)
{
	assert(m_pGrid && "m_pGrid");
	PathfindingChunk* pChunk = nullptr;
	const std::vector<CellEntry>* pCell = FindCell(goal.m_vGridPosition, &pChunk);
	if (!pCell)
		return nullptr;
	const float fLimit = goal.m_bProjectGoalOnGrid ? std::numeric_limits<float>::max() : 16.0f;
	NodeGroupData* pTaken = nullptr;
	for (const CellEntry& entry : *pCell)
	{
		// The height is compared 8 units above the entry. For a goal at y = 40, an entry at 20 is
		// 12 away and accepted, while one at 49 is 17 away and passed over unless the goal is
		// projected.
		if (std::fabs(static_cast<float>(entry.m_iHeight + 8 - goal.m_vGridPosition.y)) > fLimit)
			continue;
		// Without projection the first entry within the limit decides. With projection the loop
		// runs on and, since a cell is sorted by ascending height, ends with the topmost node's
		// data, which is null when that node has none for this group.
		pTaken = Entry(&pChunk->m_Nodes[entry.m_iNodeIndex]);
		if (!goal.m_bProjectGoalOnGrid)
			return pTaken;
	}
	return pTaken;
}

float ContinuumCrowdsGroup::ComputeSpeed(const PathfindingNode& x, const PathfindingNode& n, int iDirection, const SpeedLimits& limits) const
{
	assert(m_pGrid && "m_pGrid");
	const float fTerrain = TerrainSpeed(x.m_Links[iDirection].GetHeightDelta(), limits);
	glm::vec2 toNeighbour(static_cast<float>(n.m_vPosition.x - x.m_vPosition.x), static_cast<float>(n.m_vPosition.z - x.m_vPosition.z));
	const float fLengthSquared = glm::dot(toNeighbour, toNeighbour);
	float fFlow = limits.m_fMinFlowSpeed;
	if (fLengthSquared > 0.0f)
	{
		toNeighbour *= 1.0f / std::sqrt(fLengthSquared);
		// The part of the neighbour's crowd movement that goes our way. With an average velocity
		// of (3, 4), a step toward +x gets 3; a step toward -x gets -3 and is lifted to the
		// minimum flow speed.
		const float fAlong = glm::dot(n.m_vAverageVelocity, toNeighbour);
		if (std::isfinite(fAlong))
			fFlow = std::max(fAlong, limits.m_fMinFlowSpeed);
	}
	const float fSpeed = BlendSpeed(fTerrain, fFlow, n.m_fDensity, m_pGrid->m_fMaxSplatWeight, m_pGrid->m_fMaxDensity);
	assert(!std::isnan(fSpeed) && "!isnan(speed)");
	return std::isfinite(fSpeed) ? std::max(fSpeed, 0.0f) : 0.0f;
}

// Picks the cheaper known neighbour along one axis: iAxis 0 compares directions 0 and 2 (z), iAxis
// 1 compares 1 and 3 (x). With potentials 7 toward +x and 5 toward -x it returns the -x node and
// sets iDirection to 3. A null result leaves iDirection unset, so callers must test the pointer
// first.
PathfindingNode* ContinuumCrowdsGroup::GetMinNeighbour(PathfindingNode* pNode, const NodeGroupData& data, int iAxis, int& iDirection) const
{
	// A known neighbour counts only when the node can move toward it.
	auto qualifies = [&](int d, PathfindingNode*& pOut, NodeGroupData*& pEntry) {
		pOut = nullptr;
		pEntry = nullptr;
		if (data.m_fCost[d] == kBlockedCost)
			return false;
		pOut = Neighbour(*pNode, d);
		pEntry = Entry(pOut);
		return pEntry && pEntry->m_iState == kNodeStateKnown;
	};
	PathfindingNode* pA;
	PathfindingNode* pB;
	NodeGroupData* pDataA;
	NodeGroupData* pDataB;
	const bool bA = qualifies(iAxis, pA, pDataA);
	const bool bB = qualifies(iAxis + 2, pB, pDataB);
	if (bA && bB)
	{
		// A tie takes the negative direction.
		if (pDataA->m_fPotential >= pDataB->m_fPotential)
		{
			iDirection = iAxis + 2;
			return pB;
		}
		iDirection = iAxis;
		return pA;
	}
	if (bA)
	{
		iDirection = iAxis;
		return pA;
	}
	if (bB)
	{
		iDirection = iAxis + 2;
		return pB;
	}
	return nullptr;
}

// Estimates a node's potential from its best known neighbour on each axis, using one axis alone
// when the other has none. The costs are the node's own, because the agent would leave from here
// toward that neighbour. Nothing is stored in the node; false means there is no known neighbour to
// build on or the result is not finite.
bool ContinuumCrowdsGroup::ComputePotential(PathfindingNode* pNode, float& fPotential) const
{
	assert(m_pGrid && "m_pGrid");
	const NodeGroupData* pData = Entry(pNode);
	if (!pData)
		return false;
	int iDirX = 0;
	int iDirZ = 0;
	PathfindingNode* pMinX = GetMinNeighbour(pNode, *pData, 1, iDirX);
	PathfindingNode* pMinZ = GetMinNeighbour(pNode, *pData, 0, iDirZ);
	if (pMinX && pMinZ)
		fPotential = SolvePotential(Entry(pMinX)->m_fPotential, pData->m_fCost[iDirX], Entry(pMinZ)->m_fPotential, pData->m_fCost[iDirZ]);
	else if (pMinX)
		fPotential = PotentialFrom(Entry(pMinX)->m_fPotential, pData->m_fCost[iDirX]);
	else if (pMinZ)
		fPotential = PotentialFrom(Entry(pMinZ)->m_fPotential, pData->m_fCost[iDirZ]);
	else
		return false;
	return std::isfinite(fPotential);
}

void ContinuumCrowdsGroup::MarchField()
{
	assert(m_pGrid && "m_pGrid");
	while (!m_Candidates.empty())
	{
		const NodeCandidate lowest = PopCandidate(m_Candidates);
		assert(lowest.m_pNode && "lowestCandidate.m_pNode");
		PathfindingNode* pNode = lowest.m_pNode;
		NodeGroupData* pData = Entry(pNode);
		// A node may be queued several times, once for each neighbour that became known before it.
		// The first entry popped settles it and the later ones are dropped here.
		if (!pData || pData->m_iState == kNodeStateKnown)
			continue;
		// The potential is written only now, so a node the march never reaches keeps
		// kUnreachedPotential.
		pData->m_fPotential = lowest.m_fPotential;
		pData->m_iState = kNodeStateKnown;
		for (int d = 0; d < 4; ++d)
		{
			PathfindingNode* pNext = Neighbour(*pNode, d);
			NodeGroupData* pNextData = Entry(pNext);
			if (!pNextData || pNextData->m_iState == kNodeStateKnown)
				continue;
			// The potential flows to a neighbour that can walk here, whatever this node's own way toward it.
			if (pNextData->m_fCost[Opposite(d)] == kBlockedCost)
				continue;
			float fPotential = 0.0f;
			if (!ComputePotential(pNext, fPotential))
				continue;
			assert(pNext && "candidate.m_pNode");
			pNextData->m_iState = kNodeStateCandidate;
			PushCandidate(m_Candidates, NodeCandidate{fPotential, pNext});
		}
	}
}

std::array<float, 4> ContinuumCrowdsGroup::ComputeGradient(PathfindingNode* pNode, const NodeGroupData& data) const
{
	assert(m_pGrid && "m_pGrid");
	std::array<float, 4> g{0.0f, 0.0f, 0.0f, 0.0f};
	for (int d = 0; d < 4; ++d)
	{
		if (data.m_fSpeed[d] == 0.0f)
			continue;
		// Negative values point downhill toward a goal: a neighbour at 9 seen from a node at 12
		// gives -3. Directions with no speed or no entry keep 0.
		if (const NodeGroupData* pNext = Entry(Neighbour(*pNode, d)))
			g[d] = pNext->m_fPotential - data.m_fPotential;
	}
	return NormaliseGradient(g);
}

void ContinuumCrowdsGroup::UpdateField()
{
	assert(m_pGrid && "m_pGrid");
	if (!m_pGrid)
		return;
	// The limits are copied once so that the whole field is computed with the same values, even if
	// agents raise the atomics meanwhile.
	SpeedLimits limits;
	limits.m_fMaxStepUpHeight = m_fMaxStepUpHeight;
	limits.m_fMaxStepDownHeight = m_fMaxStepDownHeight;
	limits.m_fMinAgentSpeed = m_fMinAgentSpeed.load(std::memory_order_relaxed);
	limits.m_fMaxAgentSpeed = m_fMaxAgentSpeed.load(std::memory_order_relaxed);
	limits.m_fMinFlowSpeed = m_fMinFlowSpeed.load(std::memory_order_relaxed);
	CrowdWeights weights;
	weights.m_fDistanceImportance = m_fDistanceImportance;
	weights.m_fTimeImportance = m_fTimeImportance;
	weights.m_fDiscomfortImportance = m_fDiscomfortImportance;

	m_Candidates.clear();

	// Speeds and costs of every direction, and a fresh start for the potential.
	for (PathfindingChunk& chunk : m_pGrid->m_Chunks)
	{
		for (PathfindingNode& node : chunk.m_Nodes)
		{
			NodeGroupData* pData = Entry(&node);
			if (!pData)
				continue;
			// This reset and the costs must be complete for all nodes before any potential is
			// computed, since ComputePotential reads the neighbours' states as well as the node's
			// own costs.
			pData->m_iState = kNodeStateUnvisited;
			pData->m_fPotential = kUnreachedPotential;
			for (int d = 0; d < 4; ++d)
			{
				const PathfindingNode* pNext = Neighbour(node, d);
				const float fSpeed = pNext ? ComputeSpeed(node, *pNext, d, limits) : 0.0f;
				pData->m_fSpeed[d] = fSpeed;
				pData->m_fCost[d] = UnitCost(fSpeed, node.m_fDiscomfort, weights);
			}
		}
	}

	// Goals are known from the start; the march spreads from them.
	for (const GoalSample& goal : m_GoalSamples)
	{
		if (NodeGroupData* pData = GetGoalData(goal))
		{
			// A goal may start above zero, which makes it less attractive than one at 0. If two
			// goals fall on the same node, the later sample's value stands.
			pData->m_fPotential = std::isfinite(goal.m_fPotential) ? goal.m_fPotential : 0.0f;
			pData->m_iState = kNodeStateKnown;
		}
	}
	// Seeds the march with the nodes around the goals. The goals are all marked by now, so a node
	// beside two of them is computed from both.
	for (PathfindingChunk& chunk : m_pGrid->m_Chunks)
	{
		for (PathfindingNode& node : chunk.m_Nodes)
		{
			const NodeGroupData* pData = Entry(&node);
			if (!pData || pData->m_iState != kNodeStateKnown)
				continue;
			for (int d = 0; d < 4; ++d)
			{
				PathfindingNode* pNext = Neighbour(node, d);
				NodeGroupData* pNextData = Entry(pNext);
				if (!pNextData || pNextData->m_iState != kNodeStateUnvisited || pNextData->m_fCost[Opposite(d)] == kBlockedCost)
					continue;
				float fPotential = 0.0f;
				if (ComputePotential(pNext, fPotential))
				{
					pNextData->m_iState = kNodeStateCandidate;
					PushCandidate(m_Candidates, NodeCandidate{fPotential, pNext});
				}
			}
		}
	}

	MarchField();

	// Velocities down the gradient, and every state back to unvisited.
	for (PathfindingChunk& chunk : m_pGrid->m_Chunks)
	{
		for (PathfindingNode& node : chunk.m_Nodes)
		{
			NodeGroupData* pData = Entry(&node);
			if (!pData)
				continue;
			// Needs the final potentials of the neighbours, hence a separate pass after the march.
			// Resetting states along the way does no harm because the gradient does not look at
			// them.
			const std::array<float, 4> g = ComputeGradient(&node, *pData);
			bool linked[4];
			for (int d = 0; d < 4; ++d)
				linked[d] = node.m_Links[d].IsLinked();
			glm::vec2 velocity = FieldVelocity(g, pData->m_fSpeed, linked);
			assert(!std::isnan(velocity.x) && !std::isnan(velocity.y) && "!isnan(velocity.x) && !isnan(velocity.y)");
			if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y))
				velocity = glm::vec2(0.0f);
			pData->m_iState = kNodeStateUnvisited;
			pData->m_vVelocity.Store(velocity);
		}
	}

	// Starting again from zero lets the limits fall when faster agents have left, as RaiseTo can
	// only increase them.
	m_fMaxAgentSpeed.store(0.0f, std::memory_order_relaxed);
	m_fMinAgentSpeed.store(0.0f, std::memory_order_relaxed);
	m_fMinFlowSpeed.store(0.0f, std::memory_order_relaxed);
}

void ContinuumCrowdsGroup::FillAgentPassSettings(AgentPass& pass) const
{
	pass.m_fSeparationStrength = m_fSeparationStrength;
	pass.m_fSeparationDistance = m_fSeparationDistance;
	pass.m_fSeparationCoefficient = m_fSeparationCoefficient;
	pass.m_fCohesionStrength = m_fCohesionStrength;
}

void ContinuumCrowdsGroup::BeginAgentPassWork(AgentPass& pass)
{
	pass.m_CellKeys.clear();
	pass.m_CellPositions.clear();
	pass.m_CellAgents.clear();
	if (pass.m_fSeparationStrength == 0.0f)
		return;
	// Cells as wide as the separation distance: every neighbour within reach lies in the 3 x 3 cells around.
	// A distance that is not a finite number puts everyone in one cell.
	const float fDistance = std::fabs(pass.m_fSeparationDistance);
	// With a distance of 15 the cells are 15 wide, so x = 20 lies in cell 1 and x = -3 in cell -1.
	// The floor of 1 keeps tiny or zero distances from producing extreme cell numbers; 0 marks the
	// single-cell case, where the keys stay 0.
	pass.m_fCellSize = std::isfinite(fDistance) ? std::max(fDistance, 1.0f) : 0.0f;
	std::vector<std::pair<uint64_t, uint32_t>> keyed;
	keyed.reserve(pass.m_Samples.size());
	for (uint32_t i = 0; i < pass.m_Samples.size(); ++i)
	{
		const AgentSample& sample = pass.m_Samples[i];
		if (!sample.m_bHasTransform)
			continue;
		uint64_t uiKey = 0;
		if (pass.m_fCellSize > 0.0f && !SeparationCell(sample.m_vPosition, pass.m_fCellSize, uiKey))
			continue;
		keyed.emplace_back(uiKey, i);
	}
	// Pairs sort by key and then by sample index, which keeps list order within a cell. The three
	// arrays filled below run in parallel: position j in one belongs to position j in the others.
	std::sort(keyed.begin(), keyed.end());
	pass.m_CellKeys.reserve(keyed.size());
	pass.m_CellPositions.reserve(keyed.size());
	pass.m_CellAgents.reserve(keyed.size());
	for (const auto& [uiKey, uiIndex] : keyed)
	{
		pass.m_CellKeys.push_back(uiKey);
		pass.m_CellPositions.push_back(pass.m_Samples[uiIndex].m_vPosition);
		pass.m_CellAgents.push_back(pass.m_Agents[uiIndex]);
	}
}

void ContinuumCrowdsGroup::UpdateAgent(AgentPass& pass, size_t uiIndex)
{
	AgentSample& agent = pass.m_Samples[uiIndex];
	if (!agent.m_bHasTransform)
		return;
	// Both minimum limits end up as the largest minimum velocity among the agents, not the
	// smallest.
	const float fMinFlow = std::max({m_fMinFlowSpeed.load(std::memory_order_relaxed), agent.m_fMinVelocity, 0.0f});
	RaiseTo(m_fMinFlowSpeed, fMinFlow);
	RaiseTo(m_fMinAgentSpeed, fMinFlow);
	RaiseTo(m_fMaxAgentSpeed, std::max(agent.m_fMaxVelocity, 0.0f));

	if (pass.m_fSeparationStrength == 0.0f)
		return;

	// The neighbours come from the cells around the agent, cell by cell and in list order within a cell; the
	// sums take the same terms as a walk over the whole list.
	size_t ranges[3][2] = {{0, 0}, {0, 0}, {0, 0}};
	int iRanges = 0;
	if (pass.m_fCellSize > 0.0f)
	{
		uint64_t uiKey = 0;
		if (!SeparationCell(agent.m_vPosition, pass.m_fCellSize, uiKey))
			return;
		const int64_t iX = static_cast<int64_t>(uiKey >> 32) - (int64_t(1) << 31);
		const int64_t iZ = static_cast<int64_t>(uiKey & 0xffffffffu) - (int64_t(1) << 31);
		for (int64_t x = iX - 1; x <= iX + 1; ++x)
		{
			auto first = std::lower_bound(pass.m_CellKeys.begin(), pass.m_CellKeys.end(), CellKey(x, iZ - 1));
			// One range covers three cells because z is the lower half of the key. For an agent in
			// cell (2, 5) the three passes take x = 1, 2 and 3, each from z = 4 through z = 6.
			auto last = std::upper_bound(first, pass.m_CellKeys.end(), CellKey(x, iZ + 1));
			ranges[iRanges][0] = static_cast<size_t>(first - pass.m_CellKeys.begin());
			ranges[iRanges][1] = static_cast<size_t>(last - pass.m_CellKeys.begin());
			++iRanges;
		}
	}
	else
	{
		ranges[0][1] = pass.m_CellKeys.size();
		iRanges = 1;
	}

	const Pathfinder* pSelf = pass.m_Agents[uiIndex];
	const float fDistanceSquared = pass.m_fSeparationDistance * pass.m_fSeparationDistance;
	glm::vec3 separation(0.0f);
	glm::vec3 sum(0.0f);
	int iCount = 0;
	for (int r = 0; r < iRanges; ++r)
	{
		for (size_t j = ranges[r][0]; j < ranges[r][1]; ++j)
		{
			const glm::vec3& other = pass.m_CellPositions[j];
			glm::vec3 d = agent.m_vPosition - other;
			const float e = glm::dot(d, d);
			if (!(e < fDistanceSquared) || pass.m_CellAgents[j] == pSelf)
				continue;
			// The weight falls with the fourth power of the distance and is capped by the
			// strength. With strength 5 and coefficient 4, a squared distance of 4 gives 4 / 16 =
			// 0.25, while 0.8 gives 6.25 and is cut to 5. At distance zero a positive coefficient
			// divides to infinity, so the cap applies.
			const float w = std::min(pass.m_fSeparationStrength, pass.m_fSeparationCoefficient / (e * e));
			if (e != 0.0f)
			{
				// Dividing by the squared length leaves a vector of length 1 / distance, so
				// closeness strengthens the push beyond the weight.
				d = d / e;
			}
			else
			{
				// Two agents on one spot: push apart in a random direction.
				const float r1 = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
				const float r2 = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
				d = glm::vec3(2.0f * r2 - 1.0f, 0.0f, 2.0f * r1 - 1.0f);
			}
			separation += d * w;
			sum += other;
			++iCount;
		}
	}
	if (iCount < 1)
		return;
	// Pulls toward the neighbours' mean position: neighbours at x = 10 and 14, an agent at 8 and a
	// strength of 0.5 give (12 - 8) * 0.5 = 2.
	glm::vec3 cohesion = (sum / static_cast<float>(iCount) - agent.m_vPosition) * pass.m_fCohesionStrength;
	if (!agent.m_bCohesion)
		cohesion = glm::vec3(0.0f);
	separation = separation / static_cast<float>(iCount);
	const glm::vec2 offset(cohesion.x + separation.x, cohesion.z + separation.z);
	// Only x and z are steered, though the height difference counted in the distance test. A
	// result that is not finite leaves the sample's offset and flag as they were.
	if (std::isfinite(offset.x) && std::isfinite(offset.y))
	{
		agent.m_vOffset = offset;
		agent.m_bOffsetSet = true;
	}
}

void ContinuumCrowdsGroup::SampleField(glm::vec2& vVelocity, float& fHeight, PathfindingNode** ppNode,
	Pathfinder* pAgent)
{
	glm::ivec3 position;
	if (ToGridPosition(pAgent->m_vCachedPosition, position))
		ContinuumCrowdsGroup::SampleField(vVelocity, fHeight, ppNode, position);
	else if (ppNode)
		*ppNode = nullptr;
}

void ContinuumCrowdsGroup::SampleField(glm::vec2& vVelocity, float& fHeight, PathfindingNode** ppNode, const glm::ivec3& position)
{
	assert(m_pGrid && "m_pGrid");
	PathfindingChunk* pChunk = nullptr;
	const std::vector<CellEntry>* pCell = m_pGrid ? FindCell(position, &pChunk) : nullptr;
	if (!pCell)
		return;
	PathfindingNode* pBest = nullptr;
	int iBestDiff = 10000;
	for (const CellEntry& entry : *pCell)
	{
		const int iDiff = entry.m_iHeight - position.y;
		// Takes the node nearest in height, above or below: for y = 20 and heights 10 and 28 it is
		// 28. On a tie the earlier, lower entry stays.
		if (std::abs(iDiff) < std::abs(iBestDiff))
		{
			pBest = &pChunk->m_Nodes[entry.m_iNodeIndex];
			iBestDiff = iDiff;
		}
	}
	if (pBest)
	{
		// Velocity and height are written only when a node is found. A node without data for this
		// group still gives its height, with zero velocity.
		fHeight = static_cast<float>(pBest->m_vPosition.y);
		const NodeGroupData* pData = Entry(pBest);
		vVelocity = pData ? pData->m_vVelocity.Load() : glm::vec2(0.0f);
	}
	if (ppNode)
		*ppNode = pBest;
}

glm::vec2 ContinuumCrowdsGroup::GetVelocity(const glm::ivec3& position)
{
	assert(m_pGrid && "m_pGrid");
	PathfindingChunk* pChunk = nullptr;
	const std::vector<CellEntry>* pCell = m_pGrid ? FindCell(position, &pChunk) : nullptr;
	if (!pCell)
		return glm::vec2(0.0f);
	const PathfindingNode* pBest = nullptr;
	int iBestDiff = 10000;
	for (const CellEntry& entry : *pCell)
	{
		if (entry.m_iHeight - position.y < iBestDiff)
		{
			pBest = &pChunk->m_Nodes[entry.m_iNodeIndex];
			iBestDiff = entry.m_iHeight - position.y;
		}
	}
	const NodeGroupData* pData = pBest ? Entry(const_cast<PathfindingNode*>(pBest)) : nullptr;
	return pData ? pData->m_vVelocity.Load() : glm::vec2(0.0f);
}

float ContinuumCrowdsGroup::GetGroundHeight(const glm::ivec3& position)
{
	assert(m_pGrid && "m_pGrid");
	PathfindingChunk* pChunk = nullptr;
	const std::vector<CellEntry>* pCell = m_pGrid ? FindCell(position, &pChunk) : nullptr;
	if (!pCell)
		return 0.0f;
	const CellEntry* pBest = nullptr;
	int iBestDiff = 10000;
	for (const CellEntry& entry : *pCell)
	{
		if (entry.m_iHeight - position.y < iBestDiff)
		{
			pBest = &entry;
			iBestDiff = entry.m_iHeight - position.y;
		}
	}
	// An existing cell without nodes gives -1, whereas a position outside the grid's chunks gives
	// 0.
	return pBest ? static_cast<float>(pBest->m_iHeight) : -1.0f;
}
} // namespace pathfinding
