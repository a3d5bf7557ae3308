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
// - Particle records: each step rewrites the render context's "Particle Mapper" from index 0, particle systems
//   first (registration order), then debris; m_uiParticleCount says how many are valid and is handed to the
//   render context. The mapper is shared by every world: a world sizes it to its own m_uiMaxParticles only on
//   the main thread, when it is initialised (put on the stack) and when it resumes, never while it is built
//   (possibly on a worker) or while another world runs; every step writes no more records than the mapper
//   holds. Without a mapper the step counts records up to m_uiMaxParticles and writes none.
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
class RenderContext;
class RenderGridLink;
class RenderSystem;
struct GPUParticle;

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
	// Records one step may write: m_uiMaxParticles, cut to what the render context's records hold when it has them.
	uint32_t GetParticleCapacity() const;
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
	// The render context whose particle records this world writes, taken when the world is initialised; null
	// without a context that draws particles.
	RenderContext* m_pParticleContext = nullptr;
	DebrisParticlePool m_DebrisPool;
	std::vector<ParticleSystem*> m_ParticleSystems;
	std::vector<PhysicsBody*> m_Bodies;
	std::vector<BoxCollider*> m_Colliders;
	std::vector<Manifold> m_Manifolds;

private:
	void StartIntegrityJob();
	RenderContext* GetRenderContext() const;
	// Takes the render context's particle records and sizes them for this world (main thread, between frames).
	void AttachParticleRecords();
	// Where this step's records go: the render context's memory, or null when there is none.
	GPUParticle* GetParticleRecords() const;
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
