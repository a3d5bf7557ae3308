// The swept pass for fast colliders and the resolution against the cells of voxel-precise colliders.
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/physics/AABB.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "optick/Profiler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Least movement per step, summed over the axes, that is swept: at 1/60 s a speed of 400 along one
// axis moves about 6.7 and is swept, 240 moves 4 and is not.
constexpr float kContinuousThreshold = 5.0f;
constexpr float kStopGap = 0.1f;
// Slightly below zero, so a pair with no relative speed along the normal still counts as touching
// and is resolved.
constexpr double kApproachThreshold = -0.000797;

// Boxes that merely share a face do not overlap here.
bool OverlapsStrictly(const AABB& a, const AABB& b)
{
	for (int i = 0; i < 3; ++i)
	{
		if (!(a.m_Min[i] < b.m_Max[i] && b.m_Min[i] < a.m_Max[i]))
			return false;
	}
	return true;
}

bool TakesPartInPass(const Component* pComponent)
{
	return pComponent->IsEnabled() && pComponent->GetOwner()->IsEnabled(true);
}
}

// Sweeps each continuous collider in list order, takes the closing speed out of the pair, moves A
// up to the obstacle and records the manifold. Velocities change at once, so later colliders in
// the list sweep with the results of earlier ones.
void PhysicsSystem::SolveContinuousCollisions(float fDeltaTime)
{
	TES_PROFILE_EVENT("Physics");
	for (size_t i = 0; i < m_Colliders.size(); ++i)
	{
		BoxCollider* pA = m_Colliders[i];
		if (!pA->m_bContinuousCollision || !TakesPartInPass(pA))
			continue;
		Manifold manifold;
		if (!SweepCollider(pA, manifold, fDeltaTime))
			continue;
		if (manifold.m_bResolve)
		{
			PhysicsBody* pBodyA = manifold.m_pBodyA;
			// An obstacle without a body is stood in for by m_pStaticBody, so the formulas below
			// need no special case.
			PhysicsBody* pBodyB = manifold.m_pBodyB ? manifold.m_pBodyB : m_pStaticBody;
			const float t = glm::dot(pBodyA->m_Velocity - pBodyB->m_Velocity, manifold.m_vNormal);
			const float fInverseMassSum = pBodyA->m_fInverseMass + pBodyB->m_fInverseMass;
			// The normal follows A's motion, so a positive t means closing in. Pairs moving apart
			// are dropped without a manifold, and the zero test protects the division below.
			if (static_cast<double>(t) <= kApproachThreshold || fInverseMassSum == 0.0f)
				continue;
			// A at speed 600 hitting a resting body, both of mass 1: t is 600, the sum 2 and j
			// 300, so both go on at 300. Against inverse mass 0, j is 600 and A stops.
			const glm::vec3 j = manifold.m_vNormal * t / fInverseMassSum;
			pBodyA->m_Velocity -= j * pBodyA->m_fInverseMass;
			pBodyB->m_Velocity += j * pBodyB->m_fInverseMass;
			pA->GetOwner()->GetTransform()->Translate(manifold.m_vNormal * manifold.m_fPenetration);
			manifold.m_bResolve = false;
		}
		m_Manifolds.push_back(manifold);
	}
}

// Casts a ray along the movement from each corner of A's box and keeps the nearest hit. The
// manifold is complete only when this returns true; body A and collider A may be filled in before
// a false return.
bool PhysicsSystem::SweepCollider(BoxCollider* pA, Manifold& manifold, float fDeltaTime)
{
	PhysicsBody* pBodyA = pA->GetOwner()->GetComponent<PhysicsBody>();
	if (!pBodyA)
		return false;
	manifold.m_pBodyA = pBodyA;
	manifold.m_pColliderA = pA;

	const glm::vec3 move = pBodyA->m_Velocity * fDeltaTime;
	if (std::abs(move.x) + std::abs(move.y) + std::abs(move.z) < kContinuousThreshold)
		return false;
	const float fLength = glm::length(move);
	// A NaN movement gets past the threshold above, since its comparison is false, and is caught
	// here before the division.
	if (!std::isfinite(fLength) || fLength <= 0.0f)
		return false;
	const glm::vec3 direction = move / fLength;

	const AABB box{pA->GetMin(), pA->GetMax()};
	// Encloses the box at both ends of the move: 0 to 2 moving by -10 sweeps -10 to 2.
	const AABB swept{glm::min(box.m_Min, box.m_Min + move), glm::max(box.m_Max, box.m_Max + move)};
	m_CandidateScratch.clear();
	for (BoxCollider* pOther : m_Colliders)
	{
		if (pOther == pA || (pOther->m_uiLayerMask & pA->m_uiLayerMask) == 0)
			continue;
		if (OverlapsStrictly(swept, AABB{pOther->GetMin(), pOther->GetMax()}))
			m_CandidateScratch.push_back(pOther);
	}
	if (m_CandidateScratch.empty())
		return false;

	// Corners on each axis: both faces, or the centre alone where the box is flat on that axis.
	const glm::vec3 centre = pA->GetOwner()->GetTransform()->GetPosition();
	float fNearest = std::numeric_limits<float>::max();
	BoxCollider* pNearest = nullptr;
	std::vector<Collider*> ignored;
	for (int iCorner = 0; iCorner < 8; ++iCorner)
	{
		glm::vec3 corner = centre;
		bool bDuplicate = false;
		for (int iAxis = 0; iAxis < 3; ++iAxis)
		{
			// Each bit of iCorner picks a face: corner 5, binary 101, is high x, low y, high z. On
			// a flat axis the high corner equals the low one and is skipped, so a box flat on y
			// casts 4 rays.
			const bool bHigh = (iCorner >> iAxis) & 1;
			if (pA->m_vHalfSize[iAxis] == 0.0f && bHigh)
				bDuplicate = true;
			corner[iAxis] += bHigh ? pA->m_vHalfSize[iAxis] : -pA->m_vHalfSize[iAxis];
		}
		if (bDuplicate)
			continue;

		ignored.assign(1, pA);
		glm::vec3 origin = corner;
		float fTravelled = 0.0f;
		float fRemaining = fLength;
		// Each pass-through adds one collider to the ignore list, so the ray ends after at most every candidate.
		while (fRemaining > 0.0f)
		{
			glm::vec3 hitPoint;
			BoxCollider* pHit = RayCastColliders(m_CandidateScratch, ignored, origin, direction, fRemaining, hitPoint);
			if (!pHit)
				break;
			const float fAdvance = glm::dot(hitPoint - origin, direction);
			// Voxel-precise and disabled colliders do not stop the sweep: the ray goes on from the
			// hit point with them ignored.
			if (pHit->m_bVoxelPreciseCollision || !TakesPartInPass(pHit))
			{
				if (fAdvance <= 0.0f)
					break;
				ignored.push_back(pHit);
				fTravelled += fAdvance;
				fRemaining -= fAdvance;
				origin = hitPoint;
				continue;
			}
			// Measured from the original corner: with length 20, passing a disabled box at 6
			// leaves 14, and a hit 5 further on gives 11.
			const float fDistance = fTravelled + std::max(fAdvance, 0.0f);
			if (fDistance < fNearest)
			{
				fNearest = fDistance;
				pNearest = pHit;
			}
			break;
		}
	}
	if (!pNearest || fNearest > fLength)
		return false;
	manifold.m_vNormal = direction;
	// A hit at 12 moves A by 11.9; a hit closer than the gap gives a negative value and moves A
	// slightly back.
	manifold.m_fPenetration = fNearest - kStopGap;
	manifold.m_pBodyB = pNearest->GetOwner()->GetComponent<PhysicsBody>();
	manifold.m_pColliderB = pNearest;
	manifold.m_bResolve = !pA->m_bTrigger && !pNearest->m_bTrigger;
	return true;
}

// Slab test against each candidate: intersects the ray's entry and exit distances over the three
// axes and returns the nearest box hit. The direction must have unit length for these to be
// distances, and hitPoint is written only on a hit.
BoxCollider* PhysicsSystem::RayCastColliders(const std::vector<BoxCollider*>& candidates, const std::vector<Collider*>& ignored,
                                             const glm::vec3& origin, const glm::vec3& direction, float fMaxLength,
                                             glm::vec3& hitPoint)
{
	BoxCollider* pBest = nullptr;
	float fBest = std::numeric_limits<float>::max();
	for (BoxCollider* pCandidate : candidates)
	{
		if (pCandidate->m_uiLayerMask == 0 || std::find(ignored.begin(), ignored.end(), pCandidate) != ignored.end())
			continue;
		const glm::vec3 lo = pCandidate->GetMin();
		const glm::vec3 hi = pCandidate->GetMax();
		float tMin = -std::numeric_limits<float>::max();
		float tMax = std::numeric_limits<float>::max();
		bool bMissed = false;
		for (int i = 0; i < 3 && !bMissed; ++i)
		{
			// A ray parallel to these faces has no crossing to divide for; it misses unless its
			// origin lies between them.
			if (direction[i] == 0.0f)
			{
				bMissed = origin[i] < lo[i] || origin[i] > hi[i];
				continue;
			}
			float t1 = (lo[i] - origin[i]) / direction[i];
			float t2 = (hi[i] - origin[i]) / direction[i];
			if (t1 > t2)
				std::swap(t1, t2);
			tMin = std::max(tMin, t1);
			tMax = std::min(tMax, t2);
		}
		if (bMissed || tMin > tMax || tMax < 0.0f)
			continue;
		// From inside a box the exit counts as the hit: box 0 to 10, origin 4, direction +x gives
		// tMin -4, tMax 6 and a hit at 6.
		const float fHit = tMin > 0.0f ? tMin : tMax;
		if (fHit > fMaxLength || fHit >= fBest)
			continue;
		fBest = fHit;
		pBest = pCandidate;
	}
	if (pBest)
		hitPoint = origin + direction * fBest;
	return pBest;
}

// Fetches the grid cells in the overlap of the two boxes and offers them to A's callbacks; if none
// handles them, A is pushed out of the box around the solid cells.
void PhysicsSystem::SolveVoxelPreciseCollision(BoxCollider* pA, BoxCollider* pB)
{
	TES_PROFILE_EVENT("Physics");
	const glm::vec3 aMin = pA->GetMin();
	const glm::vec3 aMax = pA->GetMax();
	const glm::vec3 hi = glm::min(aMax, pB->GetMax());
	// Capping lo at hi makes the size 0 on an axis where the boxes do not overlap, which ends the
	// method below.
	const glm::vec3 lo = glm::min(glm::max(aMin, pB->GetMin()), hi);
	const VoxelGrid& grid = m_VoxelGrid;
	const glm::vec3 start = glm::floor((lo - grid.m_vOrigin) * grid.m_fInvVoxelSize);
	// The fetch is bounded by the grid: cells past it are null anyway and must not size the buffer.
	const glm::vec3 size = glm::min(glm::trunc(hi - lo), glm::vec3(grid.m_Size));
	const glm::ivec3 n = glm::max(glm::ivec3(size), glm::ivec3(0));
	const size_t uiCount = static_cast<size_t>(n.x) * n.y * n.z;
	m_CellScratch.assign(uiCount, nullptr);
	if (uiCount == 0 || !grid.GetChunk(m_CellScratch.data(), start, size, false))
		return;

	bool bHandled = false;
	// Both callbacks run and share one flag, so the second is called even if the first has set it.
	// The array is scratch memory that the next call refills, so listeners must not keep it.
	pA->m_OnVoxelCollision.Broadcast(m_CellScratch.data(), static_cast<unsigned>(uiCount), bHandled);
	pA->GetOwner()->OnVoxelCollision(m_CellScratch.data(), static_cast<unsigned>(uiCount), bHandled);
	if (bHandled)
		return;

	// Starting inverted lets the first solid cell set both ends.
	glm::ivec3 solidMin(std::numeric_limits<int>::max());
	glm::ivec3 solidMax(std::numeric_limits<int>::min());
	bool bAny = false;
	for (size_t i = 0; i < uiCount; ++i)
	{
		const Voxel* pVoxel = m_CellScratch[i];
		if (!pVoxel || !pVoxel->m_bActive)
			continue;
		// Cells run x fastest, then y, then z: with n of 4, 3, 2, cell 17 is 1, 1, 1, as 1 + 1 * 4
		// + 1 * 12 is 17.
		const glm::ivec3 index(static_cast<int>(i % n.x), static_cast<int>((i / n.x) % n.y), static_cast<int>(i / (static_cast<size_t>(n.x) * n.y)));
		solidMin = glm::min(solidMin, index);
		solidMax = glm::max(solidMax, index);
		bAny = true;
	}
	if (!bAny)
		return;

	const AABB cellsOfA{glm::floor((aMin - grid.m_vOrigin) * grid.m_fInvVoxelSize), glm::floor((aMax - grid.m_vOrigin) * grid.m_fInvVoxelSize)};
	// The added 1 turns the last cell's index into its far edge: start 10 with one solid cell at
	// index 2 spans 12 to 13.
	const AABB solid{start + glm::vec3(solidMin), start + glm::vec3(solidMax) + glm::vec3(1.0f)};
	glm::vec3 normal;
	float fPenetration = 0.0f;
	if (!AABB::Overlap(cellsOfA, solid, normal, fPenetration))
		return;
	Transform* pTransform = pA->GetOwner()->GetTransform();
	pTransform->SetPosition(glm::floor(pTransform->GetPosition() + normal * fPenetration), false);
}
