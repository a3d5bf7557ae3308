/*
 * Single property values are written to JSON and read back through a ValueSampler, which has a
 * property for each value form under test. Write gives the class document of a sampler, and Read
 * feeds one JSON text to one named property. References to entities and components are not set
 * while reading: a hook installed by the fixture collects them in m_Pending, where tests check the
 * ID, type and list index. Refused values must leave the property as it was and be logged, so the
 * recorder's message count is part of many checks.
 */
#include "core/playerprefs/PlayerPrefs.h"
#include "core/serialization/JsonSerializer.h"
#include "reflection/ReflectionDoubles.h"
#include "serialization/SerializationHelpers.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace tes::test;

namespace
{
class ValueRules : public testing::Test
{
protected:
	void SetUp() override
	{
		ForceReflectionDoubles();
		// The hook captures this fixture but is stored outside it. TearDown has to reset it, or a
		// later read could call into a destroyed fixture.
		tes::serialization::GetReferenceHooks().m_AddPendingReference = [this](World* pWorld, PendingReference&& ref) {
			EXPECT_EQ(pWorld, &m_World);
			m_Pending.push_back(std::move(ref));
		};
	}
	void TearDown() override { tes::serialization::GetReferenceHooks() = ReferenceHooks(); }

	// The "Data" object of the sampler's class document.
	rapidjson::Document Write(ValueSampler& sampler)
	{
		// The whole document is returned, so callers pick out "Data" or "Type" themselves.
		rapidjson::Document document;
		document.Parse(m_Serializer.WriteClassText(sampler).c_str());
		EXPECT_TRUE(document.IsObject());
		return document;
	}

	// Reads one property of the sampler from a JSON text, with references going to m_World.
	void Read(ValueSampler& sampler, const char* szProperty, const char* szJson)
	{
		// A failing ASSERT here leaves only this function. The calling test goes on with an
		// unchanged sampler.
		rapidjson::Document json;
		json.Parse(szJson);
		ASSERT_FALSE(json.HasParseError()) << szJson;
		const rttr::property property = rttr::type::get<ValueSampler>().get_property(szProperty);
		ASSERT_TRUE(property.is_valid()) << szProperty;
		m_Serializer.ReadProperty(&m_World, json, property, sampler);
	}

	Logger m_Logger;
	LogRecorder m_Log{m_Logger};
	JsonSerializer m_Serializer{nullptr, &m_Logger};
	World m_World{nullptr};
	std::vector<PendingReference> m_Pending;
};

// Fills the sampler with values at the edge of their types where there is one: 65535, -32768, the
// largest uint64_t and the smallest int64_t. The sampler keeps plain pointers to target and part,
// so both must outlive any write of it.
void Fill(ValueSampler& sampler, Entity& target, Component& part)
{
	sampler.m_bFlag = true;
	sampler.m_sText = "hello \"world\"";
	sampler.m_fFloat = 0.1f;
	sampler.m_dDouble = 0.25;
	sampler.m_usSmall = 65535;
	sampler.m_uiUnsigned = 4000000000u;
	sampler.m_uiBig = std::numeric_limits<uint64_t>::max();
	sampler.m_sShort = -32768;
	sampler.m_iInt = -7;
	sampler.m_iBig = std::numeric_limits<int64_t>::min();
	sampler.m_vPosition = glm::vec3(1.5f, -2.0f, 3.25f);
	sampler.m_vCells = glm::uvec3(1, 2, 3);
	sampler.m_vUv = glm::vec2(0.5f, 0.75f);
	sampler.m_vSize = glm::uvec2(1280, 720);
	sampler.m_Color = VColor{255, 0, 0, 255};
	sampler.m_pTarget = &target;
	sampler.m_pPart = &part;
	sampler.m_MonsterClass.SetInstantiateTypeName("ZombieDouble");
	sampler.m_eMood = SM_ANGRY;
	sampler.m_IntMap = {{3, 30}, {10, 100}};
	sampler.m_ListMap = {{"a", {1, 2}}};
	sampler.m_Pair = {4, 5};
	sampler.m_Numbers = {9, 8, 7};
	sampler.m_Targets = {&target, nullptr};
	sampler.m_FloatKeys = {{1.5f, "one and a half"}};
	sampler.m_Inner.m_iCount = 3;
	sampler.m_Inner.m_sLabel = "inner";
	sampler.m_Weapons.resize(1);
	sampler.m_Weapons[0].SetInstantiateTypeName("Weapon Type Double");
}
} // namespace

TEST_F(ValueRules, WrittenForms)
{
	MonsterDouble target(nullptr);
	target.m_uiID = 12;
	// The owner's ID differs from the target's, so 40 under "Part" can only come from the
	// component's owner and not from the "Target" reference.
	MonsterDouble owner(nullptr);
	owner.m_uiID = 40;
	HealthDouble part(&owner);
	ValueSampler sampler(nullptr);
	Fill(sampler, target, part);
	const rapidjson::Document document = Write(sampler);
	const rapidjson::Value& data = document["Data"];

	EXPECT_STREQ(document["Type"].GetString(), "ValueSampler");
	EXPECT_EQ(data.MemberBegin()->name, "ID"); // base-class properties first
	EXPECT_TRUE(data["Flag"].GetBool());
	EXPECT_TRUE(data["Float"].IsDouble());
	EXPECT_EQ(data["Float"].GetDouble(), double(0.1f));
	EXPECT_EQ(data["Big Unsigned"].GetUint64(), std::numeric_limits<uint64_t>::max());
	EXPECT_EQ(data["Big Int"].GetInt64(), std::numeric_limits<int64_t>::min());
	// The colour is packed into one number with 255 in its highest and lowest byte: 255 * 16777216
	// + 255 = 4278190335.
	EXPECT_EQ(data["Color"].GetUint(), 4278190335u);
	EXPECT_EQ(data["Target"].GetInt(), 12);
	EXPECT_EQ(data["Part"].GetInt(), 40); // a component is written as its owner's ID
	EXPECT_STREQ(data["Mood"].GetString(), "SM_ANGRY");
	EXPECT_STREQ(data["Monster Class"]["InstantiateType"].GetString(), "ZombieDouble");
	// An EntityRef of -1 stands for no entity, as does the null element of "Targets" below.
	EXPECT_EQ(data["Monster Class"]["EntityRef"].GetInt(), -1);
	EXPECT_EQ(data["Int Map"]["3"].GetInt(), 30);
	EXPECT_EQ(data["Int Map"]["10"].GetInt(), 100);
	// A float key becomes text with six decimals, so 1.5 has to be looked up as "1.500000".
	EXPECT_STREQ(data["Float Keys"]["1.500000"].GetString(), "one and a half");
	EXPECT_EQ(data["Targets"][1].GetInt(), -1);
	EXPECT_EQ(data["Inner"]["Count"].GetInt(), 3);
	EXPECT_EQ(data["Read Only"].GetInt(), 42);
	EXPECT_EQ(data["Cells"].Size(), 3u);

	// A value without a registered name is written as an empty string and not as a number.
	sampler.m_eMood = SM_UNNAMED;
	EXPECT_STREQ(Write(sampler)["Data"]["Mood"].GetString(), "");

	// The float text is the 64-bit widening of the float; whole values keep their decimal point.
	sampler.m_dDouble = 60.0;
	const std::string sText = m_Serializer.WriteClassText(sampler);
	EXPECT_NE(sText.find("\"Float\": 0.10000000149011612,"), std::string::npos);
	EXPECT_NE(sText.find("\"Double\": 60.0,"), std::string::npos);
}

// Every value form written and read back; references are recorded, not set.
TEST_F(ValueRules, RoundTripOfEveryForm)
{
	MonsterDouble target(nullptr);
	target.m_uiID = 12;
	HealthDouble part(&target);
	ValueSampler original(nullptr);
	Fill(original, target, part);
	const rapidjson::Document document = Write(original);

	ValueSampler copy(nullptr);
	const rapidjson::Value& data = document["Data"];
	// Goes through the properties as the serializer lists them, so the order of the recorded
	// references below follows the order of registration.
	for (const rttr::property& property : rttr::type::get<ValueSampler>().get_properties())
		m_Serializer.ReadProperty(&m_World, data[property.get_name().data()], property, copy);

	EXPECT_EQ(copy.m_bFlag, original.m_bFlag);
	EXPECT_EQ(copy.m_sText, original.m_sText);
	EXPECT_EQ(copy.m_fFloat, original.m_fFloat);
	EXPECT_EQ(copy.m_dDouble, original.m_dDouble);
	EXPECT_EQ(copy.m_usSmall, original.m_usSmall);
	EXPECT_EQ(copy.m_uiUnsigned, original.m_uiUnsigned);
	EXPECT_EQ(copy.m_uiBig, original.m_uiBig);
	EXPECT_EQ(copy.m_sShort, original.m_sShort);
	EXPECT_EQ(copy.m_iInt, original.m_iInt);
	EXPECT_EQ(copy.m_iBig, original.m_iBig);
	EXPECT_EQ(copy.m_vPosition, original.m_vPosition);
	EXPECT_EQ(copy.m_vCells, original.m_vCells);
	EXPECT_EQ(copy.m_vUv, original.m_vUv);
	EXPECT_EQ(copy.m_vSize, original.m_vSize);
	EXPECT_EQ(copy.m_Color, original.m_Color);
	EXPECT_EQ(copy.m_MonsterClass.m_sTypeName, "ZombieDouble");
	// Reading the name alone is not enough: the class it names must be looked up as well.
	EXPECT_EQ(copy.m_MonsterClass.m_Type, rttr::type::get<ZombieDouble>());
	EXPECT_EQ(copy.m_eMood, original.m_eMood);
	EXPECT_EQ(copy.m_IntMap, original.m_IntMap);
	EXPECT_TRUE(copy.m_ListMap.empty()); // containers as map items are refused
	EXPECT_EQ(copy.m_Pair, original.m_Pair);
	EXPECT_EQ(copy.m_Numbers, original.m_Numbers);
	EXPECT_EQ(copy.m_FloatKeys, original.m_FloatKeys);
	EXPECT_EQ(copy.m_Inner, original.m_Inner);
	ASSERT_EQ(copy.m_Weapons.size(), 1u);
	EXPECT_EQ(copy.m_Weapons[0].m_sTypeName, "Weapon Type Double");

	// Target, Part and the first Targets element wait as references; -1 is recorded as all ones.
	EXPECT_EQ(copy.m_pTarget, nullptr);
	EXPECT_EQ(copy.m_pPart, nullptr);
	ASSERT_EQ(copy.m_Targets.size(), 2u);
	EXPECT_EQ(copy.m_Targets[0], nullptr);
	// One for "Target", one for "Part" and two for "Targets", as the null element is recorded too.
	// An index of -1 means that the property itself is the reference; 0 and 1 are positions in the
	// list.
	ASSERT_EQ(m_Pending.size(), 4u);
	EXPECT_EQ(m_Pending[0].m_Property.get_name(), "Target");
	EXPECT_EQ(m_Pending[0].m_uiEntityId, 12u);
	EXPECT_EQ(m_Pending[0].m_iIndex, -1);
	EXPECT_EQ(m_Pending[1].m_Type, rttr::type::get<Component*>());
	EXPECT_EQ(m_Pending[2].m_Property.get_name(), "Targets");
	EXPECT_EQ(m_Pending[2].m_Type, rttr::type::get<Entity*>());
	EXPECT_EQ(m_Pending[2].m_iIndex, 0);
	EXPECT_EQ(m_Pending[3].m_uiEntityId, std::numeric_limits<uint64_t>::max());
	EXPECT_EQ(m_Pending[3].m_iIndex, 1);
	EXPECT_EQ(m_Log.Count("Associative containers cannot have containers as their value. See type: " +
				  rttr::type::get<std::map<std::string, std::vector<int>>>().get_name().to_string()),
		1u);
}

// Each row: property, JSON, whether the property changes.
TEST_F(ValueRules, ReadAcceptsOnlyTheMatchingKind)
{
	struct Case
	{
		const char* szProperty;
		const char* szJson;
		bool bChanges;
	};
	// Whole numbers are taken as floats, but 2.0 is refused for an int. Numbers must also fit:
	// 1e39 is beyond a float, and 3000000000 is above the int limit of 2147483647. A vector needs
	// at least three readable items here and ignores a fourth.
	const Case cases[] = {
		{"Float", "5", true},
		{"Float", "5.0", true},
		{"Float", "1e39", false},
		{"Float", "\"5.0\"", false},
		{"Double", "2", true},
		{"Double", "2.5", true},
		{"Int", "2.0", false},
		{"Int", "3000000000", false},
		{"Int", "-4", true},
		{"Unsigned", "-1", false},
		{"Unsigned", "4294967295", true},
		{"Big Unsigned", "18446744073709551615", true},
		{"Flag", "1", false},
		{"Flag", "true", true},
		{"Text", "3", false},
		{"Text", "\"x\"", true},
		{"Position", "[1, 2]", false},
		{"Position", "[1, 2.5, 3, 9]", true},
		{"Position", "[1, \"a\", 3]", false},
		{"Cells", "[1.0, 2, 3]", false},
		{"Cells", "[1, 2, 3]", true},
		{"Size", "{}", false},
		{"Color", "-5", false},
		{"Color", "4278190335", true},
		{"Mood", "\"SM_FURIOUS\"", false},
		{"Mood", "1", false},
		{"Mood", "\"SM_ANGRY\"", true},
		{"Inner", "[]", false},
		{"Inner", "{\"Count\": 2}", true},
		{"Monster Class", "5", false},
		{"Numbers", "{}", false},
		{"Int Map", "[]", false},
		{"Read Only", "7", false},
		{"Target", "\"12\"", false},
	};
	for (const Case& c : cases)
	{
		// Each row starts from a new sampler and compares the written form before and after. A row
		// marked as changing therefore needs a JSON value that differs from the sampler's default.
		ValueSampler sampler(nullptr);
		const rttr::property property = rttr::type::get<ValueSampler>().get_property(c.szProperty);
		const rapidjson::Document before = Write(sampler);
		// Counted after the first write and compared after the second, so a message logged by
		// writing would fail the row as well.
		const size_t uiLogged = m_Log.m_Messages.size();
		Read(sampler, c.szProperty, c.szJson);
		const rapidjson::Document after = Write(sampler);
		EXPECT_EQ(before["Data"][c.szProperty] != after["Data"][c.szProperty], c.bChanges)
			<< c.szProperty << " <- " << c.szJson;
		// Every refused value is told, with its key; references wait instead of being read.
		const bool bReference = std::string(c.szProperty) == "Target";
		ASSERT_EQ(m_Log.m_Messages.size(), uiLogged + (c.bChanges || bReference ? 0 : 1))
			<< c.szProperty << " <- " << c.szJson;
		if (!c.bChanges && !bReference)
		{
			const std::string& sLogged = m_Log.m_Messages.back().m_sMessage;
			EXPECT_NE(sLogged.find(std::string("\"") + c.szProperty + "\""), std::string::npos) << sLogged;
		}
		(void)property;
	}
	// The text "12" given to "Target" is not an ID, so it leaves no record behind.
	EXPECT_TRUE(m_Pending.empty());
}

TEST_F(ValueRules, FloatKeepsItsExactValue)
{
	ValueSampler sampler(nullptr);
	sampler.m_fFloat = 0.1f;
	const rapidjson::Document document = Write(sampler);
	ValueSampler copy(nullptr);
	// Goes through a whole document instead of one property. The text holds the widened double,
	// and narrowing it gives back the same float.
	m_Serializer.ApplyClassDocument(&copy, document);
	EXPECT_EQ(copy.m_fFloat, 0.1f);
}

TEST_F(ValueRules, MapKeepsExistingItemsAndLogsEachDuplicate)
{
	ValueSampler sampler(nullptr);
	sampler.m_IntMap = {{3, 1}};
	Read(sampler, "Int Map", R"({"3": 30, "10": 100, "x": 5, "4.5": 1})");
	// Key 3 exists and keeps its 1, and 10 is added. "x" and "4.5" are not whole-number keys, so
	// together with the duplicate 3 there are three log lines.
	EXPECT_EQ(sampler.m_IntMap, (std::map<int, int>{{3, 1}, {10, 100}}));
	EXPECT_EQ(m_Log.Count("Failed to set associative container item. See type: " +
				  rttr::type::get<std::map<int, int>>().get_name().to_string()),
		3u);
}

TEST_F(ValueRules, SequentialContainers)
{
	ValueSampler sampler(nullptr);
	sampler.m_Numbers = {1, 2, 3};
	Read(sampler, "Numbers", "[]");
	EXPECT_TRUE(sampler.m_Numbers.empty());
	// The vector is empty at this point, so resizing it to three makes zeros, and the slot of the
	// unreadable "x" stays 0.
	Read(sampler, "Numbers", "[4, \"x\", 6]");
	EXPECT_EQ(sampler.m_Numbers, (std::vector<int>{4, 0, 6})); // the unreadable element keeps the resize value

	// A std::array cannot grow, so the first two elements are stored and the third is logged as
	// one failed item.
	Read(sampler, "Pair", "[7, 8, 9]");
	EXPECT_EQ(sampler.m_Pair, (std::array<int, 2>{7, 8}));
	EXPECT_EQ(m_Log.Count("Failed to set sequential container item. See type: " +
				  rttr::type::get<std::array<int, 2>>().get_name().to_string()),
		1u);
}

// References are kept only for a holder that is not a VClass value and only with a world.
TEST_F(ValueRules, ReferencesNeedAWorldAndAnObjectHolder)
{
	ValueSampler sampler(nullptr);
	// The type name is taken over, but the reference inside the class value is not recorded, even
	// though Read passes a world.
	Read(sampler, "Monster Class", R"({"EntityRef": 5, "InstantiateType": "ZombieDouble"})");
	EXPECT_TRUE(m_Pending.empty());
	EXPECT_EQ(sampler.m_MonsterClass.m_sTypeName, "ZombieDouble");

	rapidjson::Document json;
	json.Parse("5");
	// Here the holder would do but there is no world. The next read differs only in passing one,
	// and that is enough for a record.
	m_Serializer.ReadProperty(nullptr, json, rttr::type::get<ValueSampler>().get_property("Target"), sampler);
	EXPECT_TRUE(m_Pending.empty());

	Read(sampler, "Target", "5");
	ASSERT_EQ(m_Pending.size(), 1u);
	// The record points at the sampler itself and not at a copy, so the holder must still exist
	// when the reference is connected.
	EXPECT_EQ(m_Pending[0].m_Object.try_convert<ValueSampler>(), &sampler);
}

TEST_F(ValueRules, PairsAsMapItems)
{
	// Pairs are written by their held value; read values make new pairs.
	rapidjson::Document document;
	PlayerPrefs::PlayerPair<int> intPair(1);
	PlayerPrefs::PlayerPair<float> floatPair(0.25f);
	PlayerPrefs::PlayerPair<std::string> stringPair("0.500000");
	PlayerPrefs::Pair otherPair;
	// The pointers have the type of the base class, so the writer has to find the held value from
	// the object. The text "0.500000" must stay a string, and a plain Pair or a null pointer gives
	// an empty object.
	const struct
	{
		PlayerPrefs::Pair* pPair;
		const char* szJson;
	} cases[] = {{&intPair, "1"}, {&floatPair, "0.25"}, {&stringPair, "\"0.500000\""}, {&otherPair, "{}"}, {nullptr, "{}"}};
	for (const auto& c : cases)
	{
		rapidjson::Value json;
		// The value may keep its memory in the document's allocator, so the document is declared
		// outside the loop and outlives each value.
		m_Serializer.WriteVariant(json, rttr::variant(c.pPair), document.GetAllocator());
		rapidjson::Document expected;
		expected.Parse(c.szJson);
		EXPECT_TRUE(json == expected) << c.szJson;
	}
}
