/*
 * Moves one agent along its crowd group's field. Start enrols the agent with the group, and
 * PostTick copies position, body velocity and collider half size into caches through Refresh.
 * FixedTick samples the field, lets ComputeSteering choose a velocity, corrects the height and, if
 * asked, writes the velocity to the body. The two Compute functions work on plain values only, so
 * FixedTick does the reading and writing of components around them. Body and collider lookups are
 * cached too, and are checked again when the owner's component list version changes.
 */
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"

#include "core/GameTimer.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingNode.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"

#include <cassert>
#include <cmath>

namespace pathfinding
{
SteeringResult ComputeSteering(const SteeringInput& input)
{
	SteeringResult result;
	glm::vec3 desired(input.m_vFieldVelocity.x + input.m_vOffset.x, 0.0f, input.m_vFieldVelocity.y + input.m_vOffset.y);
	if (!input.m_bCanMoveDiagonal)
	{
		// On a tie z wins, so an exact diagonal moves along z.
		if (std::fabs(desired.x) > std::fabs(desired.z))
			desired.z = 0.0f;
		else
			desired.x = 0.0f;
	}
	// A smoothing of 0 keeps the body's velocity and 1 takes the wanted one: body 2, wanted 6 and
	// smoothing 0.25 give 3. The wanted y is 0, so vertical speed is blended toward 0 as well.
	if (input.m_bHasBody)
		desired = input.m_vBodyVelocity + (desired - input.m_vBodyVelocity) * input.m_fPathSmoothing;
	// In this mode the field and offset no longer shape the vector; the body's own velocity is
	// what gets clipped at closed links.
	if (input.m_bClipBodyVelocity)
		desired = input.m_vBodyVelocity;

	// Done after smoothing, which could otherwise bring back motion toward a closed side. Only the
	// component heading into that side is removed, so the agent can still slide along it or move
	// away.
	const bool(&open)[4] = input.m_Links.m_bOpen;
	if (!open[0] && desired.z > 0.0f)
		desired.z = 0.0f;
	if (!open[2] && desired.z < 0.0f)
		desired.z = 0.0f;
	if (!open[1] && desired.x > 0.0f)
		desired.x = 0.0f;
	if (!open[3] && desired.x < 0.0f)
		desired.x = 0.0f;

	// Stored before the scaling below, so the minimum and maximum lengths do not affect the
	// clipped body velocity.
	if (input.m_bClipBodyVelocity)
	{
		result.m_bBodyClipped = true;
		result.m_vBodyVelocity = desired;
	}

	// An offset alone does not set a velocity: where the field is still, m_bDesiredSet stays false
	// and FixedTick keeps its earlier m_vDesiredVelocity.
	const bool bFieldMoves = input.m_vFieldVelocity.x != 0.0f || input.m_vFieldVelocity.y != 0.0f;
	const float fLengthSquared = glm::dot(desired, desired);
	if (bFieldMoves && fLengthSquared > 0.0f && std::isfinite(fLengthSquared))
	{
		// Raised to the minimum length, then lowered to the maximum, as one scale from a single root.
		const float fMin = input.m_fMinVelocity;
		const float fMax = input.m_fMaxVelocity;
		const float fLength = std::sqrt(fLengthSquared);
		float fScale = 1.0f;
		if (fLengthSquared < fMin * fMin)
			fScale = fMin / fLength;
		// The maximum is tested on the already raised length, so it wins if the limits cross:
		// length 1 with minimum 6 and maximum 5 ends at 5.
		const float fScaledLength = fLength * std::fabs(fScale);
		if (fScaledLength * fScaledLength > fMax * fMax)
			fScale = std::copysign(fMax / fLength, fScale);
		if (fScale != 1.0f)
			desired *= fScale;
		result.m_bDesiredSet = true;
		result.m_vDesired = desired;
	}
	return result;
}

// Returns a y offset, not a new position. Sunk into the ground, the agent rises by 4 * time *
// depth squared; within step height it closes the gap at a rate of 2 per second, so a gap of 1
// over 0.02 s moves it by -0.04.
float ComputeGroundCorrection(float fPositionY, float fHalfHeight, float fNodeHeight, float fMaxStepUp, float fDeltaTime)
{
	const float fBottom = fPositionY - fHalfHeight;
	const float fRest = fNodeHeight + fHalfHeight - fPositionY;
	if (fBottom < fNodeHeight)
		return 4.0f * fDeltaTime * std::fabs(fPositionY - (fHalfHeight + fNodeHeight)) * fRest;
	// Too high, it drops at once whatever the time step, to 1 below the step limit: bottom 9, node
	// 0 and step 2 give -8, leaving the bottom at 1.
	if (fBottom > fNodeHeight + fMaxStepUp)
		return (fNodeHeight + fMaxStepUp) - fBottom - 1.0f;
	return 2.0f * fDeltaTime * fRest;
}

Pathfinder::Pathfinder(Entity* pOwner) : BehaviorScript(pOwner) {}

Pathfinder::~Pathfinder()
{
	// Start gave the group this pointer, so it is withdrawn before the object goes. The group must
	// still exist at this point.
	if (m_pPathfinderGroup)
		m_pPathfinderGroup->RemovePathfinder(this);
}

void Pathfinder::Start()
{
	if (!m_pPathfinderGroup)
		return;
	m_pPathfinderGroup->AddPathfinder(this);
	// If the group is already running, the caches are filled now instead of at the first PostTick.
	if (m_pPathfinderGroup->m_bStarted)
		Refresh();
}

void Pathfinder::PostTick(float fDeltaTime)
{
	if (m_pPathfinderGroup && m_pPathfinderGroup->GetGrid())
		Refresh();
}

namespace
{
// True when the component is still listed by the entity (active, queued for removal or for adding).
bool IsListed(const Entity& entity, const Component* pComponent)
{
	// Only addresses are compared, so pComponent may point to a component that has already been
	// destroyed.
	for (const std::vector<Component*>* pList : {&entity.m_Components, &entity.m_ComponentsToRemove, &entity.m_ComponentsToAdd})
	{
		for (const Component* pListed : *pList)
		{
			if (pListed == pComponent)
				return true;
		}
	}
	return false;
}

// A cached component that is still listed is alive, so reading its dynamic type is safe, and the same type
// means it still answers the lookup; otherwise the lists are searched as GetComponentAll does.
template <typename T>
void Revalidate(const Entity& entity, T*& pCached, const std::type_info*& pType)
{
	// The order matters: typeid reads the object, so the listing has to be confirmed first. The
	// type test catches a different kind of component created at a reused address.
	if (pCached && IsListed(entity, pCached) && typeid(*pCached) == *pType)
		return;
	pCached = entity.GetComponentAll<T>();
	pType = pCached ? &typeid(*pCached) : nullptr;
}
} // namespace

void Pathfinder::RefreshLookups() const
{
	const Entity& owner = *GetOwner();
	Revalidate(owner, m_pBody, m_pBodyType);
	Revalidate(owner, m_pCollider, m_pColliderType);
	// A null result counts as valid too, so an owner without a body or collider is not searched
	// again until its list version changes.
	m_bLookupsValid = true;
	m_uiLookupListVersion = owner.m_uiComponentListVersion;
}

PhysicsBody* Pathfinder::FindBody() const
{
	if (!m_bLookupsValid || m_uiLookupListVersion != GetOwner()->m_uiComponentListVersion)
		RefreshLookups();
	return m_pBody;
}

BoxCollider* Pathfinder::FindCollider() const
{
	if (!m_bLookupsValid || m_uiLookupListVersion != GetOwner()->m_uiComponentListVersion)
		RefreshLookups();
	return m_pCollider;
}

void Pathfinder::Refresh()
{
	if (!m_pPathfinderGroup || !m_pPathfinderGroup->GetGrid())
		return;
	assert(GetOwner() && "GetOwner()");
	// In phase 0 nothing is copied, and the caches keep their earlier values.
	if (m_pPathfinderGroup->GetGrid()->m_iPhase == 0)
		return;
	// The component's own pointer to its owner's transform, which never changes.
	m_vCachedPosition = m_pTransform->GetPosition();
	PhysicsBody* pBody = FindBody();
	m_vCachedVelocity = pBody ? pBody->m_Velocity : glm::vec3(0.0f);
	BoxCollider* pCollider = FindCollider();
	// Without a collider the half size is 0, so the ground correction treats the agent's position
	// as its bottom.
	m_vCachedHalfSize = pCollider ? pCollider->m_vHalfSize : glm::vec3(0.0f);
}

void Pathfinder::FixedTick(const GameTimer& timer)
{
	if (!m_bFindPath || !m_pPathfinderGroup || !m_pPathfinderGroup->GetGrid())
		return;
	ContinuumCrowdsGroup* pGroup = m_pPathfinderGroup;
	// This is the position of the last Refresh; fixed steps between two refreshes all start from
	// the same height.
	const glm::vec3 p = m_vCachedPosition;
	glm::vec2 fieldVelocity(0.0f);
	float fHeight = 0.0f;
	PathfindingNode* pNode = nullptr;
	pGroup->SampleField(fieldVelocity, fHeight, &pNode, this);
	// A null node means there is nothing to follow: the body, the height and the last desired
	// velocity are left alone.
	if (!pNode)
	{
		m_bOnField = false;
		return;
	}
	m_bOnField = true;

	PhysicsBody* pBody = FindBody();
	SteeringInput input;
	input.m_vFieldVelocity = fieldVelocity;
	input.m_vOffset = m_vOffset;
	input.m_bCanMoveDiagonal = m_bCanMoveDiagonal;
	input.m_bHasBody = pBody != nullptr;
	input.m_vBodyVelocity = pBody ? pBody->m_Velocity : glm::vec3(0.0f);
	input.m_fPathSmoothing = pGroup->GetPathSmoothing();
	// Includes the body test, so a clipped result below implies that pBody is not null. Clipping
	// also requires m_bApplyVelocity to be off, so at most one of the two body writes happens in a
	// step.
	input.m_bClipBodyVelocity = m_bKeepOnGrid && !m_bApplyVelocity && pBody;
	for (int d = 0; d < 4; ++d)
	{
		const NodeLink& link = pNode->m_Links[d];
		// Only the climb is limited: with a step up of 2, a rise of 2 is open, 2.5 is closed, and
		// a linked drop is open at any depth.
		input.m_Links.m_bOpen[d] = link.IsLinked() && !(link.GetHeightDelta() > pGroup->m_fMaxStepUpHeight);
	}
	input.m_fMinVelocity = m_fMinVelocity;
	input.m_fMaxVelocity = m_fMaxVelocity;

	const SteeringResult result = ComputeSteering(input);
	if (result.m_bBodyClipped)
		pBody->m_Velocity = result.m_vBodyVelocity;
	if (result.m_bDesiredSet)
		m_vDesiredVelocity = result.m_vDesired;

	if (m_bFollowGround)
	{
		const float fDeltaTime = static_cast<float>(timer.GetElapsedSeconds());
		const float fDelta = ComputeGroundCorrection(p.y, m_vCachedHalfSize.y, fHeight, pGroup->m_fMaxStepUpHeight, fDeltaTime);
		// A non-finite offset would stay in the transform and spoil every later position.
		if (fDelta != 0.0f && std::isfinite(fDelta))
			GetOwner()->GetTransform()->Translate(glm::vec3(0.0f, fDelta, 0.0f));
	}

	if (m_bApplyVelocity && pBody)
	{
		pBody->m_Velocity = m_vDesiredVelocity;
		// Keeps the cache in step with the body, so its readers need not wait for the next
		// Refresh.
		m_vCachedVelocity = m_vDesiredVelocity;
	}
}
} // namespace pathfinding
