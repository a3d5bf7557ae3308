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
#include "core/ecs/ComponentPool.h"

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

class Pathfinder : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	TES_POOLED_COMPONENT(Pathfinder)

	explicit Pathfinder(Entity* pOwner);
	~Pathfinder() override;

	void Start() override;
	void PostTick(float fDeltaTime) override;
	void FixedTick(const GameTimer& timer) override;

	virtual glm::vec3 GetCachedPosition() const { return m_vCachedPosition; }
	virtual glm::vec3 GetCachedHalfSize() const { return m_vCachedHalfSize; }
	virtual glm::vec3 GetCachedVelocity() const { return m_vCachedVelocity; }

	void Refresh();

	// The fields every fixed step and cache refresh reads sit together, so that a step over many agents reads
	// few cache lines of each.
	ContinuumCrowdsGroup* m_pPathfinderGroup = nullptr;
	glm::vec3 m_vCachedPosition{0.0f};
	glm::vec3 m_vCachedVelocity{0.0f};
	glm::vec3 m_vCachedHalfSize{0.0f};
	glm::vec2 m_vOffset{0.0f};
	glm::vec3 m_vDesiredVelocity{0.0f};
	float m_fMinVelocity = 170.0f;
	float m_fMaxVelocity = 170.0f;
	bool m_bFindPath = true;
	bool m_bApplyVelocity = true;
	bool m_bFollowGround = true;
	bool m_bCanMoveDiagonal = true;
	bool m_bCohesion = false;
	bool m_bKeepOnGrid = true;
	bool m_bOnField = false;

private:
	// The owner's body and box collider, looked up as GetComponentAll does. The last answers are kept while the
	// owner's component lists are unchanged, and after a change while each is still one of the owner's
	// components of the same dynamic type, which spares the list walk and the type search every step.
	PhysicsBody* FindBody() const;
	BoxCollider* FindCollider() const;
	void RefreshLookups() const;

	mutable bool m_bLookupsValid = false;
	mutable uint64_t m_uiLookupListVersion = 0;
	mutable PhysicsBody* m_pBody = nullptr;
	mutable BoxCollider* m_pCollider = nullptr;
	mutable const std::type_info* m_pBodyType = nullptr;
	mutable const std::type_info* m_pColliderType = nullptr;
};
} // namespace pathfinding
