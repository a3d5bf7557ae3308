#pragma once
// Placeholder for the world manager: the world stack and the queue of pending world operations.
#include "core/ecs/World.h"

#include <deque>
#include <functional>
#include <utility>
#include <vector>

class Application;

class WorldManager
{
public:
	explicit WorldManager(Application* pApplication) : m_pApplication(pApplication) {}
	~WorldManager() { Clear(); }

	bool HasPendingOperations() const { return !m_PendingOperations.empty(); }

	// Runs the queued operations, oldest first, including those queued while running.
	void SwapWorlds()
	{
		while (!m_PendingOperations.empty())
		{
			std::function<void()> operation = std::move(m_PendingOperations.front());
			operation();
			m_PendingOperations.pop_front();
		}
	}

	// Unloads and deletes every world, top first.
	void Clear()
	{
		while (!m_Worlds.empty())
		{
			World* pWorld = m_Worlds.back();
			pWorld->Unload();
			delete pWorld;
			m_Worlds.pop_back();
		}
	}

	Application* m_pApplication = nullptr;
	std::vector<World*> m_Worlds;
	std::deque<std::function<void()>> m_PendingOperations;
};
