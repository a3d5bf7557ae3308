#pragma once
// pathfinding::ChunkGrid: a world's navigation grid, registered as "PathfindingChunkGrid" and named
// "PathfindingGrid". Keeps nine navigation chunks in a 3 x 3 square around its centre, rebuilds them from the
// world's voxel grid on general workers and drives the crowd groups through a cycle of four job phases:
// 2 rebuild, 3 links, 0 density and obstacle discomfort, 1 group registration and field updates.
//
// Geometry: a cell is 16 x 16 units, a chunk 12 x 12 cells (192 units). The chunk (cx, cz) of centre C has index
// (cz - oz) * 3 + (cx - ox), where (ox, oz) = floor((C - 192) / 192) is the lower corner chunk; index 4 holds C.
//
// Contract:
// - Main thread: Tick, RebuildChunks, UpdateGroups, every completion (the builders' chunk swaps included) and
//   every change of m_Groups, m_GroupsToAdd, m_GroupsToRemove and m_Obstacles.
// - A phase starts only when m_iRunningJobs is 0, so counted jobs of different phases never overlap. Within a
//   phase jobs run together: nine builders, one link job per rebuilt chunk, one field job per group. Links
//   between chunks are made under m_LinkMutex, so two link jobs never interleave on the same pair of nodes.
// - The agent pass (each group's UpdateAgent for each listed agent) is not counted: every tick queues one job
//   for the groups whose previous pass has completed, so at most one pass per group is in flight.
// - Threading decision for groups, agents, goals and obstacles (main-thread objects that jobs read): no job
//   reads one of them. Each job works on a copy taken on the main thread when it is queued:
//   * agent pass: the passes of PathfinderGroup::BeginAgentPass (null while a group's previous pass is out);
//     RunAgentPass on the worker, EndAgentPass in the completion;
//   * density: the groups' CollectAgentSplats and value copies of the obstacles (position, box size,
//     discomfort), taken when the density job is queued;
//   * fields: one job per group on its BeginFieldUpdate ticket; a group destroyed meanwhile marks its ticket
//     dead (waiting for a running update), so a later job does nothing.
//   The grid's own destruction closes its job gate: running jobs are waited for, queued ones skip their work
//   and completion. Builders and link jobs read the voxel grid captured when they were queued.
// - Every job's work runs inside a read scope of the chunk system's GridFence (when the world has a chunk
//   system), so the chunk system never releases or repoints a chunk's cells while a builder or link job reads
//   them; a job queued before a window change reads the grid as it is after it.
// - m_pCenterEntity is read only while alive: the grid listens to the entity's destroyed event and clears it.
// - Densities, discomforts and average velocities are recomputed from zero in every density pass and stay
//   finite: agents or obstacles with a non-finite value are skipped and every splat range is clipped to the
//   nine chunks.
// - Tests set m_bRunJobsInline: every job then runs (work and completion) at once on the calling thread.
// - "Debug Draw Mode" draws, every tick while an overlay frame is open and the world has a main camera, the nodes
//   and links of the centre chunk or of all nine chunks on the overlay's background draw list; "Group To Draw"
//   adds that group's field velocities when it is registered with the grid. Mode "None" draws nothing.
#include "core/ecs/Entity.h"
#include "core/ecs/systems/pathfinding/grid/GridJobGate.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunk.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGroup.h"

#include <glm/glm.hpp>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class JobGroup;
class VoxelGrid;

namespace pathfinding
{
class ContinuumCrowdsGroup;
class PathfindingObstacle;

// The cross-chunk links still to be made for one rebuilt chunk.
struct ChunkLinkRequests
{
	int m_iChunkIndex = 0;
	std::vector<LinkRequest> m_Requests;
};

// A value copy of what the density pass reads of an obstacle.
struct ObstacleSample
{
	glm::vec3 m_vPosition{0.0f};
	glm::vec3 m_vBoxSize{0.0f};
	float m_fDiscomfort = 0.0f;
};

class ChunkGrid : public Entity
{
	RTTR_ENABLE(Entity)
public:
	enum RenderMode : int32_t
	{
		RM_NONE = 0,
		RM_ONLY_CENTER_CHUNK = 1,
		RM_ALL_CHUNKS = 2,
	};

	static constexpr int s_iChunkCount = 9;

	explicit ChunkGrid(World* pWorld);
	~ChunkGrid() override;

	void Initialize() override;
	void Start() override;
	void Tick(float fDeltaTime) override;

	// Queues the rebuild of the nine chunks around the centre (world units, x and z).
	void RebuildChunks(const glm::ivec2& center);
	// The chunk at chunk coordinates, null outside the nine or when never built. Inline: agents call it every
	// fixed step.
	PathfindingChunk* GetChunk(const glm::ivec2& chunk)
	{
		const glm::ivec2 lower = LowerCorner(m_vCenter);
		const int rx = chunk.x - lower.x;
		const int rz = chunk.y - lower.y;
		if (rx < 0 || rz < 0 || rx > 2 || rz > 2)
			return nullptr;
		PathfindingChunk& found = m_Chunks[rz * 3 + rx];
		return found.m_pGrid ? &found : nullptr;
	}
	// The node a link leads to, null when unlinked or its chunk is missing.
	PathfindingNode* GetNode(const NodeLink& link);

	// Phase 0 work: splats the agents, applies the obstacles, normalises and clamps every node.
	void UpdateDensity(const std::vector<AgentSplat>& agents, const std::vector<ObstacleSample>& obstacles);
	void SplatAgent(const glm::vec3& position, const glm::vec3& halfSize, const glm::vec3& velocity);
	void ApplyObstacles(const std::vector<ObstacleSample>& obstacles);
	// Phase 1, main thread: registers and removes groups' node data.
	void UpdateGroups();
	// Phase 3 work for one rebuilt chunk.
	void LinkChunk(const VoxelGrid& voxelGrid, const ChunkLinkRequests& record);
	// Makes a link into a neighbouring chunk at once, serialised with the other link jobs.
	void LinkAcrossChunks(const VoxelGrid& voxelGrid, PathfindingChunk& chunk, PathfindingNode* pNode, int iDirection,
	                      const glm::ivec3& target);

	// True while counted jobs are out.
	bool IsBuilding() const { return m_iRunningJobs.load(std::memory_order_acquire) != 0; }
	// Draws the debug view of the mode on the overlay (main thread); nothing when the mode is None, no overlay
	// frame is open or the world has no main camera.
	void DrawDebug();
	// True while a Dear ImGui frame is open on this thread's context.
	static bool DebugOverlayOpen();

	// Chunk coordinate helpers (floor division).
	static int ChunkCoordinate(int v);
	static int CellCoordinate(int v);
	static glm::ivec2 LowerCorner(const glm::ivec2& center)
	{
		constexpr int iSize = PathfindingChunk::s_iChunkSize;
		return glm::ivec2(FloorDiv(center.x - iSize, iSize), FloorDiv(center.y - iSize, iSize));
	}

	// The world's voxel grid, asserted ("voxelGrid") to exist.
	VoxelGrid* GetVoxelGrid() const;

	RenderMode m_eDebugDrawMode = RM_NONE;
	ContinuumCrowdsGroup* m_pGroupToDraw = nullptr;
	int m_iPhase = 2;
	std::array<PathfindingChunk, s_iChunkCount> m_Chunks;
	Entity* m_pCenterEntity = nullptr;
	bool m_bVerticalGridGeneration = true;
	int m_iGridCoarseness = 2;
	float m_fDensityExponent = 3.0f;
	float m_fMaxAgentsPerNode = 3.0f;
	float m_fMaxSplatWeight = 0.1f;
	float m_fMaxDensity = 5.0f;
	std::atomic<int> m_iRunningJobs{0};
	std::vector<PathfinderGroup*> m_Groups;
	std::vector<PathfindingObstacle*> m_Obstacles;
	std::vector<ChunkLinkRequests> m_PendingLinks;
	glm::ivec2 m_vCenter{0, 0};
	glm::ivec2 m_vNextCenter{0, 0};
	std::vector<PathfinderGroup*> m_GroupsToAdd;
	std::vector<int> m_GroupsToRemove;
	float m_fRebuildTimer = 0.0f;
	float m_fRebuildInterval = 0.0f;

	// Not reflected.
	bool m_bRunJobsInline = false;
	std::shared_ptr<GridJobGate> m_pJobGate = std::make_shared<GridJobGate>();
	std::mutex m_LinkMutex;

	// Reflection accessors.
	RenderMode GetDebugDrawMode() const { return m_eDebugDrawMode; }
	void SetDebugDrawMode(RenderMode eMode) { m_eDebugDrawMode = eMode; }

private:
	// Queues work with a completion on the world's job group (or runs both at once inline); the count is raised
	// before queueing when bCounted. False when there is no job group.
	bool QueueJob(std::function<void()> work, std::function<void()> onFinished, bool bCounted);
	JobGroup* FindJobGroup() const;
	void QueueAgentPass();
	void QueueDensity();
	void QueueFields();
	void QueueLinks();
	void CollectObstacleSamples(std::vector<ObstacleSample>& obstacles) const;
	// Clears the grid pointer of every obstacle that registered with this grid.
	void ReleaseObstacles();
	glm::ivec2 CenterOf(const Entity* pEntity) const;
	void WatchCenterEntity();
	void ForgetCenterEntity();
	// Calls fn(chunk, cellX, cellZ) for each cell of the world-cell range [x0, x1) x [z0, z1) in a built chunk.
	template <typename Fn>
	void ForEachCell(int x0, int x1, int z0, int z1, Fn&& fn);

	Entity* m_pWatchedCenter = nullptr;
};
} // namespace pathfinding
