#pragma once
// MoveTowards: the one step-towards-a-target rule shared by the players' recall pull and the disc.
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

// Moves current towards target by at most fMaxStep; lands exactly on the target when it is nearer than the step
// (or when current already is the target).
inline glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float fMaxStep)
{
	const glm::vec3 v = target - current;
	const float fLength = glm::length(v);
	if (fMaxStep < fLength && fLength != 0.0f)
		return current + v / fLength * fMaxStep;
	return target;
}
