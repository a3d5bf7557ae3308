#pragma once
// Placeholder until the entity-component world lands: only what reflection and serialization use.
#include <rttr/type>

#include <cstdint>

class World;

class Entity
{
	RTTR_ENABLE()

public:
	explicit Entity(World* pWorld) : m_pWorld(pWorld) {}
	virtual ~Entity() = default;

	Entity(const Entity&) = delete;
	Entity& operator=(const Entity&) = delete;

	uint64_t GetID() const { return m_uiID; }

	World* m_pWorld = nullptr;
	uint64_t m_uiID = 0;
};
