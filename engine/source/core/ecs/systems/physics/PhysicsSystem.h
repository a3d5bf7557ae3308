#pragma once
// PhysicsSystem: the world's physics. Owns the voxel grid and the debris pool, keeps the world's bodies, box
// colliders and particle systems, and runs one physics step per fixed tick.
//
// Contract:
// - The fixed step, in order: clear the manifolds; apply the integrity job's islands; tick particle systems and
//   simulate debris; sweep fast colliders; integrate bodies; find box-box contacts; resolve them (box against
//   box, or against the cells of a static voxel-precise collider); report enter, stay and exit; refresh each
//   collider's cell.
// - Callbacks run synchronously on the main thread inside the step. Collider A of a contact is never on a static
//   entity; only A's entity and A's listeners hear of it. A collider that leaves the system takes its contacts
//   with it and is dropped from the contacts of others without an exit.
// - One integrity job runs per running world (started by Initialize and on resume, stopped on pause). The world
//   removes its job group (which waits for the job) before it deletes its systems.
// - Main thread only; the only exchange with another thread is the integrity job's queues.
#include "core/ecs/systems/ComponentSystem.h"
#include "core/ecs/systems/physics/DebrisParticle.h"
#include "core/ecs/systems/physics/Manifold.h"
#include "core/ecs/systems/physics/VoxelGrid.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

class BoxCollider;
class Collider;
class Entity;
class IntegrityJob;
class ParticleSystem;
class PhysicsBody;
class RenderGridLink;
class RenderSystem;

class PhysicsSystem : public ComponentSystem
{
public:
	PhysicsSystem(World* pWorld, const glm::vec3& gridSize, uint32_t uiVoxelSize, uint32_t uiMaxParticles, const glm::uvec3& chunkSize);
	~PhysicsSystem() override;

	void Initialize() override;
	bool CanProcess(Component* pComponent) override;
	void Register(Component* pComponent) override;
	void Unregister(Component* pComponent) override;
	void FixedTick(const GameTimer& timer) override;

	// Removes the solid cells within the radius of a world position, throws debris and queues the cells above
	// the hole for the integrity check.
	void CreateExplosion(const glm::vec3& position, float fRadius, float fMinForce, float fMaxForce);

	void OnWorldPaused(World* pWorld);
	void OnWorldResumed(World* pWorld);
	void OnIntegrityJobFinished(IntegrityJob* pJob);

	// The render system hands over its render grid here (null detaches it).
	void SetRenderGrid(RenderGridLink* pRenderGrid) { m_pRenderGrid = pRenderGrid; }
	// The chunk system's world size in world units along x and z; the grid's extent until it is set.
	void SetWorldSize(const glm::vec2& worldSize) { m_vWorldSize = worldSize; }
	glm::vec2 GetWorldSize() const { return m_vWorldSize; }
	IntegrityJob* GetIntegrityJob() const { return m_pIntegrityJob; }
	const std::vector<Manifold>& GetManifolds() const { return m_Manifolds; }

	// Steps of the fixed step, public for the world's own callers and for tests.
	void SyncIntegrityJob();
	void TickParticleSystems(const GameTimer& timer);
	void SimulateParticles(float fDeltaTime);
	void SolveContinuousCollisions(float fDeltaTime);
	void TickBodies(const GameTimer& timer);
	void AccumulateManifolds();
	void ResolveManifolds();
	void HandleCallbacks();
	bool KeepInBounds(glm::vec3& position, BoxCollider* pCollider);
	void StepUp(PhysicsBody* pBody);
	bool SweepCollider(BoxCollider* pCollider, Manifold& manifold, float fDeltaTime);
	// Nearest hit of the ray against the candidates' boxes within fMaxLength; skips the ignored colliders and
	// colliders whose layer mask is 0. Null when nothing is hit.
	BoxCollider* RayCastColliders(const std::vector<BoxCollider*>& candidates, const std::vector<Collider*>& ignored,
	                              const glm::vec3& origin, const glm::vec3& direction, float fMaxLength, glm::vec3& hitPoint);
	void SolveVoxelPreciseCollision(BoxCollider* pA, BoxCollider* pB);

	uint32_t m_uiParticleCount = 0;
	VoxelGrid m_VoxelGrid;
	RenderSystem* m_pRenderSystem = nullptr;
	RenderGridLink* m_pRenderGrid = nullptr;
	IntegrityJob* m_pIntegrityJob = nullptr;
	Entity* m_pStaticEntity = nullptr;
	PhysicsBody* m_pStaticBody = nullptr;
	uint32_t m_uiMaxParticles = 0;
	// The render context's particle buffer joins with the particle systems.
	void* m_pParticleMapper = nullptr;
	DebrisParticlePool m_DebrisPool;
	std::vector<ParticleSystem*> m_ParticleSystems;
	std::vector<PhysicsBody*> m_Bodies;
	std::vector<BoxCollider*> m_Colliders;
	std::vector<Manifold> m_Manifolds;

private:
	void StartIntegrityJob();
	void ForgetIntegrityJob();
	// True when the component's entity, its ancestors and the component itself are enabled.
	static bool TakesPart(const Component* pComponent);
	// Colour of a cell as the render grid shows it (the cell's own colour without a render grid).
	uint32_t ReadRenderCell(uint32_t x, uint32_t y, uint32_t z, const Voxel& voxel) const;
	void WriteRenderCell(uint32_t x, uint32_t y, uint32_t z, uint32_t uiValue);

	glm::vec2 m_vWorldSize{0.0f};
	std::vector<Voxel*> m_CellScratch;
	std::vector<BoxCollider*> m_CandidateScratch;
};
