/*
 * Steps a world's physics: turns forces into movement, keeps bodies inside the world and on top of
 * voxels, separates overlapping boxes and reports contacts. FixedTick drives it, and its stages
 * share two pieces of state: m_uiParticleCount, which the particle stages advance as they fill the
 * records, and m_Manifolds, which AccumulateManifolds fills, ResolveManifolds acts on and
 * HandleCallbacks compares with the contacts stored on the colliders. Components enter and leave
 * through Register and Unregister, which keep raw pointers in lists and a registered flag on
 * colliders. Pausing and resuming the world stops and restarts the integrity job and reclaims the
 * particle records.
 */
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include "core/Application.h"
#include "core/GameTimer.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/Platform.h"
#include "core/ecs/systems/particles/ParticleSystem.h"
#include "core/ecs/systems/physics/AABB.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/IntegrityJob.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/physics/RenderGridLink.h"
#include "core/platform/rendering/GpuRecords.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/threading/JobManager.h"
#include "optick/Profiler.h"

#include <algorithm>
#include <cmath>

namespace
{
// Applied once per step whatever its length, so horizontal speed decays quickly without a force: 8
// becomes 4, then 2. A force that adds 3 per step settles at 3, since (3 + 3) * 0.5 = 3.
constexpr float kHorizontalVelocityFactor = 0.5f;
// Relative speed along the contact normal must be below this for an impulse; the small margin
// under zero lets nearly resting contacts pass untouched.
constexpr double kApproachThreshold = -0.000797;

// Keeps the order of the remaining items and does nothing when the item is absent, which happens
// for bodies of static entities: Register does not list them, yet Unregister still looks for them.
template <typename T>
void EraseFirst(std::vector<T*>& list, T* pItem)
{
	auto found = std::find(list.begin(), list.end(), pItem);
	if (found != list.end())
		list.erase(found);
}
}

// A particle limit of 0 becomes 1. The pool is built from m_uiMaxParticles, so that member must
// stay declared before m_DebrisPool.
PhysicsSystem::PhysicsSystem(World* pWorld, const glm::vec3& gridSize, uint32_t uiVoxelSize, uint32_t uiMaxParticles,
                             const glm::uvec3& chunkSize)
	: ComponentSystem(pWorld),
	  m_VoxelGrid(gridSize, uiVoxelSize, chunkSize),
	  m_uiMaxParticles(std::max(uiMaxParticles, 1u)),
	  m_DebrisPool(m_uiMaxParticles)
{
	// The vector's y holds the extent along z, which is how KeepInBounds reads it for axis 2. A
	// grid of 512 by 256 cells with voxel size 2 gives (1024, 512).
	m_vWorldSize = glm::vec2(m_VoxelGrid.m_Size.x, m_VoxelGrid.m_Size.z) * static_cast<float>(m_VoxelGrid.m_uiVoxelSize);
	m_pStaticEntity = new Entity(pWorld);
	m_pStaticBody = m_pStaticEntity->AddComponent<PhysicsBody>();
	// An inverse mass of 0 acts as infinite mass: ResolveManifolds uses this body for colliders
	// that have none, and no impulse changes its velocity.
	m_pStaticBody->m_fInverseMass = 0.0f;
	if (m_pWorld)
	{
		// The particle mapper is shared with the running world: it is sized when this world is initialised or
		// resumed, never here (a world may be built on a worker, or while another one runs).
		m_pWorld->m_OnPaused.Subscribe(this, [this](World* pPaused) { OnWorldPaused(pPaused); });
		m_pWorld->m_OnResumed.Subscribe(this, [this](World* pResumed) { OnWorldResumed(pResumed); });
	}
}

PhysicsSystem::~PhysicsSystem()
{
	// The handlers capture this, so they must be gone before the members they use are destroyed.
	if (m_pWorld)
	{
		m_pWorld->m_OnPaused.Unsubscribe(this);
		m_pWorld->m_OnResumed.Unsubscribe(this);
	}
	if (m_pIntegrityJob)
	{
		m_pIntegrityJob->Stop();
		ForgetIntegrityJob();
	}
	delete m_pStaticEntity;
	// Colliders can outlive the system, so their flag must not go on claiming a registration.
	for (BoxCollider* pCollider : m_Colliders)
		pCollider->m_bRegistered = false;
}

void PhysicsSystem::Initialize()
{
	AttachParticleRecords();
	StartIntegrityJob();
}

RenderContext* PhysicsSystem::GetRenderContext() const
{
	return m_pWorld ? m_pWorld->GetRenderContext() : nullptr;
}

void PhysicsSystem::AttachParticleRecords()
{
	RenderContext* pContext = GetRenderContext();
	// Null here makes GetParticleCapacity fall back to m_uiMaxParticles and GetParticleRecords
	// return null, so particles are still counted but not written.
	m_pParticleContext = pContext && pContext->HasParticleRecords() ? pContext : nullptr;
	if (m_pParticleContext)
		m_pParticleContext->ResizeParticleData(m_uiMaxParticles);
}

uint32_t PhysicsSystem::GetParticleCapacity() const
{
	if (!m_pParticleContext)
		return m_uiMaxParticles;
	// Another world may have sized the shared records since this one last did; never write past them.
	return std::min(m_uiMaxParticles, m_pParticleContext->GetParticleRecordCapacity());
}

GPUParticle* PhysicsSystem::GetParticleRecords() const
{
	return m_pParticleContext ? m_pParticleContext->GetParticleRecords() : nullptr;
}

// Replaces the current job, if there is one, with a new one. Without a world, job manager or job
// group, m_pIntegrityJob stays null, which the other methods here check for.
void PhysicsSystem::StartIntegrityJob()
{
	if (m_pIntegrityJob)
	{
		// A stopped job may still wait in a paused group's queue: it ends at once when it runs, unheard.
		m_pIntegrityJob->Stop();
		ForgetIntegrityJob();
	}
	JobManager* pJobManager = m_pWorld ? m_pWorld->GetJobManager() : nullptr;
	JobGroup* pGroup = pJobManager ? pJobManager->FindJobGroup(m_pWorld->m_iJobGroupId) : nullptr;
	if (!pGroup)
		// Never queued, so it would never run nor drain its input: no job at all.
		return;
	IntegrityJob* pJob = new IntegrityJob(&m_VoxelGrid);
	pJob->m_OnFinished.Subscribe(this, [this](IntegrityJob* pFinished) { OnIntegrityJobFinished(pFinished); });
	pJob->m_OnDeleted.Subscribe(this, [this](IntegrityJob* pDeleted) {
		// The comparison keeps the deletion of an older job from clearing the pointer to its
		// successor.
		if (m_pIntegrityJob == pDeleted)
			m_pIntegrityJob = nullptr;
	});
	m_pIntegrityJob = pJob;
	// Must be set before QueueJob, after which a worker may pick the job up.
	pJob->m_eThreadType = JT_PHYSICS;
	pGroup->QueueJob(pJob);
}

// Needs a non-null m_pIntegrityJob. It only drops the subscriptions and the pointer; it neither
// stops nor deletes the job.
void PhysicsSystem::ForgetIntegrityJob()
{
	m_pIntegrityJob->m_OnFinished.Unsubscribe(this);
	m_pIntegrityJob->m_OnDeleted.Unsubscribe(this);
	m_pIntegrityJob = nullptr;
}

// Only asks the job to stop. The pointer stays until the job reports that it finished or was
// deleted, or until StartIntegrityJob replaces it.
void PhysicsSystem::OnWorldPaused(World*)
{
	if (m_pIntegrityJob)
		m_pIntegrityJob->Stop();
}

void PhysicsSystem::OnWorldResumed(World*)
{
	// A world that ran on top of this one may have sized the shared mapper to its own count.
	AttachParticleRecords();
	StartIntegrityJob();
}

void PhysicsSystem::OnIntegrityJobFinished(IntegrityJob* pJob)
{
	if (m_pIntegrityJob == pJob)
		ForgetIntegrityJob();
}

// Must accept the same component types that Register and Unregister dispatch on.
bool PhysicsSystem::CanProcess(Component* pComponent)
{
	return dynamic_cast<PhysicsBody*>(pComponent) || dynamic_cast<BoxCollider*>(pComponent) ||
	       dynamic_cast<ParticleSystem*>(pComponent);
}

void PhysicsSystem::Register(Component* pComponent)
{
	if (PhysicsBody* pBody = dynamic_cast<PhysicsBody*>(pComponent))
	{
		// A static entity's body is not integrated, but ResolveManifolds still meets it, because
		// AccumulateManifolds fetches bodies from the entity and not from this list.
		if (!pBody->GetOwner()->IsStatic())
			m_Bodies.push_back(pBody);
	}
	else if (BoxCollider* pCollider = dynamic_cast<BoxCollider*>(pComponent))
	{
		m_Colliders.push_back(pCollider);
		pCollider->m_bRegistered = true;
	}
	else if (ParticleSystem* pSystem = dynamic_cast<ParticleSystem*>(pComponent))
	{
		m_ParticleSystems.push_back(pSystem);
	}
}

void PhysicsSystem::Unregister(Component* pComponent)
{
	if (PhysicsBody* pBody = dynamic_cast<PhysicsBody*>(pComponent))
	{
		EraseFirst(m_Bodies, pBody);
	}
	else if (BoxCollider* pCollider = dynamic_cast<BoxCollider*>(pComponent))
	{
		EraseFirst(m_Colliders, pCollider);
		// HandleCallbacks tests this flag to skip a collider that its copied list or m_Manifolds
		// still names.
		pCollider->m_bRegistered = false;
		pCollider->m_Contacts.clear();
		// Partners must not report an exit naming a collider that is about to be deleted.
		for (BoxCollider* pOther : m_Colliders)
		{
			auto& contacts = pOther->m_Contacts;
			contacts.erase(std::remove_if(contacts.begin(), contacts.end(),
							   [pCollider](const Collider::Contact& contact) {
								   return contact.m_Manifold.m_pColliderB == pCollider;
							   }),
				contacts.end());
		}
	}
	else if (ParticleSystem* pSystem = dynamic_cast<ParticleSystem*>(pComponent))
	{
		EraseFirst(m_ParticleSystems, pSystem);
	}
}

// Asked anew in every stage that uses it, so enabling or disabling an entity takes effect without
// registering again.
bool PhysicsSystem::TakesPart(const Component* pComponent)
{
	const Entity* pOwner = pComponent->GetOwner();
	return pComponent->IsEnabled() && pOwner->IsEnabled(true);
}

void PhysicsSystem::FixedTick(const GameTimer& timer)
{
	TES_PROFILE_EVENT("Physics");
	const float fDeltaTime = static_cast<float>(timer.GetElapsedSeconds());
	// Cleared here because AccumulateManifolds only appends.
	m_Manifolds.clear();
	SyncIntegrityJob();
	// Must precede both particle stages: the count is also the index of the next free record.
	m_uiParticleCount = 0;
	TickParticleSystems(timer);
	SimulateParticles(fDeltaTime);
	if (RenderContext* pContext = m_pParticleContext ? GetRenderContext() : nullptr)
	{
		// Sent even when it is 0, so that the records of an earlier step no longer count as valid.
		pContext->SetParticleCount(m_uiParticleCount);
		if (m_uiParticleCount > 0)
			pContext->MarkVoxelDataDirty();
	}
	if (m_uiParticleCount > 0 && m_pRenderGrid)
		m_pRenderGrid->MarkDirty();
	SolveContinuousCollisions(fDeltaTime);
	TickBodies(timer);
	AccumulateManifolds();
	ResolveManifolds();
	HandleCallbacks();
	for (BoxCollider* pCollider : m_Colliders)
		pCollider->m_vVoxelPosition = glm::round(pCollider->GetOwner()->GetTransform()->GetPosition());
}

void PhysicsSystem::TickParticleSystems(const GameTimer& timer)
{
	TES_PROFILE_EVENT("Physics");
	const float fDeltaTime = static_cast<float>(timer.GetElapsedSeconds());
	const uint32_t uiCapacity = GetParticleCapacity();
	GPUParticle* pRecords = GetParticleRecords();
	for (size_t s = 0; s < m_ParticleSystems.size(); ++s)
	{
		ParticleSystem* pSystem = m_ParticleSystems[s];
		if (!TakesPart(pSystem))
			continue;
		pSystem->Simulate(fDeltaTime);
		ParticleData& data = pSystem->m_Data;
		const uint32_t uiAlive = data.m_uiAliveCount;
		glm::vec3* pPositions = data.m_pPositions;
		const glm::vec3* pVelocities = data.m_pVelocities;
		// Particles past the buffer's end are still simulated, just not drawn this step.
		const uint32_t uiWritten = std::min(uiAlive, uiCapacity - m_uiParticleCount);
		// Starts behind the records already written this step; null when there is no mapper, while
		// the count below still advances.
		GPUParticle* pOut = pRecords ? pRecords + m_uiParticleCount : nullptr;
		const uint32_t* pColors = data.m_pColors;
		for (uint32_t i = 0; i < uiAlive; ++i)
		{
			pPositions[i] += pVelocities[i] * fDeltaTime;
			if (pOut && i < uiWritten)
				pOut[i] = GPUParticle{pPositions[i], pColors[i]};
		}
		// Never exceeds the capacity, so the subtraction above cannot wrap. With room for 1000,
		// systems of 700 and 500 live particles write 700 and 300 records; the last 200 move
		// without a record.
		m_uiParticleCount += uiWritten;
	}
}

// Velocity is updated before position, so a force moves the body in the same step. With a step of
// 0.02, inverse mass 0.5 and a force of 100 along x, a resting body gains 1, is damped to 0.5 and
// moves 0.01.
void PhysicsSystem::TickBodies(const GameTimer& timer)
{
	TES_PROFILE_EVENT("Physics");
	const float fDeltaTime = static_cast<float>(timer.GetElapsedSeconds());
	for (size_t i = 0; i < m_Bodies.size(); ++i)
	{
		PhysicsBody* pBody = m_Bodies[i];
		if (!TakesPart(pBody))
			continue;
		Entity* pEntity = pBody->GetOwner();
		Transform* pTransform = pEntity->GetTransform();
		if (!pEntity->IsStatic())
		{
			glm::vec3 deltaVelocity = pBody->m_vForce * pBody->m_fInverseMass * fDeltaTime;
			if (pBody->m_bGravityEnabled && !pBody->m_bGrounded)
				deltaVelocity += g_vGravity * fDeltaTime;
			pBody->m_Velocity += deltaVelocity;
			pBody->m_Velocity.x *= kHorizontalVelocityFactor;
			pBody->m_Velocity.z *= kHorizontalVelocityFactor;
			if (glm::dot(pBody->m_Velocity, pBody->m_Velocity) > 0.0f)
				pTransform->Translate(pBody->m_Velocity * fDeltaTime);
			// A moved body must prove its footing again, in KeepInBounds or StepUp below; until
			// then it does not count as grounded.
			if (pTransform->m_bChanged)
				pBody->m_bGrounded = false;
			// A force lasts one step and must be applied again to continue. A disabled body skips
			// this line and keeps its force until it is enabled.
			pBody->m_vForce = glm::vec3(0.0f);
		}
		// Both passes rely on the body's collider; a body without one skips them.
		if (!pBody->m_pCollider)
			continue;
		glm::vec3 position = pTransform->GetPosition();
		if (KeepInBounds(position, pBody->m_pCollider))
			pTransform->SetPosition(position, false);
		// With a step height of 0 the grounded flag is dropped even if the floor clamp has just
		// set it, so gravity keeps acting on such a body.
		if (pBody->m_uiStepHeight > 0)
			StepUp(pBody);
		else
			pBody->m_bGrounded = false;
	}
}

// Keeps the box one unit inside the world on all three axes and returns whether it had to correct
// the position. Only the caller's vector changes, so the caller must write it back; the body's
// velocity and grounded flag are changed directly.
bool PhysicsSystem::KeepInBounds(glm::vec3& position, BoxCollider* pCollider)
{
	const glm::vec3 half = pCollider->m_vHalfSize;
	const float fHeight = static_cast<float>(m_VoxelGrid.m_Size.y);
	PhysicsBody* pBody = pCollider->GetOwner()->GetComponent<PhysicsBody>();
	bool bClamped = false;
	auto clampAxis = [&](int iAxis, float fLimit) {
		bool bAxisClamped = true;
		// With half size 0.5, a position of 0.8 becomes 1.5; at a limit of 100, 99 becomes 98.5.
		// The lower side is tested first, so it wins for a box too large for the world.
		// WorldToVoxel counts cell 0 as outside, so the margin also matters to StepUp.
		if (position[iAxis] - half[iAxis] < 1.0f)
		{
			position[iAxis] = half[iAxis] + 1.0f;
			if (iAxis == 1 && pBody)
				pBody->m_bGrounded = true;
		}
		else if (position[iAxis] + half[iAxis] > fLimit - 1.0f)
			position[iAxis] = fLimit - half[iAxis] - 1.0f;
		else
			bAxisClamped = false;
		// Stops the motion into the border, which would otherwise build up from step to step; the
		// other axes keep their speed.
		if (bAxisClamped)
		{
			bClamped = true;
			if (pBody)
				pBody->m_Velocity[iAxis] = 0.0f;
		}
	};
	clampAxis(0, m_vWorldSize.x);
	clampAxis(1, fHeight);
	clampAxis(2, m_vWorldSize.y);
	return bClamped;
}

// Lifts a body whose lowest layer meets solid cells no higher than its step height; failing that,
// checks that a grounded body still has something under it.
void PhysicsSystem::StepUp(PhysicsBody* pBody)
{
	BoxCollider* pCollider = pBody->m_pCollider;
	const glm::vec3 cell = m_VoxelGrid.WorldToVoxel(pCollider->GetMin());
	if (cell.y >= static_cast<float>(m_VoxelGrid.m_Size.y))
		return;
	if (cell.y < 0.0f)
	{
		// Outside the grid (the inside test gives -1 on every axis): no layer to climb or stand on.
		pBody->m_bGrounded = false;
		return;
	}
	const glm::ivec3 start(cell);
	// Capped to the grid before the cast, so an oversized collider neither overflows the int nor
	// lengthens the loops beyond the grid.
	const int iSizeX = static_cast<int>(std::min(pCollider->m_vSize.x, static_cast<float>(m_VoxelGrid.m_Size.x)));
	const int iSizeZ = static_cast<int>(std::min(pCollider->m_vSize.z, static_cast<float>(m_VoxelGrid.m_Size.z)));
	const uint32_t uiStep = pBody->m_uiStepHeight;
	Transform* pTransform = pBody->GetOwner()->GetTransform();

	for (int dx = 0; dx < iSizeX; ++dx)
	{
		for (int dz = 0; dz < iSizeZ; ++dz)
		{
			const uint32_t x = static_cast<uint32_t>(start.x + dx);
			const uint32_t y = static_cast<uint32_t>(start.y);
			const uint32_t z = static_cast<uint32_t>(start.z + dz);
			const Voxel* pCell = m_VoxelGrid.GetVoxel(x, y, z);
			if (!pCell || !pCell->m_bActive)
				continue;
			const Voxel* pAbove = m_VoxelGrid.GetVoxel(x, y + uiStep, z);
			// Too high to climb here. This leaves only the current x row; a later row may still
			// offer a step.
			if (!pAbove || pAbove->m_bActive)
				break;
			// Counts the solid cells stacked from the body's layer up. With step height 2 and
			// layer 5, solid cells 5 and 6 under an empty 7 give a lift of 2; if 6 is empty too,
			// the lift is 1.
			uint32_t k = 0;
			while (k < uiStep)
			{
				const Voxel* pUp = m_VoxelGrid.GetVoxel(x, y + k, z);
				if (!pUp || !pUp->m_bActive)
					break;
				++k;
			}
			pTransform->Translate(glm::vec3(0.0f, static_cast<float>(k), 0.0f));
			pBody->m_Velocity.y = 0.0f;
			pBody->m_bGrounded = true;
			return;
		}
	}

	if (!pBody->m_bGrounded)
		return;
	// Guards the unsigned y - 1 below, which would wrap at layer 0. One solid cell under the
	// footprint is enough to stay grounded; with none, gravity returns in the next step.
	if (start.y >= 1)
	{
		for (int dx = 0; dx < iSizeX; ++dx)
		{
			for (int dz = 0; dz < iSizeZ; ++dz)
			{
				const Voxel* pBelow = m_VoxelGrid.GetVoxel(static_cast<uint32_t>(start.x + dx), static_cast<uint32_t>(start.y - 1),
				                                           static_cast<uint32_t>(start.z + dz));
				if (pBelow && pBelow->m_bActive)
					return;
			}
		}
	}
	pBody->m_bGrounded = false;
}

// Tests ordered pairs, so two overlapping colliders on non-static entities yield two manifolds,
// one from each side, and both entities hear of the contact. A static entity appears only as B.
void PhysicsSystem::AccumulateManifolds()
{
	TES_PROFILE_EVENT("Physics");
	for (BoxCollider* pA : m_Colliders)
	{
		if (!TakesPart(pA) || pA->GetOwner()->IsStatic())
			continue;
		const AABB boxA{pA->GetMin(), pA->GetMax()};
		for (BoxCollider* pB : m_Colliders)
		{
			if (pB == pA || !TakesPart(pB))
				continue;
			const AABB boxB{pB->GetMin(), pB->GetMax()};
			Manifold manifold;
			if (!AABB::Overlap(boxA, boxB, manifold.m_vNormal, manifold.m_fPenetration))
				continue;
			manifold.m_pBodyA = pA->GetOwner()->GetComponent<PhysicsBody>();
			manifold.m_pBodyB = pB->GetOwner()->GetComponent<PhysicsBody>();
			manifold.m_pColliderA = pA;
			manifold.m_pColliderB = pB;
			// A trigger's contact gets no impulse but still stays in the list for HandleCallbacks.
			manifold.m_bResolve = !pA->m_bTrigger && !pB->m_bTrigger;
			m_Manifolds.push_back(manifold);
		}
	}
}

void PhysicsSystem::ResolveManifolds()
{
	TES_PROFILE_EVENT("Physics");
	for (size_t i = 0; i < m_Manifolds.size(); ++i)
	{
		Manifold& manifold = m_Manifolds[i];
		BoxCollider* pA = static_cast<BoxCollider*>(manifold.m_pColliderA);
		BoxCollider* pB = static_cast<BoxCollider*>(manifold.m_pColliderB);
		if (!pA->m_bIgnoreVoxels && !pA->m_bContinuousVoxelCollision && !manifold.m_pBodyB && pB->GetOwner()->IsStatic() &&
		    pB->m_bVoxelPreciseCollision)
		{
			SolveVoxelPreciseCollision(pA, pB);
			continue;
		}
		if (!manifold.m_bResolve || !manifold.m_pBodyA)
			continue;
		PhysicsBody* pBodyA = manifold.m_pBodyA;
		PhysicsBody* pBodyB = manifold.m_pBodyB ? manifold.m_pBodyB : m_pStaticBody;
		const float t = glm::dot(pBodyA->m_Velocity - pBodyB->m_Velocity, manifold.m_vNormal);
		const float fInverseMassSum = pBodyA->m_fInverseMass + pBodyB->m_fInverseMass;
		// The normal points the way A is pushed out, so a negative t means the two are closing in.
		// The second test avoids dividing by zero when neither body can be moved.
		if (static_cast<double>(t) >= kApproachThreshold || fInverseMassSum == 0.0f)
			continue;
		// Cancels the approach without a bounce. With inverse masses of 1, A at -4 along the
		// normal and B at rest, t is -4 and j is -2, leaving both at -2; against the static body A
		// ends at 0.
		const glm::vec3 j = manifold.m_vNormal * t / fInverseMassSum;
		pBodyA->m_Velocity -= j * pBodyA->m_fInverseMass;
		pBodyB->m_Velocity += j * pBodyB->m_fInverseMass;
		Transform* pTransform = pA->GetOwner()->GetTransform();
		// Only A is moved, by the full penetration; B's position stays.
		glm::vec3 position = pTransform->GetPosition() + manifold.m_vNormal * manifold.m_fPenetration;
		if (pBodyA->m_pCollider)
			KeepInBounds(position, pA);
		pTransform->SetPosition(position, false);
		pA->m_vVoxelPosition = m_VoxelGrid.WorldToVoxel(position);
	}
}

// Derives enter, stay and exit by comparing this step's manifolds with the stored contacts: clear
// the marks, mark or add the pairs found, then report those left unmarked as ended.
void PhysicsSystem::HandleCallbacks()
{
	TES_PROFILE_EVENT("Physics");
	// Callbacks may destroy entities, which unregisters their colliders: walk a copy and skip what left.
	const std::vector<BoxCollider*> colliders = m_Colliders;
	for (BoxCollider* pCollider : colliders)
	{
		for (Collider::Contact& contact : pCollider->m_Contacts)
			contact.m_bTouched = false;
	}
	for (size_t i = 0; i < m_Manifolds.size(); ++i)
	{
		// A copy, so the callbacks' argument stays valid if m_Manifolds changes under them.
		const Manifold manifold = m_Manifolds[i];
		Collider* pA = manifold.m_pColliderA;
		Collider* pB = manifold.m_pColliderB;
		if (!pA->m_bRegistered || !pB->m_bRegistered)
			continue;
		auto found = std::find_if(pA->m_Contacts.begin(), pA->m_Contacts.end(),
		                          [pB](const Collider::Contact& contact) { return contact.m_Manifold.m_pColliderB == pB; });
		if (found != pA->m_Contacts.end())
		{
			// Set before the callbacks, which may change m_Contacts and invalidate the iterator.
			found->m_bTouched = true;
			pA->GetOwner()->OnCollisionStay(pB, manifold);
			pA->m_OnCollisionStay.Broadcast(pB, manifold);
		}
		else
		{
			// Stored as touched, so the exit pass keeps it and a second manifold for the same pair
			// counts as stay. Later stays do not refresh it: an exit reports the manifold from the
			// enter.
			pA->m_Contacts.push_back(Collider::Contact{true, manifold});
			pA->GetOwner()->OnCollisionEnter(pB, manifold);
			pA->m_OnCollisionEnter.Broadcast(pB, manifold);
		}
	}
	for (BoxCollider* pCollider : colliders)
	{
		if (!pCollider->m_bRegistered)
			continue;
		// Take the ended contacts out first: an exit callback may start or end other contacts.
		std::vector<Collider::Contact> ended;
		// Compacts in place and keeps the order: of touched, ended, touched, the first and third
		// stay and the second moves to the ended list. A disabled collider also ends its contacts
		// here, since AccumulateManifolds skips it.
		auto& contacts = pCollider->m_Contacts;
		auto kept = contacts.begin();
		for (auto it = contacts.begin(); it != contacts.end(); ++it)
		{
			if (it->m_bTouched)
				*kept++ = std::move(*it);
			else
				ended.push_back(*it);
		}
		contacts.erase(kept, contacts.end());
		for (const Collider::Contact& contact : ended)
		{
			// An earlier callback may have unregistered the partner, and Unregister purges
			// m_Contacts but cannot reach this local list.
			if (!contact.m_Manifold.m_pColliderB->m_bRegistered)
				continue;
			pCollider->GetOwner()->OnCollisionExit(contact.m_Manifold.m_pColliderB, contact.m_Manifold);
			pCollider->m_OnCollisionExit.Broadcast(contact.m_Manifold.m_pColliderB, contact.m_Manifold);
		}
	}
}
