#pragma once
// Entity: the base of every world object. Owns its components (the first is always its Transform) and may have
// a parent and children within the same world.
//
// Contract:
// - Created for a world (Entity(World*)) and handed to World::AddEntity; deleted only by its world.
// - Adding and removing components only queues; the queues take effect at the entity's next PreTick, where new
//   components are initialized and offered to the world's systems, and at the next Tick they are started.
// - One component per exact type: AddComponent deletes and refuses a second one (active or queued).
// - GetComponent finds active components and those queued this frame; GetComponentAll also searches the
//   removal queue.
// - IDs come from one process-wide atomic counter starting at 1 (entities may be built on a loader thread).
// - Slots PreTick..PostTick are called on every active entity whatever its enabled flag.
// - Main thread only (construction excepted).
#include "core/Delegate.h"

#include <rttr/type>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

class World;
class Component;
class Transform;
class Collider;
class GameTimer;
struct Manifold;
struct Voxel;

// True when T declares its own operator new (a pooled component).
template <typename T, typename = void>
struct HasClassOperatorNew : std::false_type
{
};
template <typename T>
struct HasClassOperatorNew<T, std::void_t<decltype(T::operator new (std::size_t{}))>> : std::true_type
{
};

// Storage for one T from the class's own operator new when it has one, so that its delete matches.
template <typename T>
void* AllocateComponentStorage()
{
	if constexpr (HasClassOperatorNew<T>::value)
		return T::operator new(sizeof(T));
	else
		return ::operator new(sizeof(T));
}

class Entity
{
	RTTR_ENABLE()
public:
	explicit Entity(World* pWorld);
	virtual ~Entity();

	Entity(const Entity&) = delete;
	Entity& operator=(const Entity&) = delete;

	virtual void Initialize() {}
	virtual void Start();
	virtual void OnCollisionEnter(Collider* pOther, const Manifold& manifold) {}
	virtual void OnCollisionStay(Collider* pOther, const Manifold& manifold) {}
	virtual void OnCollisionExit(Collider* pOther, const Manifold& manifold) {}
	virtual void OnVoxelCollision(Voxel** ppVoxels, unsigned uiCount, bool& bHandled) {}
	virtual void OnEnable() {}
	virtual void OnDisable() {}
	virtual void PreTick();
	virtual void Tick(float fDeltaTime);
	virtual void FixedTick(const GameTimer& timer) {}
	virtual void PostFixedTick(const GameTimer& timer) {}
	virtual void PostTick(float fDeltaTime) {}

	// Removes this entity from its world (once); the world deletes it at its next PreTick.
	void Destroy();
	// Run by World::RemoveEntity: marks destroyed, announces it, detaches from the parent, destroys children.
	void DeInitialize();

	// Queues a component; returns it, or null (and deletes it) when one of exactly its type is present or queued.
	Component* AddComponent(Component* pComponent);

	// Builds a T in zero-filled storage (fields its constructor leaves unset start at zero) and queues it.
	template <typename T>
	T* AddComponent()
	{
		static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned components need their own allocation");
		void* pStorage = AllocateComponentStorage<T>();
		std::memset(pStorage, 0, sizeof(T));
		// Keep the zero fill: the compiler would otherwise drop it as dead once T's lifetime begins.
		asm volatile("" : : "r"(pStorage) : "memory");
		T* pComponent = ::new (pStorage) T(this);
		return static_cast<T*>(AddComponent(static_cast<Component*>(pComponent)));
	}

	// Queues an active component for removal at the next PreTick; the Transform cannot be removed.
	void RemoveComponent(Component* pComponent);

	template <typename T>
	T* GetComponent() const
	{
		if (T* pFound = FindIn<T>(m_Components))
			return pFound;
		return FindIn<T>(m_ComponentsToAdd);
	}

	template <typename T>
	T* GetComponentAll() const
	{
		if (T* pFound = FindIn<T>(m_Components))
			return pFound;
		if (T* pFound = FindIn<T>(m_ComponentsToRemove))
			return pFound;
		return FindIn<T>(m_ComponentsToAdd);
	}

	// Keeps the world placement of the world matrix as last built; null makes the entity a root.
	void SetParent(Entity* pParent);
	void RemoveChild(Entity* pChild);
	Entity* GetParent() const { return m_pParent; }

	// With bInHierarchy, false as well when any ancestor is disabled.
	bool IsEnabled(bool bInHierarchy) const
	{
		if (bInHierarchy)
		{
			for (const Entity* pAncestor = m_pParent; pAncestor; pAncestor = pAncestor->m_pParent)
			{
				if (!pAncestor->m_bEnabled)
					return false;
			}
		}
		return m_bEnabled;
	}
	bool IsEnabled() const { return m_bEnabled; }
	void SetEnabled(bool bEnabled);
	bool IsStatic() const { return m_bStatic; }
	void SetStatic(bool bStatic);
	bool IsDestructible() const { return m_bDestructible; }
	// True also switches the entity's collider (when it has one) to voxel-precise collision.
	void SetDestructible(bool bDestructible);
	bool IsDestroyed() const { return m_bDestroyed; }

	std::string GetName() const { return m_sName; }
	void SetName(std::string sName) { m_sName = std::move(sName); }
	bool HasTag(const std::string& sTag) const;
	void AddTag(const std::string& sTag);

	uint64_t GetID() const { return m_uiID; }
	World* GetWorld() const { return m_pWorld; }
	Transform* GetTransform() const { return m_pTransform; }

	// Activates queued removals and additions (run by PreTick).
	void UpdateComponents();

	Delegate<void(Entity*)> m_OnDestroyed;
	Delegate<void(Entity*)> m_OnStarted;
	Delegate<void(Entity*, bool)> m_OnStaticChanged;
	World* m_pWorld = nullptr;
	Transform* m_pTransform = nullptr;
	// Changes whenever m_Components, m_ComponentsToAdd or m_ComponentsToRemove changes (only Entity's own
	// operations write them), so a cached component lookup knows when it must look again.
	uint64_t m_uiComponentListVersion = 0;
	std::vector<Component*> m_Components;
	std::vector<Component*> m_ComponentsToAdd;
	std::vector<Component*> m_ComponentsToRemove;
	std::vector<Component*> m_NewComponents;
	bool m_bStatic = false;
	bool m_bDestructible = false;
	bool m_bEnabled = true;
	bool m_bDestroyed = false;
	bool m_bStarted = false;
	bool m_bPersistent = false;
	bool m_bInitialized = false;
	std::string m_sName;
	std::vector<std::string> m_Tags;
	uint64_t m_uiID = 0;
	Entity* m_pParent = nullptr;
	std::vector<Entity*> m_Children;

	// Next ID to hand out; raised by the world-file reader after loading, never lowered.
	static std::atomic<uint64_t> s_uiNextID;

private:
	template <typename T>
	static T* FindIn(const std::vector<Component*>& components)
	{
		for (Component* pComponent : components)
		{
			if (T* pFound = dynamic_cast<T*>(pComponent))
				return pFound;
		}
		return nullptr;
	}
};
