/*
 * Pins down how a class choice held by a VClass or TSubclass is restricted, instantiated and
 * copied. A choice goes in by name or by type, m_Type and m_sTypeName show whether it was taken,
 * and Instantiate or InstantiateSelected then puts an object in m_pInstance.
 * PickupDouble::s_iAlive is shared by the tests, so those that create pickups do it in an inner
 * scope and expect 0 after it. The fixture registers the doubles before each test.
 */
#include "core/reflection/VClass.h"
#include "reflection/ReflectionDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tes::test;

namespace
{
class VClassTest : public testing::Test
{
protected:
	void SetUp() override { ForceReflectionDoubles(); }
};

// Compares the registered name, which can differ from the C++ one: LevelEntryDouble is registered
// as "Level Entry Double".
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
	value.SetInstantiateTypeName("MonsterDouble");
	EXPECT_EQ(value.m_sTypeName, "VClass");
	value.SetInstantiateTypeName("Weapon Type Double");
	// An accepted choice also moves m_Type, so the next name is tested against this narrower class
	// and no longer against VClass.
	EXPECT_EQ(value.m_Type, rttr::type::get<WeaponManagerDouble::Type>());
	EXPECT_EQ(value.m_sTypeName, "Weapon Type Double");
	// Once narrowed, a sibling class is refused.
	value.SetInstantiateTypeName("Level Entry Double");
	EXPECT_EQ(value.m_sTypeName, "Weapon Type Double");
	// A fresh VClass does offer this class, so the refusal above comes from the narrowing and not
	// from a missing registration.
	EXPECT_TRUE(Contains(VClass().GetDerivedTypes(), "Level Entry Double"));
}

TEST_F(VClassTest, SubclassMovesWithinItsBase)
{
	TSubclass<MonsterDouble> choice;
	EXPECT_TRUE(choice.IsSubClass());
	EXPECT_EQ(choice.m_sTypeName, "MonsterDouble");
	EXPECT_TRUE(choice.IsSame());

	choice.SetInstantiateTypeName("ZombieDouble");
	EXPECT_EQ(choice.GetInstantiateType(), rttr::type::get<ZombieDouble>());
	// The base given as template argument is kept apart from the choice: it stays MonsterDouble
	// while the choice moves to ZombieDouble. IsSame is true only while the two agree.
	EXPECT_EQ(choice.GetInnerType(), rttr::type::get<MonsterDouble>());
	EXPECT_FALSE(choice.IsSame());

	for (const char* szOutside : {"Entity", "NoSuchClass", "HealthDouble"})
	{
		// Each round selects ZombieDouble first, so the checks show what a refused name leaves
		// behind: the old name stays and m_Type is the base. Entity lies above the base, so it is
		// refused too.
		choice.SetInstantiateTypeName("ZombieDouble");
		choice.SetInstantiateTypeName(szOutside);
		EXPECT_EQ(choice.m_Type, rttr::type::get<MonsterDouble>()) << szOutside;
		EXPECT_EQ(choice.m_sTypeName, "ZombieDouble") << szOutside;
	}
	EXPECT_TRUE(Contains(choice.GetDerivedTypes(), "ZombieDouble"));
}

TEST_F(VClassTest, SetInstantiateTypeTestsAgainstTheBase)
{
	TSubclass<MonsterDouble> choice;
	choice.SetInstantiateType(rttr::type::get<HealthDouble>());
	EXPECT_EQ(choice.m_sTypeName, "MonsterDouble");
	choice.SetInstantiateType(rttr::type::get<ZombieDouble>());
	EXPECT_EQ(choice.m_sTypeName, "ZombieDouble");

	// Without a template argument the base is VClass itself, so MonsterDouble is refused here
	// although the TSubclass above is built on it.
	VClass value;
	value.SetInstantiateType(rttr::type::get<MonsterDouble>());
	EXPECT_EQ(value.m_sTypeName, "VClass");
	value.SetInstantiateType(rttr::type::get<LevelEntryDouble>());
	EXPECT_EQ(value.m_sTypeName, "Level Entry Double");
}

TEST_F(VClassTest, InstantiateNeedsAnArgumentFreeConstructor)
{
	TSubclass<MonsterDouble> monsters;
	// Creating a MonsterDouble takes a world, so there is no argument-free constructor to call,
	// and the failure leaves m_pInstance null.
	EXPECT_FALSE(monsters.Instantiate());
	EXPECT_EQ(monsters.m_pInstance, nullptr);

	{
		TSubclass<PickupDouble> pickups;
		pickups.SetInstantiateTypeName("HealthPickupDouble");
		ASSERT_TRUE(pickups.InstantiateSelected());
		EXPECT_NE(dynamic_cast<HealthPickupDouble*>(pickups.m_pInstance), nullptr);
		ASSERT_TRUE(pickups.Instantiate()); // replaces the first object
		// A count of 2 would mean that the replaced object had leaked.
		EXPECT_EQ(PickupDouble::s_iAlive, 1);
	}
	EXPECT_EQ(PickupDouble::s_iAlive, 0);
}

// Copies never share an instance, whether copy-constructed or assigned.
TEST_F(VClassTest, CopiesOwnTheirInstances)
{
	{
		TSubclass<PickupDouble> original;
		original.SetInstantiateTypeName("HealthPickupDouble");
		ASSERT_TRUE(original.InstantiateSelected());

		// The copy creates its own object of the chosen class. With a shared pointer both holders
		// would delete the same object at the end of the scope.
		TSubclass<PickupDouble> copied(original);
		EXPECT_NE(copied.m_pInstance, nullptr);
		EXPECT_NE(copied.m_pInstance, original.m_pInstance);
		EXPECT_NE(dynamic_cast<HealthPickupDouble*>(copied.m_pInstance), nullptr);

		// Given an object of its own first, so that the assignment has something to replace.
		TSubclass<PickupDouble> assigned;
		ASSERT_TRUE(assigned.Instantiate());
		assigned = original;
		EXPECT_NE(assigned.m_pInstance, nullptr);
		EXPECT_NE(assigned.m_pInstance, original.m_pInstance);
		EXPECT_EQ(assigned.m_sTypeName, "HealthPickupDouble");
		// Self-assignment must not delete the object before copying from it. The count of 3 stands
		// for original, copied and assigned.
		assigned = assigned;
		EXPECT_EQ(PickupDouble::s_iAlive, 3);

		TSubclass<PickupDouble> empty;
		// Assigning from a holder without an instance deletes the target's object, so 3 becomes 2.
		assigned = empty;
		EXPECT_EQ(assigned.m_pInstance, nullptr);
		EXPECT_EQ(PickupDouble::s_iAlive, 2);
	}
	EXPECT_EQ(PickupDouble::s_iAlive, 0);
}

TEST_F(VClassTest, SpawnerRestrictsToMonsters)
{
	SpawnerDouble spawner(nullptr);
	EXPECT_EQ(spawner.m_MonsterClass.GetInnerType(), rttr::type::get<MonsterDouble>());
	// The registered setter is virtual: through reflection a TSubclass still applies its own rule.
	rttr::variant value = spawner.m_MonsterClass;
	const rttr::property name = rttr::type::get<VClass>().get_property("InstantiateType");
	// True means that the setter ran, not that the class was accepted: this name is refused and
	// still returns true.
	EXPECT_TRUE(name.set_value(value, std::string("Weapon Type Double")));
	EXPECT_EQ(value.get_value<TSubclass<MonsterDouble>>().m_Type, rttr::type::get<MonsterDouble>());
	EXPECT_TRUE(name.set_value(value, std::string("ZombieDouble")));
	EXPECT_EQ(value.get_value<TSubclass<MonsterDouble>>().m_sTypeName, "ZombieDouble");
}
