/*
 * Defers world changes: replacing and pushing wrap the new world in a holder inside a queued
 * closure, and SwapWorlds later takes it out and passes it to the matching Run method. These work
 * on m_Worlds, whose back is the top, and note the path of the world being left in
 * m_sPreviousWorldPath.
 */
#include "core/ecs/WorldManager.h"

#include "core/ecs/World.h"

#include <memory>
#include <utility>

namespace
{
// Owns a queued world until its operation runs; a world whose operation is dropped unrun (the manager goes first,
// at shutdown) is unloaded and freed with it.
class QueuedWorld
{
public:
	explicit QueuedWorld(World* pWorld) : m_pWorld(pWorld) {}
	QueuedWorld(const QueuedWorld&) = delete;
	QueuedWorld& operator=(const QueuedWorld&) = delete;
	~QueuedWorld()
	{
		if (!m_pWorld)
			return;
		m_pWorld->Unload();
		delete m_pWorld;
	}
	World* Take() { return std::exchange(m_pWorld, nullptr); }

private:
	World* m_pWorld;
};
} // namespace

WorldManager::~WorldManager()
{
	Clear();
	DropPendingOperations();
}

void WorldManager::ReplaceWorld(World* pWorld)
{
	// std::function needs a copyable closure and QueuedWorld cannot be copied, so the closure
	// shares it; Take empties the holder, whose destructor then does nothing.
	auto pQueued = std::make_shared<QueuedWorld>(pWorld);
	m_PendingOperations.emplace_back([this, pQueued]() { RunReplace(pQueued->Take()); });
}

void WorldManager::PushWorld(World* pWorld)
{
	auto pQueued = std::make_shared<QueuedWorld>(pWorld);
	m_PendingOperations.emplace_back([this, pQueued]() { RunPush(pQueued->Take()); });
}

void WorldManager::PopWorld()
{
	if (m_Worlds.empty())
		return;
	m_PendingOperations.emplace_back([this]() { RunPop(); });
}

void WorldManager::SwapWorlds()
{
	while (!m_PendingOperations.empty())
	{
		// Moved out and popped before it runs, so the operation may append to the queue while its
		// captures stay alive.
		std::function<void()> operation = std::move(m_PendingOperations.front());
		m_PendingOperations.pop_front();
		operation();
	}
}

void WorldManager::Clear()
{
	while (!m_Worlds.empty())
	{
		World* pWorld = m_Worlds.back();
		m_OnWorldRemoved.Broadcast(pWorld);
		pWorld->Unload();
		delete pWorld;
		m_Worlds.pop_back();
	}
}

void WorldManager::UnloadTop()
{
	World* pTop = m_Worlds.back();
	m_sPreviousWorldPath = pTop->m_sPath;
	m_OnWorldRemoved.Broadcast(pTop);
	pTop->Unload();
	delete pTop;
	m_Worlds.pop_back();
}

void WorldManager::RunReplace(World* pWorld)
{
	// Only the top is exchanged: with A below B, replacing by C leaves A below C, and A is not
	// resumed.
	if (!m_Worlds.empty())
		UnloadTop();
	m_Worlds.push_back(pWorld);
	pWorld->Initialize();
	m_OnWorldAdded.Broadcast(pWorld);
}

void WorldManager::RunPush(World* pWorld)
{
	if (!m_Worlds.empty())
	{
		World* pTop = m_Worlds.back();
		m_sPreviousWorldPath = pTop->m_sPath;
		pTop->Pause();
	}
	m_Worlds.push_back(pWorld);
	pWorld->Initialize();
	m_OnWorldAdded.Broadcast(pWorld);
}

void WorldManager::RunPop()
{
	// Tested again because earlier operations may have emptied the stack, as when two pops are
	// queued for one world.
	if (m_Worlds.empty())
		return;
	UnloadTop();
	if (!m_Worlds.empty())
		m_Worlds.back()->Resume();
}
