#pragma once
// Line of sight through the voxel grid: a three-dimensional Bresenham walk over voxel cells.
//
// Contract:
// - WalkLine visits the cells from start to end (both included) along the leading axis (ties: y, then z, then x)
//   and stops at the first cell for which blocked(cell) is true. True when no visited cell is blocked.
// - HasLineOfSight asks the voxel grid: a cell outside the grid (no voxel) is clear. It reads cells only through
//   Voxel::IsActive, so it may run on a worker while the main thread changes voxels; the caller holds the grid
//   fence when the world has a chunk system (the slots may be repointed otherwise).
// - Pure functions; any thread.
#include <glm/glm.hpp>

#include <functional>

class VoxelGrid;

bool WalkLine(const glm::ivec3& start, const glm::ivec3& end, const std::function<bool(const glm::ivec3&)>& blocked);
bool HasLineOfSight(const VoxelGrid& grid, const glm::ivec3& start, const glm::ivec3& end);
// The voxel cell of a world position: relative to the grid's origin, in voxels, truncated toward zero.
glm::ivec3 WorldToCell(const VoxelGrid& grid, const glm::vec3& position);
