// Spawners through the real frame loop: a Normal spawner releases its waves only as its monsters die and removes
// itself after the last; a Gauntlet spawns until it is shot down, then bursts.
#include "game/MonsterScene.h"

#include "core/GameTimer.h"
#include "humanoids/enemies/MonsterKinds.h"
#include "spawners/Spawner.h"

#include <gtest/gtest.h>

using namespace tes::test;

namespace
{
// Builds a spawner of two-monster HordeMonster waves that starts on its own and uses the scene's
// pathfinder group. It reaches the world last, with those fields already set. A test that needs a
// wave count, a health or the respawn flag sets it on the returned pointer before it runs the
// first frame.
Spawner* AddSpawner(MonsterScene& scene, SpawnerType eType)
{
	Entity* pEntity = new Entity(scene.m_pWorld);
	pEntity->GetTransform()->SetPosition(glm::vec3(40.0f, 9.0f, 40.0f), false);
	pEntity->AddComponent<VoxRenderer>()->SetFile(MonsterScene::kBodyModel);
	Spawner* pSpawner = pEntity->AddComponent<Spawner>();
	pSpawner->m_eSpawnerType = eType;
	pSpawner->m_MonsterType.SetInstantiateType(rttr::type::get<HordeMonster>());
	pSpawner->m_bAutoStartWaves = true;
	pSpawner->m_bNotVisible = false;
	pSpawner->m_fCooldownTimer = 0.1f;
	pSpawner->m_uiAmountOfEnemies = 2;
	pSpawner->m_uiAmountEnemiesAlive = 0;
	pSpawner->SetAIGroup(scene.m_pGroup);
	scene.m_pWorld->AddEntity(pEntity);
	return pSpawner;
}

size_t Corpses(World* pWorld)
{
	// Corpses are found by entity name across the world. The tests compare two counts instead of
	// expecting a fixed number, so corpses that already lie about do not matter.
	return pWorld->FindEntities("Particle Corpse").size();
}
} // namespace

TEST(Spawner, ANormalSpawnerReleasesWavesOnlyAsItsMonstersDieAndGoesAfterTheLast)
{
	GameHarness game;
	MonsterScene scene(game, MonsterScene::PlayersAt({120.0f, 0.0f, 120.0f}, {124.0f, 0.0f, 124.0f}));
	Spawner* pSpawner = AddSpawner(scene, SpawnerType::Normal);
	pSpawner->m_uiAmountOfWaves = 2;
	// The ID is taken now because the spawner's entity is gone by the end. After that pSpawner
	// must not be used, and only a lookup by ID can show the removal.
	const uint64_t uiSpawner = pSpawner->GetOwner()->GetID();
	ASSERT_TRUE(game.RunUntil([&] { return pSpawner->m_AliveMonsters.size() == 2; }, 60));
	// Thirty frames are half a second at the 1/60 step, well past the 0.1 cooldown, so a wave
	// released by time alone would show up here.
	game.RunFrames(30);
	EXPECT_EQ(pSpawner->m_AliveMonsters.size(), 2u) << "no new wave while its monsters live";
	EXPECT_EQ(pSpawner->m_uiWavesSpawned, 1u);
	// The loop walks a copy, because a death can change m_AliveMonsters and that would invalidate
	// its iterators.
	for (Entity* pMonster : std::vector<Entity*>(pSpawner->m_AliveMonsters))
	{
		auto* pAgent = pMonster->GetComponentAll<pathfinding::Pathfinder>();
		ASSERT_NE(pAgent, nullptr);
		EXPECT_EQ(pAgent->m_pPathfinderGroup, scene.m_pGroup);
		// A count of 0 would mean the monster never joined the group, and 2 that it was registered
		// twice.
		EXPECT_EQ(std::count(scene.m_pGroup->m_Pathfinders.begin(), scene.m_pGroup->m_Pathfinders.end(), pAgent), 1)
			<< "listed once";
		static_cast<Humanoid*>(pMonster)->Die();
	}
	// The wave counter is part of the condition because two living monsters alone would also
	// describe the first wave.
	ASSERT_TRUE(
		game.RunUntil([&] { return pSpawner->m_uiWavesSpawned == 2 && pSpawner->m_AliveMonsters.size() == 2; }, 60));
	for (Entity* pMonster : std::vector<Entity*>(pSpawner->m_AliveMonsters))
		static_cast<Humanoid*>(pMonster)->Die();
	// Counted after the Die calls and before the next frame, so corpses made inside those calls
	// are not credited to the spawner.
	const size_t uiCorpsesBefore = Corpses(scene.m_pWorld);
	EXPECT_TRUE(game.RunUntil([&] { return scene.m_pWorld->FindEntityAll(uiSpawner) == nullptr; }, 60));
	EXPECT_GT(Corpses(scene.m_pWorld), uiCorpsesBefore) << "it burst on its way out";
}

TEST(Spawner, ARespawnableNormalSpawnerBurstsOnceAndStays)
{
	GameHarness game;
	MonsterScene scene(game, MonsterScene::PlayersAt({120.0f, 0.0f, 120.0f}, {124.0f, 0.0f, 124.0f}));
	Spawner* pSpawner = AddSpawner(scene, SpawnerType::Normal);
	pSpawner->m_bRespawnable = true;
	ASSERT_TRUE(game.RunUntil([&] { return pSpawner->m_AliveMonsters.size() == 2; }, 60));
	for (Entity* pMonster : std::vector<Entity*>(pSpawner->m_AliveMonsters))
		static_cast<Humanoid*>(pMonster)->Die();
	game.RunFrames(5);
	// The five frames before this let the burst happen. The count must then hold for thirty more,
	// which a burst repeated at each step would break.
	const size_t uiCorpses = Corpses(scene.m_pWorld);
	game.RunFrames(30);
	EXPECT_EQ(Corpses(scene.m_pWorld), uiCorpses) << "no new corpse every step";
	EXPECT_FALSE(pSpawner->GetOwner()->IsDestroyed());
}

TEST(Spawner, AGauntletSpawnsUntilShotDownThenBursts)
{
	GameHarness game;
	MonsterScene scene(game, MonsterScene::PlayersAt({120.0f, 0.0f, 120.0f}, {124.0f, 0.0f, 124.0f}));
	Spawner* pSpawner = AddSpawner(scene, SpawnerType::Gauntlet);
	// One wave is configured and three are awaited below, so the wave count does not bind a
	// Gauntlet. Three waves of two make six monsters, far below the 100 set on the next line.
	pSpawner->m_uiAmountOfWaves = 1;
	pSpawner->m_uiAmountEnemiesAlive = 100;
	pSpawner->m_fMaxHealth = 30.0f;
	ASSERT_TRUE(game.RunUntil([&] { return pSpawner->m_uiWavesSpawned >= 3; }, 120)) << "past its wave count";
	// 30 health minus 25 leaves 5, so the spawner stays active. The second hit of 25 exceeds those
	// 5, and the health ends at 0 instead of -20.
	pSpawner->TakeDamage(25.0f);
	EXPECT_TRUE(pSpawner->m_bActive) << "health left";
	const size_t uiCorpses = Corpses(scene.m_pWorld);
	pSpawner->TakeDamage(25.0f);
	EXPECT_FALSE(pSpawner->m_bActive);
	EXPECT_TRUE(pSpawner->IsNotVisible());
	const uint32_t uiWaves = pSpawner->m_uiWavesSpawned;
	game.RunFrames(30);
	EXPECT_GT(Corpses(scene.m_pWorld), uiCorpses);
	EXPECT_EQ(pSpawner->m_uiWavesSpawned, uiWaves) << "no waves once fallen";
	pSpawner->TakeDamage(25.0f); // a fallen gauntlet ignores hits
	EXPECT_EQ(pSpawner->m_fHealth, 0.0f);
}

TEST(Spawner, RespawnLimitsAreMadeConsistentOnceTheFileIsRead)
{
	GameHarness game;
	MonsterScene scene(game, MonsterScene::PlayersAt({120.0f, 0.0f, 120.0f}, {124.0f, 0.0f, 124.0f}));
	Spawner* pSpawner = AddSpawner(scene, SpawnerType::Gauntlet);
	// If the setter clamped at once, 8 would be cut to 5 and the later maximum of 10 could not
	// bring it back. Setting the two values in either order must work.
	pSpawner->SetRespawnTimeMin(8.0f); // above the default maximum of 5: kept until start
	pSpawner->SetRespawnTimeMax(10.0f);
	game.RunFrames(2);
	EXPECT_FLOAT_EQ(pSpawner->GetRespawnTimeMin(), 8.0f);
	EXPECT_FLOAT_EQ(pSpawner->GetRespawnTimeMax(), 10.0f);
}

TEST(Spawner, ASpawnerStartingDisabledSaysSoToEarlyAndLateListenersAndNeverSpawns)
{
	GameHarness game;
	MonsterScene scene(game, MonsterScene::PlayersAt({120.0f, 0.0f, 120.0f}, {124.0f, 0.0f, 124.0f}));
	Spawner* pSpawner = AddSpawner(scene, SpawnerType::Normal);
	int iHeard = 0;
	pSpawner->m_OnInactive.Subscribe(&iHeard, [&](Spawner*) { ++iHeard; });
	// Disabled after the subscription but before any frame has run, so the listener above is the
	// early one and the spawner starts inactive.
	pSpawner->GetOwner()->SetEnabled(false);
	game.RunFrames(30);
	// Exactly one call over thirty frames: the event fires for the start, not once per frame.
	EXPECT_EQ(iHeard, 1);
	EXPECT_TRUE(pSpawner->StartedInactive()) << "a manager that subscribes later can still ask";
	EXPECT_TRUE(pSpawner->m_AliveMonsters.empty());
}
