#include "core/reflection/VClass.h"
#include "reflection/ReflectionDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
class VClassTest : public testing::Test
{
protected:
	void SetUp() override { ForceReflectionDoubles(); }
};

bool Contains(const rttr::array_range<rttr::type>& range, const char* szName)
{
	return std::any_of(range.begin(), range.end(), [&](const rttr::type& t) { return t.get_name() == szName; });
}
} // namespace

TEST_F(VClassTest, DefaultsAndRegisteredMembers)
{
	VClass value;
	EXPECT_FALSE(value.IsSubClass());
	EXPECT_FALSE(value.m_bShouldInstantiate);
	EXPECT_EQ(value.m_Type, rttr::type::get<VClass>());
	EXPECT_EQ(value.m_sTypeName, "VClass");
	EXPECT_EQ(value.m_pEntityRef, nullptr);
	EXPECT_FALSE(value.Instantiate());
	EXPECT_FALSE(value.IsSame());

	const rttr::type type = rttr::type::get<VClass>();
	for (const char* szMethod : {"Instantiate", "SetInstantiateType", "IsSubClass", "IsSame", "GetInnerType", "GetDerivedTypes"})
		EXPECT_TRUE(type.get_method(szMethod).is_valid()) << szMethod;
}

TEST_F(VClassTest, PlainVClassOnlyNarrows)
{
	VClass value;
	value.SetInstantiateTypeName("Monster");
	EXPECT_EQ(value.m_sTypeName, "VClass");
	value.SetInstantiateTypeName("Weapon Type");
	EXPECT_EQ(value.m_Type, rttr::type::get<WeaponManager::Type>());
	EXPECT_EQ(value.m_sTypeName, "Weapon Type");
	// Once narrowed, a sibling class is refused.
	value.SetInstantiateTypeName("Level Select World");
	EXPECT_EQ(value.m_sTypeName, "Weapon Type");
	EXPECT_TRUE(Contains(VClass().GetDerivedTypes(), "Level Select World"));
}

TEST_F(VClassTest, SubclassMovesWithinItsBase)
{
	TSubclass<Monster> choice;
	EXPECT_TRUE(choice.IsSubClass());
	EXPECT_EQ(choice.m_sTypeName, "Monster");
	EXPECT_TRUE(choice.IsSame());

	choice.SetInstantiateTypeName("Zombie");
	EXPECT_EQ(choice.GetInstantiateType(), rttr::type::get<Zombie>());
	EXPECT_EQ(choice.GetInnerType(), rttr::type::get<Monster>());
	EXPECT_FALSE(choice.IsSame());

	for (const char* szOutside : {"Entity", "NoSuchClass", "HealthComponent"})
	{
		choice.SetInstantiateTypeName("Zombie");
		choice.SetInstantiateTypeName(szOutside);
		EXPECT_EQ(choice.m_Type, rttr::type::get<Monster>()) << szOutside;
		EXPECT_EQ(choice.m_sTypeName, "Zombie") << szOutside;
	}
	EXPECT_TRUE(Contains(choice.GetDerivedTypes(), "Zombie"));
}

TEST_F(VClassTest, SetInstantiateTypeTestsAgainstTheBase)
{
	TSubclass<Monster> choice;
	choice.SetInstantiateType(rttr::type::get<HealthComponent>());
	EXPECT_EQ(choice.m_sTypeName, "Monster");
	choice.SetInstantiateType(rttr::type::get<Zombie>());
	EXPECT_EQ(choice.m_sTypeName, "Zombie");

	VClass value;
	value.SetInstantiateType(rttr::type::get<Monster>());
	EXPECT_EQ(value.m_sTypeName, "VClass");
	value.SetInstantiateType(rttr::type::get<LevelSelectWorld>());
	EXPECT_EQ(value.m_sTypeName, "Level Select World");
}

TEST_F(VClassTest, InstantiateNeedsAnArgumentFreeConstructor)
{
	TSubclass<Monster> monsters;
	EXPECT_FALSE(monsters.Instantiate());
	EXPECT_EQ(monsters.m_pInstance, nullptr);

	{
		TSubclass<Pickup> pickups;
		pickups.SetInstantiateTypeName("HealthPickup");
		ASSERT_TRUE(pickups.InstantiateSelected());
		EXPECT_NE(dynamic_cast<HealthPickup*>(pickups.m_pInstance), nullptr);
		ASSERT_TRUE(pickups.Instantiate()); // replaces the first object
		EXPECT_EQ(Pickup::s_iAlive, 1);
	}
	EXPECT_EQ(Pickup::s_iAlive, 0);
}

// Copies never share an instance, whether copy-constructed or assigned.
TEST_F(VClassTest, CopiesOwnTheirInstances)
{
	{
		TSubclass<Pickup> original;
		original.SetInstantiateTypeName("HealthPickup");
		ASSERT_TRUE(original.InstantiateSelected());

		TSubclass<Pickup> copied(original);
		EXPECT_NE(copied.m_pInstance, nullptr);
		EXPECT_NE(copied.m_pInstance, original.m_pInstance);
		EXPECT_NE(dynamic_cast<HealthPickup*>(copied.m_pInstance), nullptr);

		TSubclass<Pickup> assigned;
		ASSERT_TRUE(assigned.Instantiate());
		assigned = original;
		EXPECT_NE(assigned.m_pInstance, nullptr);
		EXPECT_NE(assigned.m_pInstance, original.m_pInstance);
		EXPECT_EQ(assigned.m_sTypeName, "HealthPickup");
		assigned = assigned;
		EXPECT_EQ(Pickup::s_iAlive, 3);

		TSubclass<Pickup> empty;
		assigned = empty;
		EXPECT_EQ(assigned.m_pInstance, nullptr);
		EXPECT_EQ(Pickup::s_iAlive, 2);
	}
	EXPECT_EQ(Pickup::s_iAlive, 0);
}

TEST_F(VClassTest, SpawnerRestrictsToMonsters)
{
	Spawner spawner(nullptr);
	EXPECT_EQ(spawner.m_MonsterClass.GetInnerType(), rttr::type::get<Monster>());
	// The registered setter is virtual: through reflection a TSubclass still applies its own rule.
	rttr::variant value = spawner.m_MonsterClass;
	const rttr::property name = rttr::type::get<VClass>().get_property("InstantiateType");
	EXPECT_TRUE(name.set_value(value, std::string("Weapon Type")));
	EXPECT_EQ(value.get_value<TSubclass<Monster>>().m_Type, rttr::type::get<Monster>());
	EXPECT_TRUE(name.set_value(value, std::string("Zombie")));
	EXPECT_EQ(value.get_value<TSubclass<Monster>>().m_sTypeName, "Zombie");
}
