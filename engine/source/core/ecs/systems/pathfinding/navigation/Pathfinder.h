#pragma once
// Pathfinder: the crowd agent, a behaviour script on a moving entity. Every fixed step it samples its group's
// field under itself, turns the field velocity (plus the group's separation offset) into a steering velocity
// within its speed limits and the node's links, writes it into the entity's PhysicsBody and keeps the entity
// at the height of the node it stands on.
//
// Contract:
// - Start lists the agent in its group (again, when game code listed it already); the destructor removes
//   every listing. An agent without a group, or whose group has no grid, does nothing.
// - The cached position, velocity and collider half size are refreshed after every frame's tick (PostTick),
//   except while the grid's next phase is the density phase; jobs never read them (they get copies).
// - m_vOffset is written by the group's agent pass completion, on the main thread.
// - Main thread only.
#include "core/ecs/BehaviorScript.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <typeinfo>

class BoxCollider;
class PhysicsBody;

namespace pathfinding
{
class ContinuumCrowdsGroup;
class PathfindingNode;

// The node links as steering sees them: open when linked and not higher than the group's step up.
struct SteeringLinks
{
	bool m_bOpen[4] = {true, true, true, true};
};

// The pure part of the fixed step: field velocity and offset in, steering velocity out (steps 4 to 10).
struct SteeringInput
{
	glm::vec2 m_vFieldVelocity{0.0f};
	glm::vec2 m_vOffset{0.0f};
	bool m_bCanMoveDiagonal = true;
	bool m_bHasBody = false;
	glm::vec3 m_vBodyVelocity{0.0f};
	float m_fPathSmoothing = 1.0f;
	bool m_bClipBodyVelocity = false;
	SteeringLinks m_Links;
	float m_fMinVelocity = 0.0f;
	float m_fMaxVelocity = 0.0f;
};

struct SteeringResult
{
	// Set when the steering velocity changed (else the agent keeps its last one).
	bool m_bDesiredSet = false;
	glm::vec3 m_vDesired{0.0f};
	// Set when the body's own velocity is to be clipped to the links ("Apply Velocity" off).
	bool m_bBodyClipped = false;
	glm::vec3 m_vBodyVelocity{0.0f};
};

SteeringResult ComputeSteering(const SteeringInput& input);
// Vertical correction of the follow-ground rule for one step of dt seconds.
float ComputeGroundCorrection(float fPositionY, float fHalfHeight, float fNodeHeight, float fMaxStepUp, float fDeltaTime);

// The last answer of one component lookup: the component (or null), its dynamic type and the version of the
// owner's component lists it was given for.
struct ComponentCache
{
	Component* m_pComponent = nullptr;
	const std::type_info* m_pType = nullptr;
	uint64_t m_uiListVersion = 0;
	bool m_bValid = false;
};

class Pathfinder : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	explicit Pathfinder(Entity* pOwner);
	~Pathfinder() override;

	void Start() override;
	void PostTick(float fDeltaTime) override;
	void FixedTick(const GameTimer& timer) override;

	virtual glm::vec3 GetCachedPosition() const { return m_vCachedPosition; }
	virtual glm::vec3 GetCachedHalfSize() const { return m_vCachedHalfSize; }
	virtual glm::vec3 GetCachedVelocity() const { return m_vCachedVelocity; }

	void Refresh();

	bool m_bFindPath = true;
	bool m_bApplyVelocity = true;
	bool m_bFollowGround = true;
	ContinuumCrowdsGroup* m_pPathfinderGroup = nullptr;
	float m_fMinVelocity = 170.0f;
	float m_fMaxVelocity = 170.0f;
	bool m_bCanMoveDiagonal = true;
	bool m_bCohesion = false;
	bool m_bKeepOnGrid = true;
	glm::vec2 m_vOffset{0.0f};
	glm::vec3 m_vCachedPosition{0.0f};
	glm::vec3 m_vCachedVelocity{0.0f};
	glm::vec3 m_vCachedHalfSize{0.0f};
	bool m_bOnField = false;
	glm::vec3 m_vDesiredVelocity{0.0f};

private:
	// The owner's body and box collider, looked up as GetComponentAll does. The last answer is kept while the
	// owner's component lists are unchanged, and after a change while it is still one of the owner's components
	// of the same dynamic type, which spares the list walk and the type search every step.
	PhysicsBody* FindBody() const;
	BoxCollider* FindCollider() const;

	mutable ComponentCache m_BodyCache;
	mutable ComponentCache m_ColliderCache;
};
} // namespace pathfinding
