#pragma once
// PathfindingChunk: the navigation nodes of 12 x 12 cells of 16 x 16 world units (192 x 192 units) of terrain.
//
// Contract:
// - A node stands where the sampled 16-unit-high column above its cell is free, directly on top of a blocked
//   stretch (or at height 1, just above the ground layer). With m_bVerticalGeneration off a cell keeps only its
//   lowest node. Cell (x, z) is m_Cells[x + 12 * z]; its entries are sorted by height and index m_Nodes.
// - A node links to at most one node per direction, in the neighbouring cell, when the column above the lower of
//   the two is free up to the higher one's head room; the link goes to the candidate with the smallest height
//   difference (the higher on a tie). Both sides of a link are always set and cleared together.
// - With a request list, links that leave the chunk become requests (the chunk is being built privately on a
//   worker); without one they are made at once through the owning grid.
// - m_pGrid null marks a slot never built. The chunk reads the voxel grid it is handed and the grid's
//   "Grid Coarseness"; a cell whose probe corners both lie outside the voxel grid has no node.
// - Not thread-safe by itself: the owning grid decides who may touch a chunk when.
#include "core/ecs/systems/pathfinding/grid/PathfindingNode.h"

#include <glm/glm.hpp>

#include <array>
#include <vector>

class VoxelGrid;

namespace pathfinding
{
class ChunkGrid;

// Integer division rounding toward negative infinity (chunk and cell coordinates of negative positions).
inline int FloorDiv(int iValue, int iDivisor)
{
	const int iQuotient = iValue / iDivisor;
	const int iRemainder = iValue % iDivisor;
	// A remainder of the other sign than the divisor means the quotient was rounded up.
	return iQuotient - static_cast<int>(iRemainder != 0 && (iRemainder ^ iDivisor) < 0);
}

class PathfindingChunk
{
public:
	static constexpr int s_iCellSize = 16;
	static constexpr int s_iCellsPerSide = 12;
	static constexpr int s_iCellCount = s_iCellsPerSide * s_iCellsPerSide;
	static constexpr int s_iChunkSize = s_iCellSize * s_iCellsPerSide;

	PathfindingChunk() = default;
	PathfindingChunk(const PathfindingChunk&) = delete;
	PathfindingChunk& operator=(const PathfindingChunk&) = delete;

	// Unlinks and removes every node, then builds all cells, z outer, x inner.
	void Rebuild(const VoxelGrid& voxelGrid, std::vector<LinkRequest>* pRequests);
	// Replaces the nodes of one cell; cells outside 0..11 are ignored.
	void BuildCell(const VoxelGrid& voxelGrid, int x, int z, std::vector<LinkRequest>* pRequests);
	// True when the sampled column of the 16 x 16 footprint from base up to base + height is free; otherwise
	// iStep is the distance from base to just above the highest blocking sample. A height of 0 or less is free.
	bool IsColumnFree(const VoxelGrid& voxelGrid, const glm::ivec3& base, int iHeight, int& iStep) const;
	// The node at exactly that position, or null.
	PathfindingNode* FindNode(const glm::ivec3& position);
	const PathfindingNode* FindNode(const glm::ivec3& position) const;
	void RemoveNode(PathfindingNode* pNode);
	// Clears the node's link d and the neighbour's opposite link.
	void Unlink(PathfindingNode* pNode, int iDirection);
	void LinkNeighbour(const VoxelGrid& voxelGrid, PathfindingNode* pNode, int iDirection, std::vector<LinkRequest>* pRequests);
	void TryLink(const VoxelGrid& voxelGrid, PathfindingNode* pNode, int iDirection, const glm::ivec3& target, PathfindingChunk* pTarget);

	// Unlinks every node in all directions, then drops all nodes and cell entries (each cell keeps room for one).
	void Clear();
	// Moves another chunk's nodes, cells and flag in; copies its origin and grid. This chunk must be cleared.
	void TakeContents(PathfindingChunk& other);

	// Cell coordinates of a world position relative to this chunk; false when outside 0..11.
	bool CellOf(const glm::ivec3& position, int& x, int& z) const;
	std::vector<CellEntry>& GetCell(int x, int z) { return m_Cells[x + s_iCellsPerSide * z]; }
	const std::vector<CellEntry>& GetCell(int x, int z) const { return m_Cells[x + s_iCellsPerSide * z]; }

	bool m_bVerticalGeneration = true;
	std::vector<PathfindingNode> m_Nodes;
	std::array<std::vector<CellEntry>, s_iCellCount> m_Cells;
	glm::ivec3 m_vOrigin{-1, -1, -1};
	ChunkGrid* m_pGrid = nullptr;

private:
	// The neighbour a link of this chunk's node leads to: here first, then through the grid.
	PathfindingNode* ResolveLink(const NodeLink& link);
	int GridCoarseness() const;
};
} // namespace pathfinding
