// The voxel line walk of the range monster's sight test.
#include "humanoids/enemies/LineOfSight.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<glm::ivec3> Walk(const glm::ivec3& start, const glm::ivec3& end)
{
	std::vector<glm::ivec3> visited;
	// Returning false means "not blocked", so the walk runs to its end. Cells are stored relative
	// to the start, which lets the expected lists begin at the origin.
	WalkLine(start, end, [&](const glm::ivec3& c) {
		visited.push_back(c - start);
		return false;
	});
	return visited;
}
} // namespace

TEST(LineOfSight, WalksTheCellsOfTheLeadingAxisWithTiesToYThenZ)
{
	struct Case
	{
		glm::ivec3 m_vDelta;
		std::vector<glm::ivec3> m_Cells;
	};
	// In the third case z leads with 5 steps and x is the rounded share 2 * i / 5: 0.4, 0.8, 1.2,
	// 1.6, 2.0 give 0, 1, 1, 2, 2.
	const std::vector<Case> cases = {
		{{0, 0, 0}, {{0, 0, 0}}},
		{{3, 3, 0}, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}},
		{{2, 0, 5}, {{0, 0, 0}, {0, 0, 1}, {1, 0, 2}, {1, 0, 3}, {2, 0, 4}, {2, 0, 5}}},
		{{-2, 0, 0}, {{0, 0, 0}, {-1, 0, 0}, {-2, 0, 0}}},
	};
	const glm::ivec3 start(7, 4, 9);
	for (const Case& c : cases)
		EXPECT_EQ(Walk(start, start + c.m_vDelta), c.m_Cells)
			<< c.m_vDelta.x << " " << c.m_vDelta.y << " " << c.m_vDelta.z;
	// Ten steps visit eleven cells, as both ends count.
	EXPECT_EQ(Walk(start, start + glm::ivec3(10, 0, 0)).size(), 11u);
}

TEST(LineOfSight, StopsAtTheFirstBlockedCellIncludingBothEnds)
{
	int iVisited = 0;
	const glm::ivec3 wall(5, 0, 0);
	EXPECT_FALSE(WalkLine({0, 0, 0}, {10, 0, 0}, [&](const glm::ivec3& c) {
		++iVisited;
		return c == wall;
	}));
	// Cells x = 0 to 5 are asked about, and none after the wall.
	EXPECT_EQ(iVisited, 6);
	EXPECT_FALSE(WalkLine({0, 0, 0}, {10, 0, 0}, [](const glm::ivec3& c) { return c.x == 10; }));
	EXPECT_FALSE(WalkLine({3, 3, 3}, {3, 3, 3}, [](const glm::ivec3&) { return true; }));
}
