#pragma once
// Placeholder until the entity-component world lands: only what reflection and serialization use.
#include <rttr/type>

class Entity;

class Component
{
	RTTR_ENABLE()

public:
	explicit Component(Entity* pOwner) : m_pOwner(pOwner) {}
	virtual ~Component() = default;

	Component(const Component&) = delete;
	Component& operator=(const Component&) = delete;

	Entity* GetOwner() const { return m_pOwner; }

	Entity* m_pOwner = nullptr;
};
