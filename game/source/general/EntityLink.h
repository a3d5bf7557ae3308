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

#include <type_traits>

// TargetLink<T, TBase>: the one implementation; TBase is Entity or Component, whose m_OnDestroyed clears the link.
template <typename T, typename TBase>
class TargetLink
{
public:
	TargetLink() = default;
	explicit TargetLink(T* pTarget) { Set(pTarget); }
	~TargetLink() { Reset(); }

	TargetLink(const TargetLink&) = delete;
	TargetLink& operator=(const TargetLink&) = delete;

	TargetLink& operator=(T* pTarget)
	{
		Set(pTarget);
		return *this;
	}

	void Set(T* pTarget)
	{
		if (pTarget == m_pTarget)
			return;
		Reset();
		if (!pTarget || IsGone(AsBase(pTarget)))
			return;
		m_pTarget = pTarget;
		AsBase(pTarget)->m_OnDestroyed.Subscribe(this, [this](TBase*) { m_pTarget = nullptr; });
	}

	void Reset()
	{
		if (m_pTarget)
			AsBase(m_pTarget)->m_OnDestroyed.Unsubscribe(this);
		m_pTarget = nullptr;
	}

	T* Get() const { return m_pTarget; }
	operator T*() const { return m_pTarget; }
	T* operator->() const { return m_pTarget; }
	T& operator*() const { return *m_pTarget; }

private:
	static TBase* AsBase(T* pTarget) { return static_cast<TBase*>(pTarget); }
	// An entity already leaving its world will not broadcast again, so it is never linked.
	static bool IsGone(TBase* pTarget)
	{
		if constexpr (std::is_same_v<TBase, Entity>)
			return pTarget->IsDestroyed();
		else
			return false;
	}

	T* m_pTarget = nullptr;
};

template <typename T>
using EntityLink = TargetLink<T, Entity>;

// ComponentLink<T>: the same for a pointer to another entity's component; it empties itself when that component's
// owner leaves its world (or the component is removed).
template <typename T>
using ComponentLink = TargetLink<T, Component>;
