#pragma once
// Manifold: one contact between two colliders, passed to every collision callback.
// Collider A receives the callbacks; B is the "other". The normal pushes A out of B (for a swept contact: the
// direction of A's motion) and the penetration is the depth along it (swept: how far A moves to stop short).
#include <glm/glm.hpp>

class PhysicsBody;
class Collider;

struct Manifold
{
	glm::vec3 m_vNormal{0.0f};
	float m_fPenetration = 0.0f;
	PhysicsBody* m_pBodyA = nullptr;
	PhysicsBody* m_pBodyB = nullptr;
	Collider* m_pColliderA = nullptr;
	Collider* m_pColliderB = nullptr;
	// False for trigger pairs and for swept contacts already resolved.
	bool m_bResolve = false;
};
