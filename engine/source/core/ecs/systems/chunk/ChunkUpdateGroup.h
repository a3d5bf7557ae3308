#pragma once
// ChunkUpdateGroup: one planned change of the chunk window, advanced one state per fixed step.
//
// States: 0 start the loads, 1 wait for the loads, 2 repaint job, 3 wait for the unloads.
// An item names one chunk (a chunk at most once per group) and what happens to it. Items live in the group's
// own vector, which never grows after planning, so job completions may keep an Item* until the group is popped.
#include <glm/glm.hpp>

#include <vector>

class Chunk;

enum E_ChunkAction
{
	CA_LOAD_ASYNC = 0, // bring the chunk in, voxels decoded on a worker
	CA_LOAD = 1,       // bring the chunk in at once on the main thread
	CA_UNLOAD = 2,     // take the chunk out: save its entities, encode its voxels
	CA_RELOCATE = 3,   // the chunk stays resident but moves to another window slot
};

struct ChunkUpdateGroup
{
	struct Item
	{
		E_ChunkAction m_eAction = CA_LOAD;
		bool m_bDone = true;
		Chunk* m_pChunk = nullptr;
		glm::ivec2 m_vSlot{0};
	};

	std::vector<Item> m_Items;
	int m_iState = 0;
	int m_iWindowIndex = 0;
	glm::vec3 m_vWindowOrigin{0.0f};
	bool m_bApplyStarted = false;

	bool AllDone() const
	{
		for (const Item& item : m_Items)
		{
			if (!item.m_bDone)
				return false;
		}
		return true;
	}
};
