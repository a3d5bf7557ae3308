#pragma once
// WorldManager: the application's stack of worlds and its queue of pending world operations.
//
// Contract:
// - Replace, push and pop only queue; SwapWorlds runs the queue between frames, oldest first, including
//   operations queued while it runs. Only the top world is ticked and drawn.
// - A world gets Initialize exactly once, when it first goes on the stack; a covered world is paused and
//   resumed, never initialized again. m_OnWorldRemoved is broadcast before a world is unloaded,
//   m_OnWorldAdded after one is initialized.
// - The manager owns the worlds on its stack; a queued world belongs to its operation until it runs, and an
//   operation dropped unrun (the manager destroyed, the queue cleared) unloads and deletes its world.
// - Main thread only.
#include "core/Delegate.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class Application;
class World;

class WorldManager
{
public:
	explicit WorldManager(Application* pApplication) : m_pApplication(pApplication) {}
	~WorldManager();

	WorldManager(const WorldManager&) = delete;
	WorldManager& operator=(const WorldManager&) = delete;

	void ReplaceWorld(World* pWorld);
	void PushWorld(World* pWorld);
	// Queues nothing when the stack is empty at the time of the call.
	void PopWorld();

	void SwapWorlds();
	// Unloads and deletes every world on the stack, top first; queued operations are left alone.
	void Clear();
	// Drops the queued operations unrun; the worlds they carry are unloaded and deleted.
	void DropPendingOperations() { m_PendingOperations.clear(); }

	bool HasPendingOperations() const { return !m_PendingOperations.empty(); }
	World* GetTopWorld() const { return m_Worlds.empty() ? nullptr : m_Worlds.back(); }

	Delegate<void(World*)> m_OnWorldAdded;
	Delegate<void(World*)> m_OnWorldRemoved;
	Application* m_pApplication = nullptr;
	std::vector<World*> m_Worlds;
	std::deque<std::function<void()>> m_PendingOperations;
	std::string m_sPreviousWorldPath;

private:
	void RunReplace(World* pWorld);
	void RunPush(World* pWorld);
	void RunPop();
	void UnloadTop();
};
