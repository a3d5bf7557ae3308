/*
 * Drives a sliding 3 x 3 window of navigation chunks through a repeating cycle of jobs. Tick moves
 * to the next phase only once the counted jobs are done: rebuilding leads to linking across chunk
 * borders, then crowd density, then group bookkeeping and field updates. Jobs go through QueueJob,
 * which ties them to the job gate, the voxel fence and the shared running count, while agent
 * passes run beside the cycle uncounted. Chunk lookups go through m_vCenter, so it must change
 * only after the builders have finished and before links are queued.
 */
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"

#include "core/Application.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/pathfinding/jobs/ChunkBuilderJob.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGroup.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/threading/JobGroup.h"
#include "core/threading/JobManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace pathfinding
{
namespace
{
constexpr int g_iChunkSize = PathfindingChunk::s_iChunkSize;
constexpr int g_iCellSize = PathfindingChunk::s_iCellSize;
constexpr int g_iCellsPerSide = PathfindingChunk::s_iCellsPerSide;
// Beyond this every coordinate lies far outside any grid; clamping keeps the float-to-int conversions defined.
constexpr float g_fCoordinateLimit = 1.0e8f;

// NaN passes through std::clamp unchanged, so callers must screen it out first. The limit fits an
// int with ample room for the cell radii that are added afterwards. The cast truncates toward
// zero, which is why range bounds are floored or ceiled before they come here.
int ClampedInt(float f) { return static_cast<int>(std::clamp(f, -g_fCoordinateLimit, g_fCoordinateLimit)); }

bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

ChunkGrid::ChunkGrid(World* pWorld) : Entity(pWorld)
{
	m_bPersistent = true;
}

// The gate closes before anything else is torn down, because a running job may still use the
// chunks and the counter. Groups that survive the grid get their back pointer cleared so that they
// don't keep a dangling one.
ChunkGrid::~ChunkGrid()
{
	// Running jobs finish first; queued ones skip their work and completion.
	m_pJobGate->Close();
	ForgetCenterEntity();
	if (m_pWorld)
	{
		for (Entity* pEntity : m_pWorld->m_Entities)
		{
			if (pEntity == this)
				continue;
			if (PathfinderGroup* pGroup = dynamic_cast<PathfinderGroup*>(pEntity))
				if (pGroup->m_pGrid == this)
					pGroup->m_pGrid = nullptr;
		}
	}
	ReleaseObstacles();
}

void ChunkGrid::Initialize()
{
	SetName("PathfindingGrid");
	m_bPersistent = true;
}

void ChunkGrid::Start()
{
	Entity::Start();
	m_vCenter = CenterOf(this);
	m_vNextCenter = m_vCenter;
	RebuildChunks(m_vCenter);
}

void ChunkGrid::Tick(float fDeltaTime)
{
	Entity::Tick(fDeltaTime);
	// Must run before the phases, as phase 2 reads the centre entity's transform.
	WatchCenterEntity();
	m_fRebuildTimer += fDeltaTime;

	// Queued ahead of the running-jobs check, so agents keep being updated while a long rebuild
	// holds up the phases.
	QueueAgentPass();
	DrawDebug();

	if (m_iRunningJobs.load(std::memory_order_acquire) != 0)
		return;

	// Each case may queue counted jobs, and the next phase then waits for a later tick that finds
	// the count at 0. A phase with nothing to do still advances, so the cycle never stalls on an
	// idle step.
	switch (m_iPhase)
	{
	case 0:
		QueueDensity();
		break;
	case 1:
		UpdateGroups();
		QueueFields();
		break;
	case 2:
		if (m_fRebuildTimer > m_fRebuildInterval)
		{
			// Without a centre entity the window stays where it is. The new centre is parked in
			// m_vNextCenter because GetChunk maps coordinates through m_vCenter, which must keep
			// its value while the builders are out.
			m_vNextCenter = m_vCenter;
			if (m_pCenterEntity)
				m_vNextCenter = CenterOf(m_pCenterEntity);
			m_PendingLinks.clear();
			RebuildChunks(m_vNextCenter);
		}
		break;
	case 3:
		if (m_fRebuildTimer > m_fRebuildInterval)
		{
			m_fRebuildTimer = 0.0f;
			// The builders are done here, so the window can move. This has to precede QueueLinks,
			// since link jobs find the neighbouring chunk through m_vCenter.
			m_vCenter = m_vNextCenter;
			QueueLinks();
		}
		break;
	default:
		break;
	}
	m_iPhase = (m_iPhase + 1) % 4;
}

int ChunkGrid::ChunkCoordinate(int v) { return FloorDiv(v, g_iChunkSize); }

int ChunkGrid::CellCoordinate(int v) { return FloorDiv(v, g_iCellSize); }

PathfindingNode* ChunkGrid::GetNode(const NodeLink& link)
{
	if (!link.IsLinked())
		return nullptr;
	// Finds the node by position instead of a stored pointer, so a link whose target has gone
	// resolves to null.
	const glm::ivec3 position = link.GetPosition();
	PathfindingChunk* pChunk = GetChunk(glm::ivec2(ChunkCoordinate(position.x), ChunkCoordinate(position.z)));
	return pChunk ? pChunk->FindNode(position) : nullptr;
}

VoxelGrid* ChunkGrid::GetVoxelGrid() const
{
	// With asserts compiled out a missing physics system gives null, which the callers treat as
	// nothing to do.
	PhysicsSystem* pPhysics = m_pWorld ? m_pWorld->m_pPhysicsSystem : nullptr;
	assert(pPhysics && "voxelGrid");
	return pPhysics ? &pPhysics->m_VoxelGrid : nullptr;
}

JobGroup* ChunkGrid::FindJobGroup() const
{
	if (!m_pWorld || !m_pWorld->GetApplication() || m_pWorld->m_iJobGroupId < 0)
		return nullptr;
	return m_pWorld->GetApplication()->GetJobManager().FindJobGroup(m_pWorld->m_iJobGroupId);
}

bool ChunkGrid::QueueJob(std::function<void()> work, std::function<void()> onFinished, bool bCounted)
{
	JobGroup* pGroup = m_bRunJobsInline ? nullptr : FindJobGroup();
	if (!m_bRunJobsInline && !pGroup)
		return false;

	// The callbacks hold their own reference to the gate, so a job that is still queued can ask
	// whether the grid exists without touching the grid itself.
	std::shared_ptr<GridJobGate> pGate = m_pJobGate;
	// Jobs read the voxel grid's cells: hold the chunk system's fence so no chunk is released or repointed under
	// them. The chunk system outlives the world's jobs (the job group goes first at unload).
	GridFence* pFence = m_pWorld && m_pWorld->m_pChunkSystem ? &m_pWorld->m_pChunkSystem->GetGridFence() : nullptr;
	auto wrappedWork = [pGate, pFence, work = std::move(work)]() {
		GridJobScope scope(*pGate);
		if (!scope.Entered())
			return true;
		if (pFence)
		{
			GridFence::ReadScope read(*pFence);
			work();
		}
		else
			work();
		return true;
	};
	auto wrappedDone = [pGate, this, bCounted, onFinished = std::move(onFinished)](bool) {
		// Tested before any use of this, which may be dangling once the gate has closed. The count
		// is then left as it is, because it went with the grid.
		if (!pGate->IsOpen())
			return;
		// Runs before the count drops, so no new phase can start while a completion is still
		// publishing its results.
		if (onFinished)
			onFinished();
		if (bCounted)
			m_iRunningJobs.fetch_sub(1, std::memory_order_acq_rel);
	};

	// Raised before the job is handed over; otherwise a fast worker could complete first and the
	// count would pass through -1.
	if (bCounted)
		m_iRunningJobs.fetch_add(1, std::memory_order_acq_rel);
	if (m_bRunJobsInline)
		wrappedDone(wrappedWork());
	else
		pGroup->AddJob<bool>(std::move(wrappedWork), std::move(wrappedDone));
	return true;
}

void ChunkGrid::RebuildChunks(const glm::ivec2& center)
{
	JobGroup* pGroup = m_bRunJobsInline ? nullptr : FindJobGroup();
	if (!m_bRunJobsInline && !pGroup)
		return;
	const VoxelGrid* pVoxelGrid = GetVoxelGrid();
	if (!pVoxelGrid)
		return;

	// Settings are copied on the calling thread, so the worker doesn't read members that may
	// change meanwhile.
	const bool bVertical = m_bVerticalGridGeneration;
	const bool bInline = m_bRunJobsInline;
	std::shared_ptr<GridJobGate> pGate = m_pJobGate;
	QueueJob(
		[this, center, bVertical, bInline, pVoxelGrid, pGroup, pGate]() {
			const glm::ivec2 lower = LowerCorner(center);
			ChunkBuilderJob* builders[s_iChunkCount] = {};
			for (int xi = 0; xi < 3; ++xi)
			{
				for (int zi = 0; zi < 3; ++zi)
				{
					// The same row order as GetChunk uses. For centre (0, 0) the lower corner is
					// (-1, -1), so xi = 2, zi = 0 gives index 2 with origin (192, 0, -192), and
					// index 4 has origin (0, 0, 0).
					const int iIndex = zi * 3 + xi;
					const glm::ivec3 origin((lower.x + xi) * g_iChunkSize, 0, (lower.y + zi) * g_iChunkSize);
					builders[iIndex] = new ChunkBuilderJob(this, iIndex, origin, bVertical, pVoxelGrid, pGate);
					// The enclosing job's own count is still held here, so the total climbs from 1
					// to 10 and can't touch 0 before all builders are counted.
					m_iRunningJobs.fetch_add(1, std::memory_order_acq_rel);
				}
			}
			if (bInline)
			{
				for (ChunkBuilderJob* pBuilder : builders)
				{
					pBuilder->Execute();
					pBuilder->OnFinished();
					delete pBuilder;
				}
				return;
			}
			Job* jobs[s_iChunkCount];
			for (int i = 0; i < s_iChunkCount; ++i)
			{
				// Filled in by hand because the builders go straight into the queue in one batch
				// instead of through AddJob.
				builders[i]->m_pJobManager = pGroup->m_pJobManager;
				builders[i]->m_iJobGroupId = pGroup->m_iId;
				builders[i]->m_eThreadType = JT_GENERAL;
				jobs[i] = builders[i];
			}
			pGroup->GetQueue(JT_GENERAL).enqueue_bulk(jobs, s_iChunkCount);
		},
		nullptr, true);
}

void ChunkGrid::QueueLinks()
{
	if (m_PendingLinks.empty())
		return;
	const VoxelGrid* pVoxelGrid = GetVoxelGrid();
	if (!pVoxelGrid)
		return;
	// Each job captures its record by value, so it doesn't depend on m_PendingLinks, which the
	// next rebuild clears.
	for (const ChunkLinkRequests& record : m_PendingLinks)
		QueueJob([this, pVoxelGrid, record]() { LinkChunk(*pVoxelGrid, record); }, nullptr, true);
}

void ChunkGrid::LinkChunk(const VoxelGrid& voxelGrid, const ChunkLinkRequests& record)
{
	if (record.m_iChunkIndex < 0 || record.m_iChunkIndex >= s_iChunkCount)
		return;
	PathfindingChunk& chunk = m_Chunks[record.m_iChunkIndex];
	for (const LinkRequest& request : record.m_Requests)
	{
		// A request whose node no longer exists is dropped. Passing null for the request list
		// makes LinkNeighbour link at once through the grid, not record another request.
		if (PathfindingNode* pNode = chunk.FindNode(request.m_vPosition))
			chunk.LinkNeighbour(voxelGrid, pNode, request.m_iDirection, nullptr);
	}
}

void ChunkGrid::LinkAcrossChunks(const VoxelGrid& voxelGrid, PathfindingChunk& chunk, PathfindingNode* pNode, int iDirection,
                                 const glm::ivec3& target)
{
	// Two link jobs may join the same pair of border nodes from either side; their read-compare-write steps on
	// both nodes' links must not interleave, or one side could keep a link the other has dropped.
	std::lock_guard<std::mutex> lock(m_LinkMutex);
	PathfindingChunk* pTarget = GetChunk(glm::ivec2(ChunkCoordinate(target.x), ChunkCoordinate(target.z)));
	if (!pTarget)
		return;
	chunk.TryLink(voxelGrid, pNode, iDirection, target, pTarget);
}

void ChunkGrid::QueueAgentPass()
{
	// Checked before BeginAgentPass, because a pass that was begun but never queued would never
	// reach EndAgentPass, and its group would get no further pass.
	if (!m_bRunJobsInline && !FindJobGroup())
		return;
	std::vector<std::shared_ptr<AgentPass>> passes;
	for (PathfinderGroup* pGroup : m_Groups)
		if (std::shared_ptr<AgentPass> pPass = pGroup->BeginAgentPass())
			passes.push_back(std::move(pPass));
	if (passes.empty())
		return;
	// Both callbacks share ownership of the passes, which keeps them alive from the worker's run
	// to the completion.
	QueueJob(
		[passes]() {
			for (const std::shared_ptr<AgentPass>& pPass : passes)
				PathfinderGroup::RunAgentPass(*pPass);
		},
		[passes]() {
			for (const std::shared_ptr<AgentPass>& pPass : passes)
				PathfinderGroup::EndAgentPass(*pPass);
		},
		false);
}

void ChunkGrid::QueueDensity()
{
	if (!m_bRunJobsInline && !FindJobGroup())
		return;
	// Agents and obstacles are copied into plain values here, so the worker never reads the live
	// objects.
	std::vector<AgentSplat> agents;
	for (PathfinderGroup* pGroup : m_Groups)
		pGroup->CollectAgentSplats(agents);
	std::vector<ObstacleSample> obstacles;
	CollectObstacleSamples(obstacles);
	QueueJob([this, agents = std::move(agents), obstacles = std::move(obstacles)]() { UpdateDensity(agents, obstacles); },
	         nullptr, true);
}

void ChunkGrid::QueueFields()
{
	// Comes before any ticket is taken, so that no group begins an update for which there is no
	// job.
	if (!m_bRunJobsInline && !FindJobGroup())
		return;
	for (PathfinderGroup* pGroup : m_Groups)
	{
		std::shared_ptr<GroupJobTicket> pTicket = pGroup->BeginFieldUpdate();
		if (pTicket)
			QueueJob([pTicket]() { PathfinderGroup::RunFieldUpdate(*pTicket); }, nullptr, true);
	}
}

// The upper bounds are exclusive. With the centre at (0, 0) the clip leaves cells -12 to 23 on
// each axis. The callback receives the chunk and the cell's entry list, whose node indices refer
// to that same chunk.
template <typename Fn>
void ChunkGrid::ForEachCell(int x0, int x1, int z0, int z1, Fn&& fn)
{
	// Only the nine chunks' cells can hold nodes: clip the range to them so that any size costs at most 36 x 36.
	const glm::ivec2 lower = LowerCorner(m_vCenter) * g_iCellsPerSide;
	const int iSpan = 3 * g_iCellsPerSide;
	x0 = std::max(x0, lower.x);
	z0 = std::max(z0, lower.y);
	x1 = std::min(x1, lower.x + iSpan);
	z1 = std::min(z1, lower.y + iSpan);
	for (int x = x0; x < x1; ++x)
	{
		for (int z = z0; z < z1; ++z)
		{
			PathfindingChunk* pChunk = GetChunk(glm::ivec2(FloorDiv(x, g_iCellsPerSide), FloorDiv(z, g_iCellsPerSide)));
			int cx = 0;
			int cz = 0;
			// CellOf also rejects a slot whose origin doesn't match the place it is looked up at.
			if (!pChunk || !pChunk->CellOf(glm::ivec3(x * g_iCellSize, 0, z * g_iCellSize), cx, cz))
				continue;
			fn(*pChunk, pChunk->GetCell(cx, cz));
		}
	}
}

void ChunkGrid::UpdateDensity(const std::vector<AgentSplat>& agents, const std::vector<ObstacleSample>& obstacles)
{
	// Each pass computes the crowd values afresh; carrying them over would let them grow without bound when the
	// same nodes see several density passes between rebuilds.
	for (PathfindingChunk& chunk : m_Chunks)
	{
		for (PathfindingNode& node : chunk.m_Nodes)
		{
			node.m_fDensity = 0.0f;
			node.m_fDiscomfort = 0.0f;
			node.m_vAverageVelocity = glm::vec2(0.0f);
		}
	}
	for (const AgentSplat& agent : agents)
	{
		if (!IsFinite(agent.m_vPosition) || !IsFinite(agent.m_vHalfSize) || !IsFinite(agent.m_vVelocity))
			continue;
		SplatAgent(agent.m_vPosition, agent.m_vHalfSize, agent.m_vVelocity);
	}
	// Obstacles come after the agents because they overwrite a node's discomfort instead of adding
	// to it.
	ApplyObstacles(obstacles);
	for (PathfindingChunk& chunk : m_Chunks)
	{
		for (PathfindingNode& node : chunk.m_Nodes)
		{
			// Divides by the raw weight sum, so this must precede the clamp. Weights 0.5 and 0.25
			// with speeds 4 and 1 sum to 2.25, and over 0.75 that gives a mean of 3.
			if (node.m_fDensity != 0.0f)
				node.m_vAverageVelocity *= 1.0f / node.m_fDensity;
			// The floor applies to untouched nodes too: their density ends at m_fMaxSplatWeight,
			// not at 0.
			node.m_fDensity = std::max(m_fMaxSplatWeight, std::min(node.m_fDensity, m_fMaxDensity));
		}
	}
}

void ChunkGrid::SplatAgent(const glm::vec3& position, const glm::vec3& halfSize, const glm::vec3& velocity)
{
	if (!IsFinite(position) || !IsFinite(halfSize) || !IsFinite(velocity))
		return;
	// The minimum of 16 keeps the radius at one cell or more and the base of the power above zero.
	const float fBase = std::ceil(std::min(std::max({halfSize.x, halfSize.z, 16.0f}), g_fCoordinateLimit));
	const int iRadius = static_cast<int>(fBase) / g_iCellSize;
	// With the default exponent 3 and a half size of 20, k is 1 / 8000. A node 16 units away on
	// both axes has a squared distance of 512 and gets the weight 1 - 0.064 = 0.936.
	const float k = std::pow(fBase, -m_fDensityExponent);
	const int x0 = FloorDiv(ClampedInt(std::floor(position.x)), g_iCellSize) - iRadius;
	const int x1 = FloorDiv(ClampedInt(std::ceil(position.x)), g_iCellSize) + iRadius;
	const int z0 = FloorDiv(ClampedInt(std::floor(position.z)), g_iCellSize) - iRadius;
	const int z1 = FloorDiv(ClampedInt(std::ceil(position.z)), g_iCellSize) + iRadius;
	ForEachCell(x0, x1, z0, z1, [&](PathfindingChunk& chunk, const std::vector<CellEntry>& cell) {
		for (const CellEntry& entry : cell)
		{
			// Compares the middle of the node's 16-unit column with the agent's vertical extent.
			// An entry at height 32 counts as 40, so an agent at 50 reaches it with a half height
			// of 10 but not of 9.
			if (std::fabs(float(entry.m_iHeight) + 8.0f - position.y) > halfSize.y)
				continue;
			PathfindingNode& node = chunk.m_Nodes[entry.m_iNodeIndex];
			const float dx = float(node.m_vPosition.x) - position.x;
			const float dz = float(node.m_vPosition.z) - position.z;
			const float w = std::max(0.0f, 1.0f - k * (dx * dx + dz * dz));
			// The largest weight seen sets both density limits and is kept between passes. A
			// weight of 0.936 with 3 agents per node caps the density at 2.808. UpdateDensity
			// reads the limits only after all splats, so the order of agents doesn't matter to the
			// clamp.
			if (w > m_fMaxSplatWeight)
			{
				m_fMaxSplatWeight = w;
				m_fMaxDensity = w * m_fMaxAgentsPerNode;
			}
			node.m_fDensity += w;
			node.m_fDiscomfort += w;
			node.m_vAverageVelocity += w * glm::vec2(velocity.x, velocity.z);
		}
	});
}

void ChunkGrid::ApplyObstacles(const std::vector<ObstacleSample>& obstacles)
{
	for (const ObstacleSample& obstacle : obstacles)
	{
		const glm::vec3& p = obstacle.m_vPosition;
		if (!IsFinite(p) || !IsFinite(obstacle.m_vBoxSize) || std::isnan(obstacle.m_fDiscomfort))
			continue;
		// Half the box in whole cells, rounded up: a size of 40 gives 1.25 and so 2 cells, which
		// reaches 32 units up and down from the position.
		const glm::vec3 halfCells = glm::ceil(obstacle.m_vBoxSize / 16.0f * 0.5f);
		const glm::ivec3 n(ClampedInt(halfCells.x), ClampedInt(halfCells.y), ClampedInt(halfCells.z));
		const int x0 = FloorDiv(ClampedInt(std::floor(p.x)), g_iCellSize) - n.x;
		const int x1 = FloorDiv(ClampedInt(std::ceil(p.x)), g_iCellSize) + n.x;
		const int z0 = FloorDiv(ClampedInt(std::floor(p.z)), g_iCellSize) - n.z;
		const int z1 = FloorDiv(ClampedInt(std::ceil(p.z)), g_iCellSize) + n.z;
		const float fLow = p.y - 16.0f * float(n.y);
		const float fHigh = p.y + 16.0f * float(n.y);
		ForEachCell(x0, x1, z0, z1, [&](PathfindingChunk& chunk, const std::vector<CellEntry>& cell) {
			for (const CellEntry& entry : cell)
			{
				const float fHeight = float(entry.m_iHeight);
				// Where obstacles overlap, the one later in the list wins.
				if (fLow <= fHeight && fHeight <= fHigh)
					chunk.m_Nodes[entry.m_iNodeIndex].m_fDiscomfort = obstacle.m_fDiscomfort;
			}
		});
	}
}

void ChunkGrid::UpdateGroups()
{
	const NodeGroupData initial;
	// Additions come before removals, so a group queued for both ends up removed. Assigning, not
	// just inserting, resets data left under the same id.
	for (PathfinderGroup* pGroup : m_GroupsToAdd)
	{
		for (PathfindingChunk& chunk : m_Chunks)
			for (PathfindingNode& node : chunk.m_Nodes)
				node.m_GroupData.insert_or_assign(pGroup->m_iGroupId, initial);
		m_Groups.push_back(pGroup);
	}
	m_GroupsToAdd.clear();

	for (int iGroupId : m_GroupsToRemove)
	{
		for (PathfindingChunk& chunk : m_Chunks)
			for (PathfindingNode& node : chunk.m_Nodes)
				node.m_GroupData.erase(iGroupId);
		m_Groups.erase(std::remove_if(m_Groups.begin(), m_Groups.end(),
		                              [iGroupId](PathfinderGroup* pGroup) { return pGroup->m_iGroupId == iGroupId; }),
		               m_Groups.end());
	}
	m_GroupsToRemove.clear();

	// Rebuilt chunks bring fresh nodes without group data. try_emplace fills those in and leaves
	// existing entries untouched, so this has to run before the field jobs are queued.
	for (PathfinderGroup* pGroup : m_Groups)
		for (PathfindingChunk& chunk : m_Chunks)
			for (PathfindingNode& node : chunk.m_Nodes)
				node.m_GroupData.try_emplace(pGroup->m_iGroupId, initial);
}

glm::ivec2 ChunkGrid::CenterOf(const Entity* pEntity) const
{
	const glm::vec3 position = pEntity->GetTransform()->GetPosition();
	// A non-finite coordinate falls back to 0, which also meets the no-NaN condition of
	// ClampedInt.
	const float x = std::isfinite(position.x) ? position.x : 0.0f;
	const float z = std::isfinite(position.z) ? position.z : 0.0f;
	return glm::ivec2(ClampedInt(x), ClampedInt(z));
}

void ChunkGrid::WatchCenterEntity()
{
	// m_pCenterEntity is a public field that can be assigned directly, so a change is noticed by
	// comparing it with the entity last subscribed to.
	if (m_pCenterEntity == m_pWatchedCenter)
		return;
	ForgetCenterEntity();
	if (!m_pCenterEntity)
		return;
	if (m_pCenterEntity->IsDestroyed())
	{
		m_pCenterEntity = nullptr;
		return;
	}
	m_pWatchedCenter = m_pCenterEntity;
	// Each pointer is cleared only if it still names the destroyed entity, because the centre may
	// already have been reassigned since the last tick.
	m_pWatchedCenter->m_OnDestroyed.Subscribe(this, [this](Entity* pDestroyed) {
		if (m_pCenterEntity == pDestroyed)
			m_pCenterEntity = nullptr;
		if (m_pWatchedCenter == pDestroyed)
			m_pWatchedCenter = nullptr;
	});
}

void ChunkGrid::ForgetCenterEntity()
{
	if (m_pWatchedCenter)
		m_pWatchedCenter->m_OnDestroyed.Unsubscribe(this);
	m_pWatchedCenter = nullptr;
}
} // namespace pathfinding
