/*
 * Runs a real world against voxel cells that the test owns, so a test can fill, count and inspect
 * cells directly while the engine steps over them. The chunk is as large as the world, which
 * leaves a single slot, and that slot points at the fixture's own vector. Boxes placed through the
 * helper write their collision callbacks into one shared log, in call order, as frames are run.
 */
#pragma once
// A small world with its own physics system over one chunk of test-owned cells, and helpers to place boxes.
#include "ecs/EcsTestSupport.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace tes::test
{
// Records every collision callback it receives, as "<name>.<event>:<other name>".
class RecordingEntity : public Entity
{
	RTTR_ENABLE(Entity)
public:
	RecordingEntity(World* pWorld, std::vector<std::string>* pLog) : Entity(pWorld), m_pLog(pLog) {}
	void OnCollisionEnter(Collider* pOther, const Manifold&) override { Record("Enter", pOther); }
	void OnCollisionStay(Collider* pOther, const Manifold&) override { Record("Stay", pOther); }
	void OnCollisionExit(Collider* pOther, const Manifold&) override { Record("Exit", pOther); }
	void OnVoxelCollision(Voxel**, unsigned uiCount, bool& bHandled) override
	{
		m_uiVoxelCells += uiCount;
		++m_iVoxelCalls;
		// The flag is only ever switched on here, so a true set earlier by someone else survives.
		bHandled = bHandled || m_bHandleVoxels;
	}

	void Record(const char* szWhat, Collider* pOther)
	{
		if (m_pLog)
			m_pLog->push_back(m_sName + "." + szWhat + ":" + pOther->GetOwner()->GetName());
	}

	std::vector<std::string>* m_pLog;
	unsigned m_uiVoxelCells = 0;
	int m_iVoxelCalls = 0;
	bool m_bHandleVoxels = false;
};

class PhysicsTestWorld
{
public:
	explicit PhysicsTestWorld(glm::uvec3 size = glm::uvec3(16), uint32_t uiMaxParticles = 1000)
		: m_Size(size), m_Cells(static_cast<size_t>(size.x) * size.y * size.z)
	{
		m_pWorld = std::make_unique<World>(&m_App);
		m_pPhysics = new PhysicsSystem(m_pWorld.get(), glm::vec3(size), 1, uiMaxParticles, size);
		m_pPhysics->m_VoxelGrid.SetChunkSlot(0, &m_Cells);
		// Installed before PreLoad and Initialize, so start-up already finds this system and its
		// filled slot.
		m_pWorld->m_pPhysicsSystem = m_pPhysics;
		m_pWorld->PreLoad();
		m_pWorld->Initialize();
	}

	~PhysicsTestWorld()
	{
		m_pWorld->Unload();
		// Destroyed by hand because m_Log is declared after m_pWorld and would otherwise be gone
		// before the world that holds entities pointing at it.
		m_pWorld.reset();
	}

	// The coordinates must lie inside m_Size: outside it GetVoxel gives null, which is
	// dereferenced here.
	Voxel& Cell(uint32_t x, uint32_t y, uint32_t z) { return *m_pPhysics->m_VoxelGrid.GetVoxel(x, y, z); }
	// The upper corner is exclusive: lo (0,0,0) and hi (2,1,2) fill four cells.
	void Fill(glm::uvec3 lo, glm::uvec3 hi, uint32_t uiColor = 0xff00ff00)
	{
		for (uint32_t z = lo.z; z < hi.z; ++z)
			for (uint32_t y = lo.y; y < hi.y; ++y)
				for (uint32_t x = lo.x; x < hi.x; ++x)
				{
					Cell(x, y, z).m_bActive = 1;
					Cell(x, y, z).m_uiColor = uiColor;
				}
	}
	size_t SolidCount() const
	{
		size_t n = 0;
		for (const Voxel& v : m_Cells)
			n += v.m_bActive;
		return n;
	}

	// An entity with a box collider (and a body unless bStatic) at a world position; active after the next frame.
	RecordingEntity* AddBox(const std::string& sName, glm::vec3 position, glm::vec3 size, bool bBody, bool bStatic = false)
	{
		RecordingEntity* pEntity = new RecordingEntity(m_pWorld.get(), &m_Log);
		pEntity->SetName(sName);
		pEntity->SetStatic(bStatic);
		pEntity->GetTransform()->SetPosition(position, false);
		pEntity->AddComponent<BoxCollider>()->SetSize(size);
		// Only bBody decides this; bStatic has no influence on it.
		if (bBody)
			pEntity->AddComponent<PhysicsBody>();
		m_pWorld->AddEntity(pEntity);
		return pEntity;
	}

	void Frame() { RunWorldFrame(*m_pWorld, 1.0f / 60.0f, m_Timer); }
	void Frames(int iCount)
	{
		for (int i = 0; i < iCount; ++i)
			Frame();
	}

	TestApplication m_App;
	glm::uvec3 m_Size;
	std::vector<Voxel> m_Cells;
	std::unique_ptr<World> m_pWorld;
	PhysicsSystem* m_pPhysics = nullptr;
	FakeGameTimer m_Timer;
	std::vector<std::string> m_Log;
};

inline BoxCollider* ColliderOf(Entity* pEntity) { return pEntity->GetComponent<BoxCollider>(); }
inline PhysicsBody* BodyOf(Entity* pEntity) { return pEntity->GetComponent<PhysicsBody>(); }
}
