/*
 * Tests whether a straight line of voxel cells is free of active voxels. WorldToCell turns
 * positions into cells, and HasLineOfSight hands WalkLine a test that reads the grid.
 */
#include "humanoids/enemies/LineOfSight.h"

#include "core/ecs/systems/physics/VoxelGrid.h"

#include <cmath>
#include <cstdlib>
#include <limits>

bool WalkLine(const glm::ivec3& start, const glm::ivec3& end, const std::function<bool(const glm::ivec3&)>& blocked)
{
	const glm::ivec3 d = end - start;
	const glm::ivec3 a(std::abs(d.x), std::abs(d.y), std::abs(d.z));
	const glm::ivec3 s(glm::sign(d));
	int iLead = 0;
	if (a.y >= a.x && a.y >= a.z)
		iLead = 1;
	else if (a.z >= a.x && a.z >= a.y)
		iLead = 2;
	const int iFollowA = (iLead + 1) % 3;
	const int iFollowB = (iLead + 2) % 3;
	// 64-bit errors: twice a coordinate span cannot overflow.
	long long errorA = 2LL * a[iFollowA] - a[iLead];
	long long errorB = 2LL * a[iFollowB] - a[iLead];
	// Example from (0,0,0) to (4,2,0): x leads, errorA starts at 2*2 - 4 = 0, and the walk visits
	// (0,0,0), (1,1,0), (2,1,0), (3,2,0) and (4,2,0).
	glm::ivec3 c = start;
	while (true)
	{
		// Tested before the end check, so equal start and end still test one cell.
		if (blocked(c))
			return false;
		if (c[iLead] == end[iLead])
			return true;
		if (errorA >= 0)
		{
			c[iFollowA] += s[iFollowA];
			errorA -= 2LL * a[iLead];
		}
		if (errorB >= 0)
		{
			c[iFollowB] += s[iFollowB];
			errorB -= 2LL * a[iLead];
		}
		errorA += 2LL * a[iFollowA];
		errorB += 2LL * a[iFollowB];
		c[iLead] += s[iLead];
	}
}

bool HasLineOfSight(const VoxelGrid& grid, const glm::ivec3& start, const glm::ivec3& end)
{
	return WalkLine(start, end, [&grid](const glm::ivec3& c) {
		// Negative coordinates would wrap to huge unsigned ones in the casts below, so they count
		// as clear here.
		if (c.x < 0 || c.y < 0 || c.z < 0)
			return false;
		const Voxel* pVoxel =
			grid.GetVoxel(static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y), static_cast<uint32_t>(c.z));
		return pVoxel && pVoxel->IsActive();
	});
}

glm::ivec3 WorldToCell(const VoxelGrid& grid, const glm::vec3& position)
{
	const glm::vec3 cell = (position - grid.m_vOrigin) * grid.m_fInvVoxelSize;
	// Far outside any grid (or not a number): a cell that no grid holds, so the walk sees it clear.
	constexpr float fLimit = 1.0e8f;
	auto truncate = [](float f) {
		// The clamp comes before the cast because a float outside the int range has no defined
		// conversion. Truncation sends -0.5 to cell 0.
		return std::isfinite(f) ? static_cast<int>(std::trunc(std::fmax(-fLimit, std::fmin(fLimit, f)))) : -1;
	};
	return glm::ivec3(truncate(cell.x), truncate(cell.y), truncate(cell.z));
}
