#pragma once
// Uniform random values for the emitters, from the C library's generator (seeded by whoever seeds rand).
#include <glm/glm.hpp>

#include <cstdlib>

namespace particles
{
// Uniform in [0, 1].
inline float RandomUnit() { return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX); }
// Uniform between a and b, in either order.
inline float RandomBetween(float a, float b) { return a + (b - a) * RandomUnit(); }
inline glm::vec3 RandomBetween(const glm::vec3& a, const glm::vec3& b)
{
	return glm::vec3(RandomBetween(a.x, b.x), RandomBetween(a.y, b.y), RandomBetween(a.z, b.z));
}
}
