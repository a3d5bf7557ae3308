#pragma once
// AABB: an axis-aligned box by its minimum and maximum corners.
//
// Overlap: the boxes overlap only when, on every axis, B.min < A.max and A.min < B.max. The normal pushes A out
// of B along the axis of least absolute depth (ties go to x, then y before z) and the penetration is that depth.
#include <glm/glm.hpp>

struct AABB
{
	glm::vec3 m_Min{0.0f};
	glm::vec3 m_Max{0.0f};

	glm::vec3 GetSize() const { return m_Max - m_Min; }

	static bool Overlap(const AABB& a, const AABB& b, glm::vec3& normal, float& fPenetration);
};
