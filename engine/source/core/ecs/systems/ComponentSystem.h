#pragma once
// ComponentSystem: processes one family of components for one world.
//
// Contract:
// - The world offers it every newly activated component (CanProcess); accepted ones are registered, and
//   unregistered again from the component's m_OnDestroyed broadcast.
// - The world calls the four ticks right after the entities' operations of the same name.
// - Owned and deleted by its world; it does not own the components it holds. Main thread only.
class World;
class Component;
class GameTimer;

class ComponentSystem
{
public:
	explicit ComponentSystem(World* pWorld) : m_pWorld(pWorld) {}
	virtual ~ComponentSystem() = default;

	ComponentSystem(const ComponentSystem&) = delete;
	ComponentSystem& operator=(const ComponentSystem&) = delete;

	virtual void Initialize() {}
	virtual bool CanProcess(Component* pComponent) = 0;
	virtual void Tick(float fDeltaTime) {}
	virtual void PostTick(float fDeltaTime) {}
	virtual void FixedTick(const GameTimer& timer) {}
	virtual void PostFixedTick(const GameTimer& timer) {}
	virtual void Register(Component* pComponent) = 0;
	virtual void Unregister(Component* pComponent) = 0;

	World* m_pWorld = nullptr;
};
