/*
 * Builds a small world that tests drive frame by frame. The constructor hooks the voxel cells into
 * physics, loads the world, lays the ground and only then adds the navigation grid. A test next
 * adds a group, hands it to its goals and agents, and calls Frame or Frames so that the world
 * moves them. The raw pointers handed out are for looking and poking, and the destructor unloads
 * the world before the cells go.
 */
#pragma once
// A world with a physics voxel grid of one navigation chunk (192 x 48 x 192, solid ground layer), its
// "PathfindingGrid" (jobs run inline unless a test asks for workers) and helpers for groups, goals and agents.
#include "ecs/EcsTestSupport.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include <memory>
#include <vector>

namespace tes::test
{
class NavTestWorld
{
public:
	static constexpr uint32_t kSize = 192;
	static constexpr uint32_t kHeight = 48;

	explicit NavTestWorld(bool bInlineJobs = true) : m_Cells(static_cast<size_t>(kSize) * kHeight * kSize)
	{
		m_pWorld = std::make_unique<World>(&m_App);
		m_pPhysics = new PhysicsSystem(m_pWorld.get(), glm::vec3(kSize, kHeight, kSize), 1, 100, glm::uvec3(kSize, kHeight, kSize));
		// The grid works on m_Cells directly, so the vector must keep its size and outlive the
		// world.
		m_pPhysics->m_VoxelGrid.SetChunkSlot(0, &m_Cells);
		m_pWorld->m_pPhysicsSystem = m_pPhysics;
		m_pWorld->PreLoad();
		m_pWorld->Initialize();
		Fill(glm::uvec3(0, 0, 0), glm::uvec3(kSize, 1, kSize));

		m_pGrid = new pathfinding::ChunkGrid(m_pWorld.get());
		// Set before the grid joins the world, so that its first job already follows the chosen
		// mode.
		m_pGrid->m_bRunJobsInline = bInlineJobs;
		// Half of 192 is 96, which centres the grid over the chunk in x and z.
		m_pGrid->GetTransform()->SetPosition(glm::vec3(96.0f, 0.0f, 96.0f), false);
		m_pWorld->AddEntity(m_pGrid);
	}

	~NavTestWorld()
	{
		m_pWorld->Unload();
		m_pWorld.reset();
	}

	// Marks the cells from lo up to but not including hi as solid. It never clears a cell, and the
	// box must lie inside the grid because GetVoxel's result is used unchecked.
	void Fill(glm::uvec3 lo, glm::uvec3 hi)
	{
		for (uint32_t z = lo.z; z < hi.z; ++z)
			for (uint32_t y = lo.y; y < hi.y; ++y)
				for (uint32_t x = lo.x; x < hi.x; ++x)
					m_pPhysics->m_VoxelGrid.GetVoxel(x, y, z)->m_bActive = 1;
	}

	pathfinding::ContinuumCrowdsGroup* AddGroup()
	{
		auto* pGroup = new pathfinding::ContinuumCrowdsGroup(m_pWorld.get());
		m_pWorld->AddEntity(pGroup);
		return pGroup;
	}

	Entity* AddGoal(pathfinding::ContinuumCrowdsGroup* pGroup, glm::vec3 position)
	{
		Entity* pEntity = new Entity(m_pWorld.get());
		pEntity->GetTransform()->SetPosition(position, false);
		pEntity->AddComponent<pathfinding::PathfinderGoal>()->m_pPathfinderGroup = pGroup;
		m_pWorld->AddEntity(pEntity);
		return pEntity;
	}

	// An agent 8 x 16 x 8 standing on the ground layer.
	pathfinding::Pathfinder* AddAgent(pathfinding::ContinuumCrowdsGroup* pGroup, glm::vec2 xz)
	{
		Entity* pEntity = new Entity(m_pWorld.get());
		// The ground's top is at y = 1 and half the agent's height is 8, so its centre belongs at
		// 9.
		pEntity->GetTransform()->SetPosition(glm::vec3(xz.x, 9.0f, xz.y), false);
		pEntity->AddComponent<BoxCollider>()->SetSize(glm::vec3(8.0f, 16.0f, 8.0f));
		pEntity->AddComponent<PhysicsBody>();
		auto* pAgent = pEntity->AddComponent<pathfinding::Pathfinder>();
		pAgent->m_pPathfinderGroup = pGroup;
		m_pWorld->AddEntity(pEntity);
		return pAgent;
	}

	static glm::vec3 PositionOf(const pathfinding::Pathfinder* pAgent) { return pAgent->GetOwner()->GetTransform()->GetPosition(); }

	void Frame() { RunWorldFrame(*m_pWorld, 1.0f / 60.0f, m_Timer); }
	void Frames(int iCount)
	{
		for (int i = 0; i < iCount; ++i)
			Frame();
	}

	TestApplication m_App;
	std::vector<Voxel> m_Cells;
	std::unique_ptr<World> m_pWorld;
	PhysicsSystem* m_pPhysics = nullptr;
	pathfinding::ChunkGrid* m_pGrid = nullptr;
	FakeGameTimer m_Timer;
};
} // namespace tes::test
