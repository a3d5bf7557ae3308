#pragma once
// A world whose physics system owns a small voxel grid over one test-owned cell array, a navigation grid
// entity in it, and helpers to shape the terrain and check the node graph.
#include "ecs/EcsTestSupport.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tes::test
{
class NavTestWorld
{
public:
	// The voxel grid starts at the world origin; its cells are all empty until filled.
	explicit NavTestWorld(glm::uvec3 size, bool bInline = true, bool bStartJobs = false, uint32_t uiWorkers = 3)
		: m_App(uiWorkers), m_Size(size), m_Cells(static_cast<size_t>(size.x) * size.y * size.z)
	{
		if (bStartJobs)
			m_App.GetJobManager().Start();
		m_pWorld = std::make_unique<World>(&m_App);
		m_pPhysics = new PhysicsSystem(m_pWorld.get(), glm::vec3(size), 1, 16, size);
		m_pPhysics->m_VoxelGrid.SetChunkSlot(0, &m_Cells);
		m_pWorld->m_pPhysicsSystem = m_pPhysics;
		m_pWorld->PreLoad();
		m_pWorld->Initialize();
		m_pGrid = new pathfinding::ChunkGrid(m_pWorld.get());
		m_pGrid->m_bRunJobsInline = bInline;
	}

	~NavTestWorld()
	{
		// A grid the test never added to the world is still the fixture's.
		if (!m_bGridAdded)
			delete m_pGrid;
		m_pWorld->Unload();
		m_pWorld.reset();
		m_App.GetJobManager().Stop();
	}

	VoxelGrid& Voxels() { return m_pPhysics->m_VoxelGrid; }

	void Fill(glm::uvec3 lo, glm::uvec3 hi, bool bSolid = true)
	{
		for (uint32_t z = lo.z; z < hi.z && z < m_Size.z; ++z)
			for (uint32_t y = lo.y; y < hi.y && y < m_Size.y; ++y)
				for (uint32_t x = lo.x; x < hi.x && x < m_Size.x; ++x)
					Voxels().GetVoxel(x, y, z)->SetActive(bSolid);
	}
	void Ground() { Fill(glm::uvec3(0), glm::uvec3(m_Size.x, 1, m_Size.z)); }

	// Places the grid and adds it to the world; it starts on the next frame.
	void AddGrid(glm::vec3 position)
	{
		m_pGrid->GetTransform()->SetPosition(position, false);
		m_pWorld->AddEntity(m_pGrid);
		m_bGridAdded = true;
	}

	void Frame(float fDeltaTime = 1.0f / 60.0f)
	{
		RunWorldFrame(*m_pWorld, fDeltaTime, m_Timer);
		m_App.GetJobManager().ProcessFinishedJobs();
	}
	void Frames(int iCount, float fDeltaTime = 1.0f / 60.0f)
	{
		for (int i = 0; i < iCount; ++i)
			Frame(fDeltaTime);
	}

	// The node at a world position through the grid's chunk lookup, or null.
	pathfinding::PathfindingNode* Node(int x, int y, int z)
	{
		pathfinding::PathfindingChunk* pChunk = m_pGrid->GetChunk(
			glm::ivec2(pathfinding::ChunkGrid::ChunkCoordinate(x), pathfinding::ChunkGrid::ChunkCoordinate(z)));
		return pChunk ? pChunk->FindNode(glm::ivec3(x, y, z)) : nullptr;
	}

	size_t NodeCount() const
	{
		size_t n = 0;
		for (const pathfinding::PathfindingChunk& chunk : m_pGrid->m_Chunks)
			n += chunk.m_Nodes.size();
		return n;
	}

	class App : public TestApplication
	{
	public:
		explicit App(uint32_t uiWorkers) : TestApplication(uiWorkers) {}
	};

	App m_App;
	glm::uvec3 m_Size;
	std::vector<Voxel> m_Cells;
	std::unique_ptr<World> m_pWorld;
	PhysicsSystem* m_pPhysics = nullptr;
	pathfinding::ChunkGrid* m_pGrid = nullptr;
	bool m_bGridAdded = false;
	FakeGameTimer m_Timer;
};

// Every cell entry names a node of that cell and height, entries are sorted, every node has exactly one entry,
// and every link is matched by the opposite link of the node it leads to.
inline void ExpectConsistent(pathfinding::ChunkGrid& grid, pathfinding::PathfindingChunk& chunk)
{
	using pathfinding::PathfindingChunk;
	size_t uiEntries = 0;
	for (int z = 0; z < PathfindingChunk::s_iCellsPerSide; ++z)
	{
		for (int x = 0; x < PathfindingChunk::s_iCellsPerSide; ++x)
		{
			const auto& cell = chunk.GetCell(x, z);
			for (size_t i = 0; i < cell.size(); ++i)
			{
				++uiEntries;
				ASSERT_GE(cell[i].m_iNodeIndex, 0);
				ASSERT_LT(size_t(cell[i].m_iNodeIndex), chunk.m_Nodes.size());
				const glm::ivec3 expected(chunk.m_vOrigin.x + 16 * x, cell[i].m_iHeight, chunk.m_vOrigin.z + 16 * z);
				EXPECT_EQ(chunk.m_Nodes[cell[i].m_iNodeIndex].m_vPosition, expected);
				if (i > 0)
				{
					EXPECT_LT(cell[i - 1].m_iHeight, cell[i].m_iHeight);
				}
			}
		}
	}
	EXPECT_EQ(uiEntries, chunk.m_Nodes.size());
	for (pathfinding::PathfindingNode& node : chunk.m_Nodes)
	{
		EXPECT_EQ(chunk.FindNode(node.m_vPosition), &node);
		for (int d = 0; d < 4; ++d)
		{
			if (!node.m_Links[d].IsLinked())
				continue;
			pathfinding::PathfindingNode* pOther = chunk.FindNode(node.m_Links[d].GetPosition());
			if (!pOther)
				pOther = grid.GetNode(node.m_Links[d]);
			ASSERT_NE(pOther, nullptr) << "dangling link";
			const pathfinding::NodeLink& back = pOther->m_Links[pathfinding::OppositeDirection(d)];
			EXPECT_TRUE(back.IsLinked());
			EXPECT_EQ(back.GetPosition(), node.m_vPosition);
		}
	}
}
} // namespace tes::test
