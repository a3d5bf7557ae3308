#pragma once
// Component: a part that an entity carries (its Transform, scripts, colliders, renderers, ...).
//
// Contract:
// - Created for one owner entity, queued with Entity::AddComponent and activated at the owner's next PreTick;
//   the world then offers it to every component system. The owner deletes it; a component never deletes itself.
// - m_OnDestroyed is broadcast when the owner leaves the world (or the component is removed); systems that
//   registered the component unregister it from that broadcast.
// - m_RequiredComponents lists exact types that must be on the owner for the component to be enabled.
//   The owner's active components and those queued for activation both count.
// - Main thread only.
#include "core/Delegate.h"

#include <rttr/type>

#include <string>
#include <vector>

class Entity;
class Transform;

class Component
{
	RTTR_ENABLE()
public:
	explicit Component(Entity* pOwner);
	virtual ~Component() = default;

	Component(const Component&) = delete;
	Component& operator=(const Component&) = delete;

	virtual void Initialize() {}
	virtual void Start() {}
	virtual void OnEnable() {}
	virtual void OnDisable() {}

	// Enabling checks the required types first and stays disabled (silently) when one is missing.
	// The flag is stored before the handler runs.
	void SetEnabled(bool bEnabled);
	bool IsEnabled() const { return m_bEnabled; }

	// True when the owner carries a component of exactly type t (active or queued) that is not of this
	// component's own type.
	bool HasRequiredComponent(const rttr::type& t) const;

	Entity* GetOwner() const { return m_pOwner; }

	Delegate<void(Component*)> m_OnDestroyed;
	bool m_bEnabled = true;
	Transform* m_pTransform = nullptr;
	Entity* m_pOwner = nullptr;
	bool m_bStarted = false;
	std::vector<rttr::type> m_RequiredComponents;
	std::vector<std::string> m_Tags;
};
