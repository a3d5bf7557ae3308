/*
 * Tests two boxes for overlap axis by axis, then picks the shallowest axis for pushing them apart.
 */
#include "core/ecs/systems/physics/AABB.h"

#include <cmath>

bool AABB::Overlap(const AABB& a, const AABB& b, glm::vec3& normal, float& fPenetration)
{
	for (int i = 0; i < 3; ++i)
	{
		if (!(b.m_Min[i] < a.m_Max[i] && a.m_Min[i] < b.m_Max[i]))
			return false;
	}
	glm::vec3 depth;
	// The sign is A's push direction: with A from 0 to 2 and B from 1 to 4, the depth is 1 - 2 =
	// -1, so A moves down by 1.
	for (int i = 0; i < 3; ++i)
		depth[i] = b.m_Min[i] <= a.m_Min[i] ? b.m_Max[i] - a.m_Min[i] : b.m_Min[i] - a.m_Max[i];
	const glm::vec3 absDepth = glm::abs(depth);
	int iAxis = 1;
	if (absDepth.x <= absDepth.y && absDepth.x <= absDepth.z)
		iAxis = 0;
	else if (absDepth.y > absDepth.z)
		iAxis = 2;
	normal = glm::vec3(0.0f);
	normal[iAxis] = depth[iAxis] < 0.0f ? -1.0f : 1.0f;
	fPenetration = absDepth[iAxis];
	return true;
}
