#pragma once
// ReferenceWatch: keeps a script's pointers to other entities (or to their components) from outliving their
// targets. When a watched target leaves its world (its m_OnDestroyed), every watched slot that points at it is
// cleared; the watch's destructor unsubscribes from the targets that are still alive.
//
// Contract:
// - Watch the slots once their values are final: at Start, when the world file's references are connected.
//   A slot must stay where it is (a member, or an element of a vector that is no longer resized).
// - Each target is subscribed once, however many slots name it, under the watch's own address.
// - Null slots are ignored; watching a slot twice is harmless.
// - Main thread only.
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"

#include <functional>
#include <type_traits>
#include <vector>

class ReferenceWatch
{
public:
	ReferenceWatch() = default;
	~ReferenceWatch();

	ReferenceWatch(const ReferenceWatch&) = delete;
	ReferenceWatch& operator=(const ReferenceWatch&) = delete;

	template <typename T>
	void Watch(T*& rpSlot)
	{
		static_assert(std::is_base_of_v<Component, T> || std::is_base_of_v<Entity, T>,
			"only entities and components announce their removal");
		if (!rpSlot)
			return;
		T** ppSlot = &rpSlot;
		Target& target = FindOrAdd(rpSlot);
		for (const Slot& slot : target.m_Slots)
		{
			if (slot.m_pAddress == ppSlot)
				return;
		}
		target.m_Slots.push_back(Slot{ppSlot, [ppSlot] { *ppSlot = nullptr; }});
	}

	template <typename T>
	void Watch(std::vector<T*>& slots)
	{
		for (T*& rpSlot : slots)
			Watch(rpSlot);
	}

	// Whether the object is a watched target that is still alive.
	bool IsWatched(const void* pObject) const;

private:
	struct Slot
	{
		const void* m_pAddress;
		std::function<void()> m_Clear;
	};

	struct Target
	{
		const void* m_pObject = nullptr;
		std::function<void()> m_Unsubscribe;
		std::vector<Slot> m_Slots;
	};

	template <typename T>
	Target& FindOrAdd(T* pObject)
	{
		for (Target& target : m_Targets)
		{
			if (target.m_pObject == pObject)
				return target;
		}
		Target& target = m_Targets.emplace_back();
		target.m_pObject = pObject;
		if constexpr (std::is_base_of_v<Component, T>)
		{
			Component* pComponent = pObject;
			pComponent->m_OnDestroyed.Subscribe(this, [this, pComponent](Component*) { Forget(pComponent); });
			target.m_Unsubscribe = [this, pComponent] { pComponent->m_OnDestroyed.Unsubscribe(this); };
		}
		else
		{
			Entity* pEntity = pObject;
			pEntity->m_OnDestroyed.Subscribe(this, [this, pEntity](Entity*) { Forget(pEntity); });
			target.m_Unsubscribe = [this, pEntity] { pEntity->m_OnDestroyed.Unsubscribe(this); };
		}
		return target;
	}

	// The target is going: its slots are cleared and it is no longer unsubscribed from.
	void Forget(const void* pObject);

	std::vector<Target> m_Targets;
};
