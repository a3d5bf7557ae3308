// Monsters through the real frame loop: they grow in, wake when a player comes near, walk the crowd field round a
// wall, attack (melee hits, shots, leaps) and die counting one kill.
#include "MonsterScene.h"

#include "core/ecs/systems/physics/PhysicsBody.h"
#include "general/GameState.h"
#include "humanoids/enemies/MonsterKinds.h"
#include "humanoids/enemies/OgreMonster.h"
#include "humanoids/enemies/UmbrellaMonster.h"
#include "weapons/EnemyBullet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tes::test;

namespace
{
float DistanceXZ(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

struct KindCase
{
	const char* m_pName;
	std::function<Monster*(MonsterScene&, glm::vec3)> m_Add;
};

template <typename T>
Monster* Add(MonsterScene& scene, glm::vec3 position)
{
	return scene.AddMonster<T>(position);
}

// A plain monster given a melee attack, as a world file would.
Monster* AddHordeWithMelee(MonsterScene& scene, glm::vec3 position)
{
	HordeMonster* pMonster = scene.AddMonster<HordeMonster>(position);
	pMonster->m_bHasMeleeAttack = true;
	return pMonster;
}
} // namespace

class MonsterKinds : public ::testing::TestWithParam<KindCase>
{
};

// West of a wall (x 90..100, z 0..120) the monster wakes, walks round the wall's open end and attacks the player
// in the east.
TEST_P(MonsterKinds, WakesChasesRoundAWallAndAttacks)
{
	GameHarness game;
	MonsterScene scene(game);
	scene.AddWall(glm::ivec3(90, 1, 0), glm::ivec3(100, 40, 120));
	auto* pPlayer = static_cast<FixturePlayer*>(scene.AddPlayer(glm::vec3(150.0f, 9.0f, 40.0f)));
	Monster* pMonster = GetParam().m_Add(scene, glm::vec3(40.0f, 9.0f, 40.0f));
	pMonster->m_fWakeUpRange = 200.0f;
	game.RunFrame();
	EXPECT_LT(pMonster->GetTransform()->GetScale().x, 0.05f) << "starts from nothing";

	float fHighestZ = 0.0f;
	const bool bHit = game.RunUntil([&] {
		fHighestZ = std::max(fHighestZ, MonsterScene::PositionOf(pMonster).z);
		return pPlayer->m_iHits > 0;
	}, 1200);
	EXPECT_TRUE(bHit) << GetParam().m_pName;
	EXPECT_EQ(pMonster->GetTransform()->GetScale(), glm::vec3(1.0f)) << "grown to full size";
	EXPECT_GT(fHighestZ, 120.0f) << "went round the wall's end";
	EXPECT_LT(DistanceXZ(MonsterScene::PositionOf(pMonster), MonsterScene::PositionOf(pPlayer)), 110.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryMeleeKind, MonsterKinds,
	::testing::Values(KindCase{"LongNeck", Add<LongNeckMonster>}, KindCase{"Ogre", Add<OgreMonster>},
		KindCase{"Umbrella", Add<UmbrellaMonster>}, KindCase{"Horde", AddHordeWithMelee}),
	[](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.m_pName); });

TEST(Monster, ASpiderWalksIntoShootingRangeAndItsShotHitsThePlayer)
{
	GameHarness game;
	MonsterScene scene(game);
	auto* pPlayer = static_cast<FixturePlayer*>(scene.AddPlayer(glm::vec3(170.0f, 9.0f, 120.0f)));
	Monster* pSpider = scene.AddMonster<SpiderMonster>(glm::vec3(20.0f, 9.0f, 20.0f));
	game.RunFrame();
	EXPECT_FLOAT_EQ(pSpider->m_fMeleeRange, 70.0f);
	bool bShot = false;
	EXPECT_TRUE(game.RunUntil([&] {
		bShot = bShot || !game.GetWorld()->FindEntities("Enemy Bullet").empty();
		return pPlayer->m_iHits > 0;
	}, 900));
	EXPECT_TRUE(bShot);
	EXPECT_LT(glm::distance(MonsterScene::PositionOf(pSpider), MonsterScene::PositionOf(pPlayer)), 175.0f + 5.0f);
}

TEST(Monster, StaysAsleepOutsideItsWakeUpRangeAndNeverHitsInItsFirstSecond)
{
	GameHarness game;
	MonsterScene scene(game);
	auto* pPlayer = static_cast<FixturePlayer*>(scene.AddPlayer(glm::vec3(100.0f, 9.0f, 100.0f)));
	Monster* pMonster = scene.AddMonster<LongNeckMonster>(glm::vec3(100.0f, 9.0f, 170.0f));
	pMonster->m_bApplyDefaultValues = false;
	pMonster->m_bHasMeleeAttack = true;
	pMonster->m_fWakeUpRange = 70.0f; // exactly the distance: strict, so it sleeps
	game.RunFrames(120);
	EXPECT_TRUE(pMonster->m_bIsIdle);
	EXPECT_EQ(MonsterScene::PositionOf(pMonster), glm::vec3(100.0f, 9.0f, 170.0f));

	// Melee contact from the start: no hit before the monster's first second is over.
	Monster* pClose = scene.AddMonster<HordeMonster>(glm::vec3(100.0f, 9.0f, 100.0f));
	pClose->m_bHasMeleeAttack = true;
	game.RunFrames(55);
	EXPECT_EQ(pPlayer->m_iHits, 0);
	EXPECT_TRUE(game.RunUntil([&] { return pPlayer->m_iHits > 0; }, 240));
}

TEST(Monster, DiesIntoACorpseCountingOneKillForTwoLethalHits)
{
	GameHarness game;
	MonsterScene scene(game);
	Monster* pMonster = scene.AddMonster<HordeMonster>(glm::vec3(60.0f, 9.0f, 60.0f));
	game.RunFrames(2);
	ASSERT_EQ(g_iKillCount, 0);
	pMonster->Die();
	pMonster->Die();
	EXPECT_EQ(g_iKillCount, 1);
	game.RunFrame();
	EXPECT_FALSE(game.GetWorld()->FindEntities("Particle Corpse").empty());
	EXPECT_EQ(game.GetWorld()->FindEntity(pMonster->GetID()), nullptr);
}

TEST(Monster, AnAutoMoverHomesInAndARandomMonsterRemovesItself)
{
	GameHarness game;
	MonsterScene scene(game);
	Humanoid* pPlayer = scene.AddPlayer(glm::vec3(100.0f, 9.0f, 100.0f));
	auto* pMover = new AutoMoveMonster(scene.m_pWorld);
	pMover->GetTransform()->SetPosition(glm::vec3(40.0f, 9.0f, 100.0f), false);
	scene.m_pWorld->AddEntity(pMover);
	auto* pRandom = new RandomMonster(scene.m_pWorld);
	scene.m_pWorld->AddEntity(pRandom);
	const uint64_t uiRandom = pRandom->GetID();
	game.RunFrames(61);
	EXPECT_EQ(scene.m_pWorld->FindEntity(uiRandom), nullptr);
	// 20 units per second for the second it had.
	EXPECT_NEAR(MonsterScene::PositionOf(pMover).x, 60.0f, 1.0f);
	// Its target leaves the world: it stops there and follows nothing.
	pPlayer->Destroy();
	game.RunFrames(2);
	const glm::vec3 stopped = MonsterScene::PositionOf(pMover);
	game.RunFrames(10);
	EXPECT_EQ(MonsterScene::PositionOf(pMover), stopped);
}
