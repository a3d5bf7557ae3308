// A world file naming every level object class (spawner manager and wall, triggers, prefabs, pickups, bomb and
// build block, test dummy) opens asynchronously, read on a worker while the main thread runs frames: their
// constructors and setters touch nothing shared (ThreadSanitizer runs this folder), and once adopted every object
// sets itself up on the main thread.
#include "game/GameHarness.h"
#include "game/WorldJson.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "level/LevelPrefabs.h"
#include "level/TestDummy.h"
#include "pickups/GenericPickup.h"
#include "pickups/WeaponPickups.h"
#include "weapons/Bomb.h"
#include "weapons/BuildBlock.h"

#include <gtest/gtest.h>

#include <rttr/type>

using tes::test::GameHarness;
namespace json = tes::test::json;

namespace
{
const char* const kLevel = "Content/Worlds/Levels/Async_Objects.wld";

const std::vector<std::string>& ClassNames()
{
	static const std::vector<std::string> names = {"SpawnerManager", "Bounding Wall", "ExplosionTrigger", "KillTrigger",
		"BGMTrigger", "PortalPrefab", "BoxPrefab", "KeyPrefab", "Static Renderer", "TestDummy", "GenericPickup",
		"BombPickup", "BuildPickup", "Duplicator", "FreezePickup", "HealthPack", "WeaponPickup", "TriWeaponPickup",
		"Bomb", "BuildBlock"};
	return names;
}

std::string LevelJson()
{
	std::vector<std::string> entities = {
		json::Entity("GameManager", 1, "GameManager", {}),
		json::Entity("Weapon Manager", 2, "Weapon Manager", {}, {}, "\"Types\": [{\"Max ammo\": 1}]"),
		json::Entity("Entity", 3, "Spawner", {json::Component("Spawner")}),
		json::Entity("Entity", 4, "Thrower", {}),
	};
	int iId = 10;
	for (const std::string& sClass : ClassNames())
	{
		std::string sProperties;
		std::vector<std::string> components = {json::Component("Transform",
			"\"World Position\": [" + std::to_string(10 + 5 * (iId - 10)) + ", 20.0, 64.0]")};
		if (sClass == "SpawnerManager")
			sProperties = "\"Spawners\": [3], \"Bounding Walls\": [11], \"Trigger Box Size\": [30, 30, 30]";
		else if (sClass == "Bomb" || sClass == "BuildBlock")
			sProperties = "\"Owner\": 4";
		else if (sClass == "WeaponPickup")
			sProperties = "\"Weapon Manager\": 2, \"Weapon Type ID\": 3";
		else if (sClass.find("Trigger") != std::string::npos)
			components.push_back(json::Component("BoxCollider", "\"Size\": [10, 10, 10]"));
		entities.push_back(json::Entity(sClass, iId++, sClass, components, {}, sProperties));
	}
	return GameHarness::FlatWorld(json::Join(entities));
}
} // namespace

TEST(LevelObjectsAsync, AWorldNamingEveryLevelObjectOpensOnALoaderThread)
{
	GameHarness game;
	for (const char* pPath : {BombPickup::MODEL, BuildPickup::MODEL, Duplicator::MODEL, FreezePickup::MODEL,
			 HealthPack::MODEL, WeaponPickup::MODEL, TriWeaponPickup::MODEL, Bomb::MODEL, BuildBlock::MODEL,
			 BoxPrefab::BOX_MODEL, KeyPrefab::KEY_MODEL})
		game.WriteVoxBox(pPath, glm::ivec3(5, 5, 5));
	game.WriteVoxAnimation(PortalPrefab::PORTAL_ANIMATION, {glm::ivec3(6, 8, 2)});
	for (const char* pPath :
		{"Content/Models/Projectiles/Weapon_Blue_Version_1.vox", "Content/Models/Projectiles/Weapon_Blue_Version_2.vox",
			"Content/Models/Projectiles/Weapon_Blue_Version_3.vox",
			"Content/Models/Projectiles/Weapon_Blue_Version_4.vox"})
		game.WriteVoxBox(pPath, glm::ivec3(4, 2, 4));
	game.WriteFile(kLevel, LevelJson());

	World* pStart = game.OpenWorld(GameHarness::FlatWorld(""));
	ASSERT_NE(pStart, nullptr);
	pStart->OpenWorldAsync(kLevel);
	ASSERT_TRUE(game.RunUntilWithWorkers([&] { return game.GetWorld() && game.GetWorld()->m_sPath == kLevel; }));
	game.RunFrames(3);
	World* pLevel = game.GetWorld();
	for (const std::string& sClass : ClassNames())
	{
		const rttr::type type = rttr::type::get_by_name(sClass);
		ASSERT_TRUE(type.is_valid()) << sClass;
		size_t uiFound = 0;
		for (Entity* pEntity : pLevel->m_Entities)
			uiFound += rttr::type::get(*pEntity) == type;
		EXPECT_EQ(uiFound, 1u) << sClass << " is in the opened world";
	}
	// Set up on the main thread once adopted: the components every object adds for itself are there.
	for (Entity* pEntity : pLevel->m_Entities)
	{
		// The bare base pickup sets nothing up; its kinds do.
		const bool bKind =
			dynamic_cast<GenericPickup*>(pEntity) && rttr::type::get(*pEntity) != rttr::type::get<GenericPickup>();
		if (bKind || dynamic_cast<Bomb*>(pEntity) || dynamic_cast<BoxPrefab*>(pEntity))
		{
			EXPECT_NE(pEntity->GetComponent<BoxCollider>(), nullptr) << pEntity->GetName();
			EXPECT_NE(pEntity->GetComponent<VoxRenderer>(), nullptr) << pEntity->GetName();
		}
	}
}
