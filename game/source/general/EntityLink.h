#pragma once
// EntityLink<T>: a pointer to another entity that empties itself when that entity leaves its world, so a removed
// entity is never followed.
//
// Contract:
// - Assigning subscribes to the target's m_OnDestroyed under the link's own address; the broadcast clears the
//   link. Reassigning, Reset and the destructor unsubscribe from a target that is still linked.
// - A link is bound to its address (the subscription key), so it is neither copied nor moved.
// - It reads like the pointer it holds (->, *, comparison with null, conversion to T*).
// - Main thread only: construct and destroy on any thread only while no target is linked.
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"

template <typename T>
class EntityLink
{
public:
	EntityLink() = default;
	explicit EntityLink(T* pTarget) { Set(pTarget); }
	~EntityLink() { Reset(); }

	EntityLink(const EntityLink&) = delete;
	EntityLink& operator=(const EntityLink&) = delete;

	EntityLink& operator=(T* pTarget)
	{
		Set(pTarget);
		return *this;
	}

	void Set(T* pTarget)
	{
		if (pTarget == m_pTarget)
			return;
		Reset();
		if (!pTarget || AsEntity(pTarget)->IsDestroyed())
			return;
		m_pTarget = pTarget;
		AsEntity(pTarget)->m_OnDestroyed.Subscribe(this, [this](Entity*) { m_pTarget = nullptr; });
	}

	void Reset()
	{
		if (m_pTarget)
			AsEntity(m_pTarget)->m_OnDestroyed.Unsubscribe(this);
		m_pTarget = nullptr;
	}

	T* Get() const { return m_pTarget; }
	operator T*() const { return m_pTarget; }
	T* operator->() const { return m_pTarget; }
	T& operator*() const { return *m_pTarget; }

private:
	static Entity* AsEntity(T* pTarget) { return static_cast<Entity*>(pTarget); }

	T* m_pTarget = nullptr;
};

// ComponentLink<T>: the same for a pointer to another entity's component; it empties itself when that component's
// owner leaves its world (or the component is removed).
template <typename T>
class ComponentLink
{
public:
	ComponentLink() = default;
	~ComponentLink() { Reset(); }

	ComponentLink(const ComponentLink&) = delete;
	ComponentLink& operator=(const ComponentLink&) = delete;

	ComponentLink& operator=(T* pTarget)
	{
		Set(pTarget);
		return *this;
	}

	void Set(T* pTarget)
	{
		if (pTarget == m_pTarget)
			return;
		Reset();
		if (!pTarget)
			return;
		m_pTarget = pTarget;
		AsComponent(pTarget)->m_OnDestroyed.Subscribe(this, [this](Component*) { m_pTarget = nullptr; });
	}

	void Reset()
	{
		if (m_pTarget)
			AsComponent(m_pTarget)->m_OnDestroyed.Unsubscribe(this);
		m_pTarget = nullptr;
	}

	T* Get() const { return m_pTarget; }
	operator T*() const { return m_pTarget; }
	T* operator->() const { return m_pTarget; }

private:
	static Component* AsComponent(T* pTarget) { return static_cast<Component*>(pTarget); }

	T* m_pTarget = nullptr;
};
