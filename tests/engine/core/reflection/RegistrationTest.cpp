/*
 * Checks what the engine's RTTR registrations look like to a program that links the library: types
 * are looked up by name, property lists are compared in order, and objects are created through
 * reflection. PropertyNames supplies the ordered lists, and MakeAccessModifierKey gives the key
 * for metadata lookups. The tests share RTTR's global type registry, so those that use a test
 * double call ForceReflectionDoubles before they look it up.
 */
#include "core/ProjectSettings.h"
#include "core/Settings.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/reflection/ReflectionKeys.h"
#include "reflection/ReflectionDoubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tes::test;

namespace
{
// Keeps the order in which RTTR yields the properties, so comparing with a vector checks order as
// well as content. RTTR lists inherited properties too.
std::vector<std::string> PropertyNames(const rttr::type& type)
{
	std::vector<std::string> names;
	for (const rttr::property& property : type.get_properties())
		names.push_back(property.get_name().to_string());
	return names;
}
} // namespace

// The engine is a shared library: its registrations must be visible in a program that links it.
TEST(Registration, EveryEngineClassIsFoundByItsName)
{
	for (const char* szName : {"VClass", "Settings", "BaseSettings", "ProjectSettings", "PlayerPrefs",
			 "PlayerPrefs::Pair", "E_PlatformType", "E_RenderingAPI", "E_AudioAPI", "RttrAccessModifier",
			 "MetaData_Transform_Mode", "RttrPropertyType"})
	{
		const rttr::type type = rttr::type::get_by_name(szName);
		// An unknown name gives an invalid type and no exception, so the loop goes on and the
		// streamed name tells which entry is missing.
		EXPECT_TRUE(type.is_valid()) << szName;
		EXPECT_EQ(type.get_name().to_string(), szName);
	}
	EXPECT_TRUE(rttr::type::get_by_name("E_PlatformType").is_enumeration());
	EXPECT_TRUE(rttr::type::get_by_name("RttrAccessModifier").get_enumeration().get_names().empty());
}

TEST(Registration, MetadataKeysHoldTheirStrings)
{
	EXPECT_EQ(MakeAccessModifierKey().get_value<std::string>(), "RttrAccessModifier");
	EXPECT_EQ(MakeTooltipKey().get_value<std::string>(), "Tooltip");
}

TEST(Registration, SettingsPropertiesInOrderWithoutMetadata)
{
	const rttr::type type = rttr::type::get<Settings>();
	const std::vector<std::string> expected = {"Title", "WorldFileExtension", "EngineAssetsPath", "FontPath",
		"PlatformType", "RenderApiType", "AudioApiType", "FixedTimeStep", "FrameLimit", "EnableVSync", "FXAAEnabled",
		"ShadowsEnabled", "ResolutionScale", "Fullscreen", "InitialWindowSize"};
	EXPECT_EQ(PropertyNames(type), expected);
	// get_metadata gives an invalid variant when the key is absent, so is_valid is what tells a
	// missing modifier from one whose value is 0.
	for (const rttr::property& property : type.get_properties())
		EXPECT_FALSE(property.get_metadata(MakeAccessModifierKey()).is_valid()) << property.get_name();
}

TEST(Registration, ProjectSettingsAndPlayerPrefsProperties)
{
	// The base adds no properties, so the two names expected of ProjectSettings below are its own.
	EXPECT_TRUE(rttr::type::get<BaseSettings>().get_properties().empty());
	const rttr::type project = rttr::type::get<ProjectSettings>();
	EXPECT_EQ(PropertyNames(project), (std::vector<std::string>{"DefaultMap", "ContentFolderPath"}));
	for (const rttr::property& property : project.get_properties())
		EXPECT_EQ(property.get_metadata(MakeAccessModifierKey()).to_int(), 0);
	EXPECT_TRUE(project.is_derived_from(rttr::type::get<BaseSettings>()));

	const rttr::type prefs = rttr::type::get<PlayerPrefs>();
	EXPECT_EQ(PropertyNames(prefs), (std::vector<std::string>{"PlayerPreferences"}));
	EXPECT_FALSE(prefs.get_property("PlayerPreferences").get_metadata(MakeAccessModifierKey()).is_valid());
}

// The plain form is registered first, so default creation gives a value or a raw pointer, not a shared one.
TEST(Registration, DefaultCreationGivesThePlainForm)
{
	EXPECT_EQ(rttr::type::get<Settings>().create().get_type(), rttr::type::get<Settings>());
	EXPECT_EQ(rttr::type::get<VClass>().create().get_type(), rttr::type::get<VClass>());
	rttr::variant pair = rttr::type::get_by_name("PlayerPrefs::Pair").create();
	// The variant holds a raw pointer that it does not delete, so the test owns the pair. ASSERT
	// stops before get_value if another type was created.
	ASSERT_EQ(pair.get_type(), rttr::type::get<PlayerPrefs::Pair*>());
	delete pair.get_value<PlayerPrefs::Pair*>();
}

TEST(Registration, EntityClassesNeedTheirWorld)
{
	ForceReflectionDoubles();
	const rttr::type monster = rttr::type::get_by_name("MonsterDouble");
	// No constructor without arguments is registered, so the result is an invalid variant and not
	// an entity without a world.
	EXPECT_FALSE(monster.create().is_valid());

	World world(nullptr);
	World* pWorld = &world;
	rttr::variant created = monster.create({pWorld});
	ASSERT_EQ(created.get_type(), rttr::type::get<MonsterDouble*>());
	MonsterDouble* pMonster = created.get_value<MonsterDouble*>();
	EXPECT_EQ(pMonster->m_pWorld, pWorld);
	// Deleted here by hand, while the world it points to still exists.
	delete pMonster;

	// A derived pointer is not a World*: the argument type must match exactly.
	Entity* pNotAWorld = nullptr;
	EXPECT_FALSE(monster.create({pNotAWorld}).is_valid());
}

TEST(Registration, AccessModifierDoesNotChangeValues)
{
	ForceReflectionDoubles();
	MonsterDouble monster(nullptr);
	const rttr::property id = rttr::type::get<Entity>().get_property("ID");
	EXPECT_EQ(id.get_metadata(MakeAccessModifierKey()).to_int(), RAM_PRIVATE);
	// The modifier is only metadata, so the write succeeds. The cast gives the argument its exact
	// type, because set_value does not convert a plain int.
	EXPECT_TRUE(id.set_value(monster, uint64_t(77)));
	EXPECT_EQ(monster.GetID(), 77u);
}
