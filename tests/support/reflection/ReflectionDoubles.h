#pragma once
// Test doubles for the game classes the reflection and serialization code serves: monsters and a spawner,
// weapon types and level-select entries, plus a sampler class holding one property of every value form.
// ForceReflectionDoubles() links this file's registrations into a test program.
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/reflection/VClass.h"
#include "core/serialization/VColor.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace tes::test
{

void ForceReflectionDoubles();

class MonsterDouble : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit MonsterDouble(World* pWorld) : Entity(pWorld) {}
	int m_iHealth = 100;
};

class ZombieDouble : public MonsterDouble
{
	RTTR_ENABLE(MonsterDouble)
public:
	explicit ZombieDouble(World* pWorld) : MonsterDouble(pWorld) {}
};

class HealthDouble : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit HealthDouble(Entity* pOwner) : Component(pOwner) {}
};

// A class with an argument-free constructor that hands back a raw pointer, so a TSubclass can keep one.
class PickupDouble
{
	RTTR_ENABLE()
public:
	PickupDouble() { ++s_iAlive; }
	virtual ~PickupDouble() { --s_iAlive; }
	static inline int s_iAlive = 0;
};

class HealthPickupDouble : public PickupDouble
{
	RTTR_ENABLE(PickupDouble)
};

class WeaponManagerDouble
{
public:
	class Type : public VClass
	{
		RTTR_ENABLE(VClass)
	public:
		Type() = default;
	};
};

class LevelEntryDouble : public VClass
{
	RTTR_ENABLE(VClass)
public:
	LevelEntryDouble() = default;
};

class SpawnerDouble : public Component
{
	RTTR_ENABLE(Component)
public:
	explicit SpawnerDouble(Entity* pOwner) : Component(pOwner) {}
	TSubclass<MonsterDouble> m_MonsterClass;
};

enum E_SampleMood : int
{
	SM_CALM = 0,
	SM_ANGRY = 1,
	SM_UNNAMED = 7,
};

// A registered class held by value inside the sampler.
class SampleInner
{
	RTTR_ENABLE()
public:
	int m_iCount = 0;
	std::string m_sLabel;
	bool operator==(const SampleInner& other) const { return m_iCount == other.m_iCount && m_sLabel == other.m_sLabel; }
};

// One property per value form of the JSON rules.
class ValueSampler : public Entity
{
	RTTR_ENABLE(Entity)
public:
	explicit ValueSampler(World* pWorld) : Entity(pWorld) {}

	bool m_bFlag = false;
	std::string m_sText;
	float m_fFloat = 0.0f;
	double m_dDouble = 0.0;
	unsigned short m_usSmall = 0;
	unsigned int m_uiUnsigned = 0;
	uint64_t m_uiBig = 0;
	short m_sShort = 0;
	int m_iInt = 0;
	int64_t m_iBig = 0;
	glm::vec3 m_vPosition = glm::vec3(0.0f);
	glm::uvec3 m_vCells = glm::uvec3(0u);
	glm::vec2 m_vUv = glm::vec2(0.0f);
	glm::uvec2 m_vSize = glm::uvec2(0u);
	VColor m_Color;
	Entity* m_pTarget = nullptr;
	Component* m_pPart = nullptr;
	TSubclass<MonsterDouble> m_MonsterClass;
	E_SampleMood m_eMood = SM_CALM;
	std::map<int, int> m_IntMap;
	std::map<std::string, std::vector<int>> m_ListMap;
	std::array<int, 2> m_Pair = {0, 0};
	std::vector<int> m_Numbers;
	std::vector<Entity*> m_Targets;
	std::map<float, std::string> m_FloatKeys;
	SampleInner m_Inner;
	std::vector<WeaponManagerDouble::Type> m_Weapons;
	const int m_iReadOnly = 42;
	int GetReadOnly() const { return m_iReadOnly; }
};
} // namespace tes::test
