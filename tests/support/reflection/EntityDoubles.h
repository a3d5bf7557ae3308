#pragma once
// Test doubles for entity and world files: entity and component classes with references of every kind, and one
// that counts its ticks. ForceEntityDoubles() links this file's registrations into a test program.
#include "reflection/ReflectionDoubles.h"

#include <string>
#include <vector>

namespace tes::test
{

void ForceEntityDoubles();

// A component with a value and an entity reference.
class MoverComponent : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit MoverComponent(Entity* pOwner) : Component(pOwner) {}
	float m_fSpeed = 1.0f;
	Entity* m_pGoal = nullptr;
};

class ArmorComponent : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit ArmorComponent(Entity* pOwner) : Component(pOwner) {}
	int m_iArmor = 0;
};

// An entity holding references of every kind the files store, and counting the ticks it gets.
class RefTest : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit RefTest(World* pWorld) : Entity(pWorld) {}
	void Tick(float fDeltaTime) override
	{
		Entity::Tick(fDeltaTime);
		++m_iTicks;
	}

	std::string m_sLabel;
	Entity* m_pOther = nullptr;
	MonsterDouble* m_pMonster = nullptr;
	Component* m_pPart = nullptr;
	MoverComponent* m_pMover = nullptr;
	std::vector<Entity*> m_Friends;
	int m_iTicks = 0;
};
} // namespace tes::test
