// Monsters through the real frame loop: they grow in, wake when a player comes near, walk the crowd field round a
// wall, attack (melee hits, shots, leaps) and die counting one kill.
#include "game/MonsterScene.h"

#include "core/ecs/systems/physics/PhysicsBody.h"
#include "general/GameState.h"
#include "humanoids/enemies/MonsterKinds.h"
#include "humanoids/enemies/OgreMonster.h"
#include "humanoids/enemies/UmbrellaMonster.h"
#include "humanoids/Player.h"
#include "weapons/EnemyBullet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tes::test;

namespace
{
float DistanceXZ(glm::vec3 a, glm::vec3 b)
{
	return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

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

// West of a wall (x 56..64, z 0..100) the monster wakes, walks round the wall's open end and hits the players in
// the east. The melee range is kept within 40, so that no kind attacks across the wall.
TEST_P(MonsterKinds, WakesChasesRoundAWallAndAttacks)
{
	GameHarness game;
	MonsterScene scene(game, MonsterScene::PlayersAt({110.0f, 0.0f, 20.0f}, {115.0f, 0.0f, 35.0f}));
	scene.AddWall(glm::ivec3(56, 1, 0), glm::ivec3(64, 40, 100));
	Monster* pMonster = GetParam().m_Add(scene, glm::vec3(15.0f, 9.0f, 20.0f));
	game.RunFrame(); // started: the kind's own values are in place
	pMonster->m_fMeleeRange = std::min(pMonster->m_fMeleeRange, 40.0f);
	EXPECT_LT(pMonster->GetTransform()->GetScale().x, 0.05f) << "starts from nothing";

	float fHighestZ = 0.0f;
	const bool bHit = game.RunUntil(
		[&] {
			fHighestZ = std::max(fHighestZ, MonsterScene::PositionOf(pMonster).z);
			return scene.PlayersHit();
		},
		1500);
	EXPECT_TRUE(bHit) << GetParam().m_pName;
	EXPECT_EQ(pMonster->GetTransform()->GetScale(), glm::vec3(1.0f)) << "grown to full size";
	EXPECT_GT(fHighestZ, 100.0f) << "went round the wall's end";
}

INSTANTIATE_TEST_SUITE_P(EveryMeleeKind, MonsterKinds,
	::testing::Values(KindCase{"LongNeck", Add<LongNeckMonster>}, KindCase{"Ogre", Add<OgreMonster>},
		KindCase{"Umbrella", Add<UmbrellaMonster>}, KindCase{"Horde", AddHordeWithMelee}),
	[](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.m_pName); });

TEST(Monster, ASpiderWalksIntoShootingRangeAndItsShotHitsAPlayer)
{
	GameHarness game;
	MonsterScene scene(game, MonsterScene::PlayersAt({120.0f, 0.0f, 120.0f}, {124.0f, 0.0f, 124.0f}));
	Monster* pSpider = scene.AddMonster<SpiderMonster>(glm::vec3(4.0f, 9.0f, 4.0f));
	pSpider->m_fShootingRange = 120.0f;
	game.RunFrame();
	EXPECT_FLOAT_EQ(pSpider->m_fMeleeRange, 70.0f) << "its Initialize sets its own";
	bool bShot = false;
	EXPECT_TRUE(game.RunUntil(
		[&] {
			bShot = bShot || !game.GetWorld()->FindEntities("Enemy Bullet").empty();
			return scene.PlayersHit();
		},
		900));
	EXPECT_TRUE(bShot);
	EXPECT_GT(MonsterScene::PositionOf(pSpider).x, 10.0f) << "it walked before it shot";
}

TEST(Monster, StaysAsleepOutsideItsWakeUpRangeAndNeverHitsInItsFirstSecond)
{
	GameHarness game;
	MonsterScene scene(game, MonsterScene::PlayersAt({60.0f, 0.0f, 20.0f}, {120.0f, 0.0f, 120.0f}));
	const glm::vec3 player = MonsterScene::PositionOf(scene.FirstPlayer());
	Monster* pMonster = scene.AddMonster<LongNeckMonster>(player + glm::vec3(0.0f, 0.0f, 90.0f));
	pMonster->m_bApplyDefaultValues = false;
	pMonster->m_bHasMeleeAttack = true;
	pMonster->m_fWakeUpRange = 5.0f;
	game.RunFrames(120);
	EXPECT_TRUE(pMonster->m_bIsIdle);
	EXPECT_FLOAT_EQ(MonsterScene::PositionOf(pMonster).x, player.x);

	// Melee contact from the start: no hit before the monster's first second is over.
	Monster* pClose = scene.AddMonster<HordeMonster>(MonsterScene::PositionOf(scene.FirstPlayer()));
	pClose->m_bHasMeleeAttack = true;
	game.RunFrames(55);
	EXPECT_FALSE(scene.PlayersHit());
	EXPECT_TRUE(game.RunUntil([&] { return scene.PlayersHit(); }, 240));
}

TEST(Monster, DiesIntoACorpseCountingOneKillForTwoLethalHits)
{
	GameHarness game;
	MonsterScene scene(game, MonsterScene::PlayersAt({120.0f, 0.0f, 120.0f}, {124.0f, 0.0f, 124.0f}));
	Monster* pMonster = scene.AddMonster<HordeMonster>(glm::vec3(30.0f, 9.0f, 30.0f));
	game.RunFrames(2);
	ASSERT_EQ(g_iKillCount, 0);
	const uint64_t uiId = pMonster->GetID();
	pMonster->Die();
	pMonster->Die();
	EXPECT_EQ(g_iKillCount, 1);
	game.RunFrame();
	EXPECT_FALSE(game.GetWorld()->FindEntities("Particle Corpse").empty());
	EXPECT_EQ(game.GetWorld()->FindEntity(uiId), nullptr);
}

TEST(Monster, AnAutoMoverHomesInAndARandomMonsterRemovesItself)
{
	GameHarness game;
	MonsterScene scene(game, MonsterScene::PlayersAt({100.0f, 0.0f, 60.0f}, {100.0f, 0.0f, 80.0f}));
	Player* pTarget = scene.FirstPlayer();
	auto* pMover = new AutoMoveMonster(scene.m_pWorld);
	const glm::vec3 start = MonsterScene::PositionOf(pTarget) - glm::vec3(60.0f, 0.0f, 0.0f);
	pMover->GetTransform()->SetPosition(start, false);
	scene.m_pWorld->AddEntity(pMover);
	auto* pRandom = new RandomMonster(scene.m_pWorld);
	scene.m_pWorld->AddEntity(pRandom);
	const uint64_t uiRandom = pRandom->GetID();
	game.RunFrames(61);
	EXPECT_EQ(scene.m_pWorld->FindEntityAll(uiRandom), nullptr);
	// 20 units per second toward the first entity tagged "Player".
	EXPECT_NEAR(glm::distance(MonsterScene::PositionOf(pMover), start), 20.0f, 1.0f);
	EXPECT_LT(glm::distance(MonsterScene::PositionOf(pMover), MonsterScene::PositionOf(pTarget)), 45.0f);
}

// The ogre's melee attack is a hop: it lasts the leap's flight time and lifts the ogre while it runs at its target;
// a target the formula cannot reach (far above) gets the chase instead.
TEST(Monster, AnOgreHopsForTheLeapsFlightTimeOrChasesWhenTheFormulaHasNoLeap)
{
	GameHarness game;
	MonsterScene scene(game, MonsterScene::PlayersAt({64.0f, 0.0f, 100.0f}, {70.0f, 0.0f, 110.0f}));
	auto* pOgre = scene.AddMonster<OgreMonster>(glm::vec3(64.0f, 9.0f, 20.0f));
	game.RunFrames(70); // grown in, woken, moving
	float fHighest = 0.0f;
	float fFlightTime = 0.0f;
	ASSERT_TRUE(game.RunUntil(
		[&] {
			if (pOgre->m_bIsMeleeAttacking && fFlightTime == 0.0f)
				fFlightTime = pOgre->m_fMeleeAttackTime;
			fHighest = std::max(fHighest, MonsterScene::PositionOf(pOgre).y);
			return fFlightTime > 0.0f && !pOgre->m_bIsMeleeAttacking;
		},
		600));
	EXPECT_NE(fFlightTime, 1.0f) << "the leap set the attack's time";
	EXPECT_GT(fHighest, 9.5f) << "it left the ground";

	// Straight above its target the formula has no heading: no impulse, the attack keeps its time and chases.
	auto* pHigh = scene.AddMonster<OgreMonster>(glm::vec3(0.0f));
	game.RunFrames(2);
	pHigh->m_pClosestTarget = scene.FirstPlayer();
	pHigh->GetTransform()->SetPosition(MonsterScene::PositionOf(scene.FirstPlayer()) + glm::vec3(0.0f, 30.0f, 0.0f),
		false);
	pHigh->m_fMeleeAttackTime = 1.0f;
	glm::vec3 velocity(0.0f);
	pHigh->Attack(velocity);
	EXPECT_EQ(velocity, glm::vec3(0.0f));
	EXPECT_FLOAT_EQ(pHigh->m_fMeleeAttackTime, 1.0f);
	EXPECT_FALSE(pHigh->m_pPhysicsBody->m_bGravityEnabled);
}
