/*
 * Finds free floor positions in a chunk's voxel columns and links them into a walkable graph.
 * Rebuild runs BuildCell over the cells; BuildCell scans upwards with IsColumnFree, adds nodes and
 * has LinkNeighbour connect them, through TryLink inside the chunk or through a request or the
 * grid across its border. Each cell keeps entries sorted by height that index into m_Nodes, so
 * nodes and entries must change together. Links name their target by position, not by pointer, so
 * they survive when m_Nodes grows or is reordered.
 */
#include "core/ecs/systems/pathfinding/grid/PathfindingChunk.h"

#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/physics/VoxelGrid.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace pathfinding
{
namespace
{
constexpr size_t g_uiCellReserve = 512;
constexpr size_t g_uiNodeReserve = 512;
constexpr size_t g_uiRequestReserve = 48;

// The checked inside test of the voxel grid: every axis strictly above 0 and below the size.
bool IsInsideVoxelGrid(const VoxelGrid& voxelGrid, const glm::vec3& point)
{
	return voxelGrid.WorldToVoxel(point) != glm::vec3(-1.0f);
}

// Gives the first entry at or above iHeight, so callers must still compare the height. The binary
// search relies on the cell being sorted.
std::vector<CellEntry>::const_iterator FindHeight(const std::vector<CellEntry>& cell, int iHeight)
{
	return std::lower_bound(cell.begin(), cell.end(), iHeight,
	                        [](const CellEntry& entry, int h) { return entry.m_iHeight < h; });
}
} // namespace

int PathfindingChunk::GridCoarseness() const
{
	// The result is the loop step in IsColumnFree, where 0 would never advance, so it is held at 1
	// or more.
	const int iCoarseness = m_pGrid ? m_pGrid->m_iGridCoarseness : 1;
	return std::max(iCoarseness, 1);
}

void PathfindingChunk::Rebuild(const VoxelGrid& voxelGrid, std::vector<LinkRequest>* pRequests)
{
	// Unlinking has to come before the nodes are cleared: it looks up each neighbour and clears
	// the link pointing back, which may sit in another chunk.
	for (PathfindingNode& node : m_Nodes)
		for (int d = 0; d < g_iDirectionCount; ++d)
			Unlink(&node, d);
	for (std::vector<CellEntry>& cell : m_Cells)
	{
		cell.clear();
		if (cell.capacity() < g_uiCellReserve)
			cell.reserve(g_uiCellReserve);
	}
	m_Nodes.clear();
	if (m_Nodes.capacity() < g_uiNodeReserve)
		m_Nodes.reserve(g_uiNodeReserve);
	if (pRequests && pRequests->capacity() < g_uiRequestReserve)
		pRequests->reserve(g_uiRequestReserve);

	// A node may find its neighbour's cell still empty. The pair is then joined when that later
	// cell is built, because TryLink sets both ends.
	for (int z = 0; z < s_iCellsPerSide; ++z)
		for (int x = 0; x < s_iCellsPerSide; ++x)
			BuildCell(voxelGrid, x, z, pRequests);
}

void PathfindingChunk::BuildCell(const VoxelGrid& voxelGrid, int x, int z, std::vector<LinkRequest>* pRequests)
{
	if (x < 0 || z < 0 || x >= s_iCellsPerSide || z >= s_iCellsPerSide)
		return;
	std::vector<CellEntry>& cell = GetCell(x, z);
	// Each call erases the cell's front entry, so the loop ends once the old nodes are gone.
	while (!cell.empty())
		RemoveNode(&m_Nodes[cell.front().m_iNodeIndex]);
	if (cell.capacity() < 1)
		cell.reserve(1);

	const int cx = m_vOrigin.x + s_iCellSize * x;
	const int cz = m_vOrigin.z + s_iCellSize * z;
	// A cell is skipped only when both opposite corners are outside, so one that straddles the
	// grid's edge is still scanned.
	if (!IsInsideVoxelGrid(voxelGrid, glm::vec3(float(cx), 1.0f, float(cz))) &&
	    !IsInsideVoxelGrid(voxelGrid, glm::vec3(float(cx + s_iCellSize), 1.0f, float(cz + s_iCellSize))))
		return;

	// Starting as blocked makes the bottom count as floor, so a free column at height 1 gets a
	// node.
	bool bPreviousBlocked = true;
	const int iHeight = static_cast<int>(voxelGrid.m_Size.y);
	for (int g = 1; g < iHeight;)
	{
		int iStep = 0;
		const bool bFree = IsColumnFree(voxelGrid, glm::ivec3(cx, g, cz), s_iCellSize, iStep);
		// A node belongs where free space begins above something blocked; further free steps in
		// the same opening add none.
		if (bPreviousBlocked && bFree)
		{
			// Cells are built bottom to top, so appending keeps the entries sorted by height.
			m_Nodes.emplace_back(glm::ivec3(cx, g, cz));
			const int iIndex = static_cast<int>(m_Nodes.size()) - 1;
			GetCell(x, z).push_back(CellEntry{g, iIndex});
			for (int d = 0; d < g_iDirectionCount; ++d)
				LinkNeighbour(voxelGrid, &m_Nodes[iIndex], d, pRequests);
			if (!m_bVerticalGeneration)
				break;
		}
		bPreviousBlocked = !bFree;
		g += iStep;
	}
}

// Samples the column from the top down, at every GridCoarseness-th offset. On a hit, iStep leads
// just past the highest blocked sample: a hit at offset 2 gives 3, since any base up to that
// sample would still contain it. An iHeight of 0 samples nothing and counts as free, which TryLink
// uses for nodes at equal height.
bool PathfindingChunk::IsColumnFree(const VoxelGrid& voxelGrid, const glm::ivec3& base, int iHeight, int& iStep) const
{
	const int e = GridCoarseness();
	const glm::vec3 origin = voxelGrid.m_vOrigin;
	const float fInv = voxelGrid.m_fInvVoxelSize;
	for (int b = iHeight - 1; b >= 0; b -= e)
	{
		const float fCellY = std::floor((float(base.y + b) - origin.y) * fInv);
		for (int dz = 0; dz < s_iCellSize; dz += e)
		{
			const float fCellZ = std::floor((float(base.z + dz) - origin.z) * fInv);
			for (int dx = 0; dx < s_iCellSize; dx += e)
			{
				const float fCellX = std::floor((float(base.x + dx) - origin.x) * fInv);
				const Voxel* pVoxel = nullptr;
				// Negative values must be caught before the cast, as converting them to unsigned
				// is undefined. The voxel then stays null, which counts as blocked.
				if (fCellX >= 0.0f && fCellY >= 0.0f && fCellZ >= 0.0f)
					pVoxel = voxelGrid.GetVoxel(uint32_t(fCellX), uint32_t(fCellY), uint32_t(fCellZ));
				if (!pVoxel || pVoxel->IsActive())
				{
					iStep = b + 1;
					return false;
				}
			}
		}
	}
	iStep = s_iCellSize;
	return true;
}

// x and z are written even when the result is false, so they may be used as cell indices only
// after checking it.
bool PathfindingChunk::CellOf(const glm::ivec3& position, int& x, int& z) const
{
	x = FloorDiv(position.x - m_vOrigin.x, s_iCellSize);
	z = FloorDiv(position.z - m_vOrigin.z, s_iCellSize);
	return x >= 0 && z >= 0 && x < s_iCellsPerSide && z < s_iCellsPerSide;
}

const PathfindingNode* PathfindingChunk::FindNode(const glm::ivec3& position) const
{
	int x = 0;
	int z = 0;
	if (!CellOf(position, x, z))
		return nullptr;
	const std::vector<CellEntry>& cell = GetCell(x, z);
	auto it = FindHeight(cell, position.y);
	if (it == cell.end() || it->m_iHeight != position.y || it->m_iNodeIndex == -1)
		return nullptr;
	return &m_Nodes[it->m_iNodeIndex];
}

PathfindingNode* PathfindingChunk::FindNode(const glm::ivec3& position)
{
	return const_cast<PathfindingNode*>(static_cast<const PathfindingChunk*>(this)->FindNode(position));
}

// Fills the gap with the last node to keep m_Nodes packed. Removing node 1 of 0..4 moves node 4
// into slot 1 and changes its cell entry from 4 to 1. Afterwards pNode, and any pointer to the
// former last node, no longer refers to the same node.
void PathfindingChunk::RemoveNode(PathfindingNode* pNode)
{
	if (m_pGrid)
		for (int d = 0; d < g_iDirectionCount; ++d)
			Unlink(pNode, d);

	// Copied because the swap below overwrites what pNode points at.
	const glm::ivec3 removedPosition = pNode->m_vPosition;
	int x = 0;
	int z = 0;
	const bool bInside = CellOf(removedPosition, x, z);
	assert(bInside && "nodeId != -1");
	std::vector<CellEntry>& cell = GetCell(x, z);
	auto it = FindHeight(cell, removedPosition.y);
	const int iNodeId = (it != cell.end() && it->m_iHeight == removedPosition.y) ? it->m_iNodeIndex : -1;
	assert(iNodeId != -1 && "nodeId != -1");
	if (!bInside || iNodeId == -1)
		return;
	const size_t uiEntry = static_cast<size_t>(it - cell.begin());

	const int iLast = static_cast<int>(m_Nodes.size()) - 1;
	if (m_Nodes.size() > 1 && iNodeId != iLast)
	{
		std::swap(m_Nodes[iNodeId], m_Nodes[iLast]);
		const glm::ivec3 movedPosition = m_Nodes[iNodeId].m_vPosition;
		int mx = 0;
		int mz = 0;
		CellOf(movedPosition, mx, mz);
		std::vector<CellEntry>& movedCell = GetCell(mx, mz);
		auto moved = FindHeight(movedCell, movedPosition.y);
		assert(moved != movedCell.end() && moved->m_iHeight == movedPosition.y);
		movedCell[static_cast<size_t>(moved - movedCell.begin())].m_iNodeIndex = iNodeId;
	}
	// The offset still holds if the moved node shares this cell, since only its entry's index
	// changed and not the order.
	cell.erase(cell.begin() + static_cast<std::ptrdiff_t>(uiEntry));
	m_Nodes.pop_back();
}

// Tries this chunk first and asks the grid only for positions not found here.
PathfindingNode* PathfindingChunk::ResolveLink(const NodeLink& link)
{
	if (PathfindingNode* pHere = FindNode(link.GetPosition()))
		return pHere;
	return m_pGrid ? m_pGrid->GetNode(link) : nullptr;
}

void PathfindingChunk::Unlink(PathfindingNode* pNode, int iDirection)
{
	NodeLink& link = pNode->m_Links[iDirection];
	if (!link.IsLinked())
		return;
	// Must happen before link.Clear, because the neighbour is found through the position held in
	// the link.
	PathfindingNode* pOldNeighbour = ResolveLink(link);
	assert(pOldNeighbour != nullptr && "oldNeighbour != nullptr");
	link.Clear();
	if (pOldNeighbour)
		pOldNeighbour->m_Links[OppositeDirection(iDirection)].Clear();
}

void PathfindingChunk::LinkNeighbour(const VoxelGrid& voxelGrid, PathfindingNode* pNode, int iDirection,
                                     std::vector<LinkRequest>* pRequests)
{
	if (pNode->m_Links[iDirection].IsLinked())
		return;
	const glm::ivec3 target = pNode->m_vPosition + DirectionOffset(iDirection);
	const glm::ivec2 targetChunk(FloorDiv(target.x, s_iChunkSize), FloorDiv(target.z, s_iChunkSize));
	const glm::ivec2 ownChunk(FloorDiv(m_vOrigin.x, s_iChunkSize), FloorDiv(m_vOrigin.z, s_iChunkSize));
	if (targetChunk != ownChunk)
	{
		if (pRequests)
		{
			// With a request list, a link across the border is only noted, by position and
			// direction, and the other chunk is not touched. Without one, the grid is asked to
			// link at once.
			pRequests->push_back(LinkRequest{pNode->m_vPosition, iDirection});
			return;
		}
		if (m_pGrid)
			m_pGrid->LinkAcrossChunks(voxelGrid, *this, pNode, iDirection, target);
		return;
	}
	TryLink(voxelGrid, pNode, iDirection, target, this);
}

// Goes through the nodes in the target cell and keeps the reachable one with the smallest height
// difference, setting the link at both ends.
void PathfindingChunk::TryLink(const VoxelGrid& voxelGrid, PathfindingNode* pNode, int iDirection, const glm::ivec3& target,
                               PathfindingChunk* pTarget)
{
	int x = 0;
	int z = 0;
	if (!pTarget || !pTarget->CellOf(target, x, z))
		return;
	const int iOpposite = OppositeDirection(iDirection);
	const std::vector<CellEntry>& cell = pTarget->GetCell(x, z);
	for (size_t i = 0; i < cell.size(); ++i)
	{
		PathfindingNode* pOther = &pTarget->m_Nodes[cell[i].m_iNodeIndex];
		const glm::ivec3 a = pNode->m_vPosition;
		const glm::ivec3 b = pOther->m_vPosition;
		const int dx = a.x - b.x;
		const int dz = a.z - b.z;
		// Accepts only nodes exactly one cell size away horizontally.
		if (dx * dx + dz * dz != s_iCellSize * s_iCellSize)
			continue;

		// Moving between the two heights needs room above the lower node. For heights 3 and 5, the
		// two layers starting at 3 + s_iCellSize must be free.
		const glm::ivec3 lower = a.y >= b.y ? b : a;
		const glm::ivec3 higher = a.y >= b.y ? a : b;
		int iStep = 0;
		if (!IsColumnFree(voxelGrid, glm::ivec3(lower.x, lower.y + s_iCellSize, lower.z), higher.y - lower.y, iStep))
			continue;

		const int u = std::abs(a.y - b.y);
		NodeLink& own = pNode->m_Links[iDirection];
		NodeLink& back = pOther->m_Links[iOpposite];
		// A link gives way only to a candidate at least as level, and both ends must agree: one
		// with a difference of 4 yields to 2 but not to 5.
		const bool bOwnAllows = !own.IsLinked() || std::fabs(own.GetHeightDelta()) >= float(u);
		const bool bBackAllows = !back.IsLinked() || std::fabs(back.GetHeightDelta()) >= float(u);
		if (!bOwnAllows || !bBackAllows)
			continue;

		// Both old links go first, so that former partners are not left pointing at nodes that no
		// longer point back.
		Unlink(pNode, iDirection);
		Unlink(pOther, iOpposite);
		own.Set(b, float(b.y - a.y));
		back.Set(a, float(a.y - b.y));
		// No other node can beat a level link, so the search ends.
		if (u == 0)
			break;
	}
}

void PathfindingChunk::Clear()
{
	// As in Rebuild, the links go while the nodes can still be looked up.
	for (PathfindingNode& node : m_Nodes)
		for (int d = 0; d < g_iDirectionCount; ++d)
			Unlink(&node, d);
	for (std::vector<CellEntry>& cell : m_Cells)
	{
		cell.clear();
		if (cell.capacity() < 1)
			cell.reserve(1);
	}
	m_Nodes.clear();
}

// Moves the nodes and cell entries together, so the indices still match. Links need no update
// because they hold positions, but the origin must come along, since CellOf measures from it.
void PathfindingChunk::TakeContents(PathfindingChunk& other)
{
	m_bVerticalGeneration = other.m_bVerticalGeneration;
	m_Nodes = std::move(other.m_Nodes);
	for (int i = 0; i < s_iCellCount; ++i)
		m_Cells[i] = std::move(other.m_Cells[i]);
	m_vOrigin = other.m_vOrigin;
	m_pGrid = other.m_pGrid;
}
} // namespace pathfinding
