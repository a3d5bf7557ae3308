// The shipped worlds from the real Content/: each loads and runs with no error logged; each level holds what a level
// needs (the game manager in play, both characters on their controls with one disc, the camera, waves with a
// gauntlet portal under a spawner manager, pickups, sized triggers, progress-bar sliders, its music, an exit to the next world) and no enabled
// navigatable canvas.
#include "ShippedWorlds.h"

#include "game/GameHarness.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/platform/input/InputHandler.h"
#include "core/ui/Canvas.h"
#include "core/ui/UISlider.h"
#include "general/CameraMultiplayer.h"
#include "general/managers/GameManager.h"
#include "humanoids/Player.h"
#include "level/OpenLevelTrigger.h"
#include "pickups/GenericPickup.h"
#include "spawners/Spawner.h"
#include "spawners/SpawnerManager.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using tes::test::GameHarness;

namespace
{
// The parameter is the path of a world file, so each shipped world becomes a test of its own.
class ShippedWorld : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P(ShippedWorld, LoadsAndRunsASecondWithNoErrorOrLoadFailureLine)
{
	GameHarness game;
	game.UseShippedContent();
	World* pWorld = game.OpenWorldFile(GetParam());
	ASSERT_NE(pWorld, nullptr);
	game.RunFrames(60);
	// Comparing with an empty vector, rather than testing for emptiness, makes a failure print the
	// offending lines.
	EXPECT_EQ(game.ErrorLines(), std::vector<std::string>());
	EXPECT_EQ(game.LogLinesWith("Failed to load"), std::vector<std::string>());
}

// Test name suffixes must be unique, which holds because the file names differ even without
// underscores: Level_01 becomes Level01.
INSTANTIATE_TEST_SUITE_P(Content, ShippedWorld, ::testing::ValuesIn(endtoend::kShippedWorlds),
	[](const ::testing::TestParamInfo<const char*>& info) { return endtoend::WorldTestName(info.param); });

namespace
{
struct LevelCase
{
	const char* szPath;
	const char* szNext;
	// Compared whole with the exit's list, so order and count matter; empty means the exit must
	// unlock nothing.
	std::vector<std::string> unlocks;
};

class ShippedLevel : public ::testing::TestWithParam<LevelCase>
{
};

// Collects by dynamic_cast, so components derived from T are found too, and an entity holding two
// of them yields two entries. The pointers are borrowed from the world and are good only while it
// keeps those components.
template <typename T>
std::vector<T*> ComponentsOf(World& world)
{
	std::vector<T*> found;
	for (Entity* pEntity : world.m_Entities)
	{
		for (Component* pComponent : pEntity->m_Components)
		{
			if (T* pWanted = dynamic_cast<T*>(pComponent))
				found.push_back(pWanted);
		}
	}
	return found;
}
} // namespace

TEST_P(ShippedLevel, HoldsWhatALevelNeeds)
{
	const LevelCase& level = GetParam();
	GameHarness game;
	game.UseShippedContent();
	World* pWorld = game.OpenWorldFile(level.szPath);
	ASSERT_NE(pWorld, nullptr);
	World& world = *pWorld;

	const std::vector<GameManager*> managers = world.FindEntitiesOfType<GameManager>();
	// An ASSERT rather than an EXPECT, because front() on an empty vector is undefined; the weapon
	// manager and the exit below are guarded the same way.
	ASSERT_EQ(managers.size(), 1u);
	EXPECT_EQ(managers.front()->GetGameState(), EGameState::Play);
	const std::vector<WeaponManager*> weapons = world.FindEntitiesOfType<WeaponManager>();
	ASSERT_EQ(weapons.size(), 1u);
	EXPECT_FALSE(weapons.front()->GetTypes().empty());
	EXPECT_EQ(world.FindEntitiesOfType<CameraMultiplayer>().size(), 1u);

	// Handles count from 1, whereas the harness's player indices count from 0: "Player" is
	// scripted as player 0 but has handle 1.
	const std::pair<const char*, int> characters[] = {{"Player", 1}, {"Player1", 2}};
	for (const auto& [szName, iHandle] : characters)
	{
		const Player* pPlayer = dynamic_cast<Player*>(world.FindEntity(szName));
		ASSERT_NE(pPlayer, nullptr) << szName;
		EXPECT_EQ(pPlayer->GetComponent<InputHandler>()->GetPlayerHandle(), iHandle) << szName;
		EXPECT_EQ(pPlayer->GetComponent<Weapon>()->m_uiAmmo, 1u) << szName;
	}

	int iGauntlets = 0;
	for (const Spawner* pSpawner : ComponentsOf<Spawner>(world))
	{
		// The name must match in full, and the check covers spawners of every type, not just the
		// gauntlets counted next.
		EXPECT_EQ(pSpawner->GetOwner()->GetName(), "WaveNumberOne") << "every spawner is a wave";
		iGauntlets += pSpawner->m_eSpawnerType == SpawnerType::Gauntlet ? 1 : 0;
	}
	EXPECT_GE(iGauntlets, 1);
	EXPECT_EQ(world.FindEntitiesOfType<SpawnerManager>().size(), 1u);
	EXPECT_TRUE(std::any_of(world.m_Entities.begin(), world.m_Entities.end(),
		[](Entity* pEntity) { return dynamic_cast<GenericPickup*>(pEntity) != nullptr; }));
	// Only the combination fails: a navigatable canvas may exist while disabled, and an enabled
	// one may exist if it isn't navigatable.
	for (const Canvas* pCanvas : world.FindEntitiesOfType<Canvas>())
		EXPECT_FALSE(pCanvas->IsEnabled(true) && pCanvas->m_bNavigatable) << pCanvas->GetName();
	// Passes when a level has no sliders at all; it only rules out one that isn't a progress bar.
	for (const UISlider* pSlider : ComponentsOf<UISlider>(world))
		EXPECT_TRUE(pSlider->GetIsProgressBar()) << pSlider->GetOwner()->GetName();
	for (const BoxCollider* pCollider : ComponentsOf<BoxCollider>(world))
	{
		const glm::vec3 size = pCollider->GetSize();
		// Solid colliders aren't checked. For a trigger one flat side is enough to fail: a size of
		// 4, 0, 4 does.
		if (pCollider->m_bTrigger)
			EXPECT_TRUE(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) << pCollider->GetOwner()->GetName();
	}
	// Counts the sources marked as background music; none fails just as two would.
	int iMusic = 0;
	for (const AudioSource* pSource : ComponentsOf<AudioSource>(world))
		iMusic += pSource->GetIsBGM() ? 1 : 0;
	EXPECT_EQ(iMusic, 1);

	const std::vector<OpenLevelTrigger*> exits = world.FindEntitiesOfType<OpenLevelTrigger>();
	ASSERT_EQ(exits.size(), 1u);
	EXPECT_EQ(exits.front()->m_sWorldName, level.szNext);
	EXPECT_EQ(exits.front()->m_WorldsToUnlock, level.unlocks);
}

// The cases form a chain: level 1 leads to 2, 2 to 3, and 3 back to the main menu. The first two
// unlock the level they lead to, the last unlocks nothing. A level added to the end needs its own
// case and a new target for level 3.
INSTANTIATE_TEST_SUITE_P(Content, ShippedLevel,
	::testing::Values(LevelCase{"Content/Worlds/Levels/Level_01.wld", "Content/Worlds/Levels/Level_02.wld",
						  {"Content/Worlds/Levels/Level_02.wld"}},
		LevelCase{"Content/Worlds/Levels/Level_02.wld", "Content/Worlds/Levels/Level_03.wld",
			{"Content/Worlds/Levels/Level_03.wld"}},
		LevelCase{"Content/Worlds/Levels/Level_03.wld", "Content/Worlds/Menus/Main_Menu.wld", {}}),
	[](const ::testing::TestParamInfo<LevelCase>& info) { return endtoend::WorldTestName(info.param.szPath); });
