#pragma once
// A navigation grid built by hand for field tests: nine chunks around (288, 288), so world x and z run over
// 0..576, one node per open cell at a height the test chooses, linked to its four neighbours.
#include "ecs/EcsTestSupport.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunk.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingNode.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"

#include <functional>
#include <memory>

namespace tes::test
{
// Cells are addressed grid-wide: cell (i, j) has its corner at (16 i, 16 j), 0 <= i, j < 36.
constexpr int kGridCells = 36;
constexpr int kNoNode = -1000;

class NavTestGrid
{
public:
	// fnHeight(i, j) gives the node height of a cell, or kNoNode for a cell without one (a wall).
	explicit NavTestGrid(std::function<int(int, int)> fnHeight = [](int, int) { return 1; })
		: m_pWorld(std::make_unique<World>(&m_App))
	{
		m_pGrid = new pathfinding::ChunkGrid(m_pWorld.get());
		m_pGrid->m_vCenter = glm::ivec2(288, 288);
		Build(fnHeight);
	}

	~NavTestGrid()
	{
		for (pathfinding::ContinuumCrowdsGroup* pGroup : m_Groups)
			delete pGroup;
		delete m_pGrid;
	}

	void Build(const std::function<int(int, int)>& fnHeight)
	{
		for (int c = 0; c < 9; ++c)
		{
			pathfinding::PathfindingChunk& chunk = m_pGrid->m_Chunks[c];
			chunk.m_pGrid = m_pGrid;
			chunk.m_vOrigin = glm::ivec3((c % 3) * 192, 0, (c / 3) * 192);
			chunk.m_Nodes.clear();
			for (auto& cell : chunk.m_Cells)
				cell.clear();
		}
		for (int j = 0; j < kGridCells; ++j)
			for (int i = 0; i < kGridCells; ++i)
			{
				const int h = fnHeight(i, j);
				if (h == kNoNode)
					continue;
				pathfinding::PathfindingChunk& chunk = ChunkOf(i, j);
				pathfinding::PathfindingNode node;
				node.m_vPosition = glm::ivec3(16 * i, h, 16 * j);
				chunk.m_Cells[(i % 12) + 12 * (j % 12)].push_back({h, static_cast<int>(chunk.m_Nodes.size())});
				chunk.m_Nodes.push_back(std::move(node));
			}
		const int di[4] = {0, 1, 0, -1};
		const int dj[4] = {1, 0, -1, 0};
		for (int j = 0; j < kGridCells; ++j)
			for (int i = 0; i < kGridCells; ++i)
			{
				pathfinding::PathfindingNode* pNode = Node(i, j);
				if (!pNode)
					continue;
				for (int d = 0; d < 4; ++d)
				{
					pathfinding::PathfindingNode* pNext = Node(i + di[d], j + dj[d]);
					if (pNext)
						pNode->m_Links[d].Set(pNext->m_vPosition, static_cast<float>(pNext->m_vPosition.y - pNode->m_vPosition.y));
				}
			}
	}

	pathfinding::PathfindingChunk& ChunkOf(int i, int j) { return m_pGrid->m_Chunks[(j / 12) * 3 + (i / 12)]; }

	pathfinding::PathfindingNode* Node(int i, int j)
	{
		if (i < 0 || j < 0 || i >= kGridCells || j >= kGridCells)
			return nullptr;
		pathfinding::PathfindingChunk& chunk = ChunkOf(i, j);
		const auto& cell = chunk.m_Cells[(i % 12) + 12 * (j % 12)];
		return cell.empty() ? nullptr : &chunk.m_Nodes[cell.front().m_iNodeIndex];
	}

	// A started-looking group registered with the grid, its entries in every node, speed range [fMin, fMax].
	pathfinding::ContinuumCrowdsGroup* AddGroup(float fMin = 170.0f, float fMax = 170.0f)
	{
		auto* pGroup = new pathfinding::ContinuumCrowdsGroup(m_pWorld.get());
		pGroup->m_pGrid = m_pGrid;
		m_pGrid->m_Groups.push_back(pGroup);
		for (auto& chunk : m_pGrid->m_Chunks)
			for (auto& node : chunk.m_Nodes)
				node.m_GroupData[pGroup->m_iGroupId] = pathfinding::NodeGroupData();
		m_Groups.push_back(pGroup);
		SetSpeedRange(pGroup, fMin, fMax);
		return pGroup;
	}

	static void SetSpeedRange(pathfinding::ContinuumCrowdsGroup* pGroup, float fMin, float fMax)
	{
		pGroup->m_fMinAgentSpeed = fMin;
		pGroup->m_fMinFlowSpeed = fMin;
		pGroup->m_fMaxAgentSpeed = fMax;
	}

	pathfinding::NodeGroupData& Data(pathfinding::ContinuumCrowdsGroup* pGroup, int i, int j)
	{
		return Node(i, j)->m_GroupData.at(pGroup->m_iGroupId);
	}

	TestApplication m_App;
	std::unique_ptr<World> m_pWorld;
	pathfinding::ChunkGrid* m_pGrid = nullptr;
	std::vector<pathfinding::ContinuumCrowdsGroup*> m_Groups;
};
} // namespace tes::test
