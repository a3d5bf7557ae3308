// Pickups in the players' fixture level: either character walks onto one, it does its job once and goes.
#include "game/MonsterScene.h"

#include "game/Toucher.h"
#include "game/WorldJson.h"

#include "pickups/GenericPickup.h"
#include "pickups/WeaponPickups.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tes::test;
namespace json = tes::test::json;

namespace
{
constexpr int kPickupId = 40;
const glm::vec3 kPickupAt(64.0f, 2.0f, 64.0f);

// The type serves as both class and entity name. The properties are raw JSON members without a
// leading comma, while the GameManager members in this file start with one.
std::string PickupEntity(const std::string& sType, const std::string& sProperties = "")
{
	return json::Entity(sType, kPickupId, sType,
		{json::Component("Transform", "\"World Position\": [64.0, 2.0, 64.0]")}, {}, sProperties);
}

// Must run before the scene opens the level, since the pickups fit their colliders to these
// models: a cube of 6 voxels gives the size of 6 that the tests expect.
void WriteModels(GameHarness& game)
{
	for (const char* pPath : {BombPickup::MODEL, BuildPickup::MODEL, Duplicator::MODEL, FreezePickup::MODEL,
			 HealthPack::MODEL, WeaponPickup::MODEL, TriWeaponPickup::MODEL})
		game.WriteVoxBox(pPath, glm::ivec3(6, 6, 6));
}

// One kind of pickup with the world it needs. The strings are JSON fragments put into the level,
// and either callback may be null when there is nothing to prepare or check.
struct PickupCase
{
	const char* pName;
	std::string sPickup;
	// Extra members of the GameManager entity.
	std::string sGameManager;
	// Runs before a player walks in (the scene is settled) and after the pickup went.
	std::function<void(MonsterScene&)> before;
	// Called twice, right after the pickup went and again five frames later, so it should only
	// check and not change the scene.
	std::function<void(MonsterScene&)> after;
};

struct Taken
{
	PickupCase kind;
	bool bSecondPlayer;
};

// Looks through the waiting list too, because copies made during a touch are not in m_Entities
// until the world takes them over. Originals already in the world therefore come before fresh
// copies in the result, which the cap test relies on.
std::vector<Monster*> SpawnedEnemies(World* pWorld)
{
	std::vector<Monster*> found;
	for (std::vector<Entity*>* pList : {&pWorld->m_Entities, &pWorld->m_EntitiesToAdd})
		for (Entity* pEntity : *pList)
			if (auto* pMonster = dynamic_cast<Monster*>(pEntity);
				pMonster && !pMonster->IsDestroyed() && pMonster->GetName() == "SpawnedEnemy")
				found.push_back(pMonster);
	return found;
}

// Lays the monsters out in rows of 30, three units apart: number 0 stands at x 20, z 110, number
// 29 at x 107, and number 30 starts the next row at x 20, z 107.
void AddSpawnedEnemies(MonsterScene& scene, int iCount)
{
	for (int i = 0; i < iCount; ++i)
		scene.AddMonster<Monster>(glm::vec3(20.0f + 3.0f * float(i % 30), 2.0f, 110.0f - 3.0f * float(i / 30)))
			->SetName("SpawnedEnemy");
	scene.m_Game.RunFrames(2);
}

const std::vector<PickupCase>& Kinds()
{
	// The numbers are chosen so that a wrong or repeated effect shows. Healing 1 by 100 must stop
	// at the cap of 5, and three enemies must become 6, where a second run would make 12.
	static const std::vector<PickupCase> kinds = {
		{"HealthPackHealsTheSharedHealthUpToTheCap", PickupEntity("HealthPack", "\"Radius\": 100.0"),
			", \"Max Health\": 5.0", [](MonsterScene& s) { s.m_Level.m_pGameManager->SetHealth(1.0f); },
			[](MonsterScene& s) { EXPECT_FLOAT_EQ(s.m_Level.m_pGameManager->GetHealth(), 5.0f); }},
		{"BombPickupGoes", PickupEntity("BombPickup"), "", nullptr, nullptr},
		{"BuildPickupGoes", PickupEntity("BuildPickup"), "", nullptr, nullptr},
		{"FreezePickupGoes", PickupEntity("FreezePickup"), "", nullptr, nullptr},
		{"DuplicatorCopiesEverySpawnedEnemyOnce", PickupEntity("Duplicator", "\"Radius\": 20.0"), "",
			[](MonsterScene& s) { AddSpawnedEnemies(s, 3); },
			[](MonsterScene& s) { EXPECT_EQ(SpawnedEnemies(s.m_pWorld).size(), 6u); }},
		{"WeaponPickupAddsADiscAndSelectsTheTypeItsFileNames", PickupEntity("WeaponPickup", "\"Weapon Type ID\": 1"),
			"",
			[](MonsterScene& s) {
				// Repeats the one existing type so that index 1 is valid; the selected type then
				// differs from the first one.
				WeaponManager* pManager = s.m_Level.m_pWeaponManager;
				pManager->m_Types.push_back(pManager->m_Types.front());
				// Both weapons start empty, so the single disc counted afterwards can only come
				// from the pickup, whichever player took it.
				for (Player* pPlayer : {s.m_Level.m_pPlayer1, s.m_Level.m_pPlayer2})
					pPlayer->m_pWeapon->m_uiAmmo = 0;
			},
			[](MonsterScene& s) {
				EXPECT_EQ(s.m_Level.m_pWeaponManager->GetCurrentType(), 1u);
				EXPECT_EQ(s.m_Level.m_pPlayer1->m_pWeapon->m_uiAmmo + s.m_Level.m_pPlayer2->m_pWeapon->m_uiAmmo, 1u)
					<< "one disc, for the taker";
			}},
	};
	return kinds;
}

// Pairs each kind with each player, the first player before the second: six kinds give twelve
// tests.
std::vector<Taken> AllTakes()
{
	std::vector<Taken> takes;
	for (const PickupCase& kind : Kinds())
		for (bool bSecond : {false, true})
			takes.push_back({kind, bSecond});
	return takes;
}

class PickupTaken : public ::testing::TestWithParam<Taken>
{
};
} // namespace

TEST_P(PickupTaken, ByEitherPlayerDoesItsJobOnceAndGoes)
{
	const PickupCase& kind = GetParam().kind;
	GameHarness game;
	WriteModels(game);
	// Both players start in far corners, so neither can take the pickup before the case's
	// preparation has run.
	PlayersWorldOptions options = MonsterScene::PlayersAt({10.0f, 0.0f, 10.0f}, {118.0f, 0.0f, 10.0f});
	options.sGameManagerMembers = kind.sGameManager;
	options.sExtraEntities = kind.sPickup;
	MonsterScene scene(game, options);
	auto* pPickup = dynamic_cast<GenericPickup*>(scene.m_pWorld->FindEntity(uint64_t(kPickupId)));
	ASSERT_NE(pPickup, nullptr);
	BoxCollider* pBox = pPickup->GetComponent<BoxCollider>();
	ASSERT_NE(pBox, nullptr);
	EXPECT_TRUE(pBox->m_bTrigger);
	EXPECT_EQ(pBox->m_vSize, glm::vec3(6.0f)) << "fitted to its model";
	if (kind.before)
		kind.before(scene);

	// The touch comes before any player moves, and the check follows it without a frame in
	// between, so only the monster can be the cause if the pickup is gone.
	Toucher monster(scene.m_pWorld, "SpawnedEnemy", "Enemy");
	monster.Touch(*pPickup);
	EXPECT_FALSE(pPickup->IsDestroyed()) << "a monster leaves it in place";

	Player* pTaker = GetParam().bSecondPlayer ? scene.m_Level.m_pPlayer2 : scene.m_Level.m_pPlayer1;
	// Only the position is set; the collision itself has to come from the running frames, as in
	// play.
	pTaker->GetTransform()->SetPosition(MonsterScene::PositionOf(pPickup), false);
	// Waits until the world no longer holds the entity at all, which is later than the moment it
	// is marked destroyed.
	ASSERT_TRUE(game.RunUntil([&] { return scene.m_pWorld->FindEntityAll(uint64_t(kPickupId)) == nullptr; }, 30));
	if (kind.after)
		kind.after(scene);
	// Its job was done once: a second pass of the callback changes nothing.
	game.RunFrames(5);
	if (kind.after)
		kind.after(scene);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PickupTaken, ::testing::ValuesIn(AllTakes()),
	[](const ::testing::TestParamInfo<Taken>& info) {
		// The test framework accepts only letters, digits and underscores here and needs unique
		// names, so a new kind needs a name that follows this.
		return std::string(info.param.kind.pName) + (info.param.bSecondPlayer ? "ByPlayer2" : "ByPlayer1");
	});

TEST(Pickups, TwoTakersInOneStepGetOneEffect)
{
	GameHarness game;
	WriteModels(game);
	PlayersWorldOptions options = MonsterScene::PlayersAt({10.0f, 0.0f, 10.0f}, {118.0f, 0.0f, 10.0f});
	options.sGameManagerMembers = ", \"Max Health\": 5.0";
	// A heal of 1 takes the health from 1 to 2. A second heal would give 3, well under the cap of
	// 5, so the cap can't hide it.
	options.sExtraEntities = PickupEntity("HealthPack", "\"Radius\": 1.0");
	MonsterScene scene(game, options);
	scene.m_Level.m_pGameManager->SetHealth(1.0f);
	auto* pPack = dynamic_cast<HealthPack*>(scene.m_pWorld->FindEntity(uint64_t(kPickupId)));
	ASSERT_NE(pPack, nullptr);
	Toucher first(scene.m_pWorld, "Player", "Player"), second(scene.m_pWorld, "Player1", "Player");
	// No frame runs between the two touches, so the pack is still in the world for the second one
	// and has to refuse it by its own state.
	first.Touch(*pPack);
	second.Touch(*pPack);
	EXPECT_FLOAT_EQ(scene.m_Level.m_pGameManager->GetHealth(), 2.0f);
}

TEST(Pickups, TheDuplicatorMakesNoCopiesPastItsCap)
{
	GameHarness game;
	WriteModels(game);
	PlayersWorldOptions options = MonsterScene::PlayersAt({10.0f, 0.0f, 10.0f}, {118.0f, 0.0f, 10.0f});
	options.sExtraEntities = PickupEntity("Duplicator");
	MonsterScene scene(game, options);
	auto* pDuplicator = dynamic_cast<Duplicator*>(scene.m_pWorld->FindEntity(uint64_t(kPickupId)));
	ASSERT_NE(pDuplicator, nullptr);
	// Forty originals would become eighty without a cap. The cap has to lie above 40, or there
	// would be no copy to look at below.
	AddSpawnedEnemies(scene, 40);
	// Read before the touch, while the list holds nothing but originals.
	const glm::vec3 vFirst = MonsterScene::PositionOf(SpawnedEnemies(scene.m_pWorld).front());
	Toucher player(scene.m_pWorld, "Player", "Player");
	player.Touch(*pDuplicator);
	const std::vector<Monster*> monsters = SpawnedEnemies(scene.m_pWorld);
	EXPECT_EQ(monsters.size(), Duplicator::MAX_LIVE_MONSTERS);
	// The first copy lies on the circle of "Radius" around the first original, at the pickup's height.
	const glm::vec3 vCopy = MonsterScene::PositionOf(monsters[40]);
	// Measures on the ground plane only; the height is checked separately, because copies take it
	// from the pickup and not from their original.
	EXPECT_NEAR(glm::length(glm::vec2(vCopy.x - vFirst.x, vCopy.z - vFirst.z)), pDuplicator->m_fRadius, 0.01f);
	EXPECT_FLOAT_EQ(vCopy.y, MonsterScene::PositionOf(pDuplicator).y);
	EXPECT_TRUE(pDuplicator->IsDestroyed());
}

TEST(Pickups, AWeaponPickupClampsItsTypeWhenTakenAndThePowerupAnswersOnlyToPlayer)
{
	GameHarness game;
	WriteModels(game);
	PlayersWorldOptions options = MonsterScene::PlayersAt({10.0f, 0.0f, 10.0f}, {118.0f, 0.0f, 10.0f});
	options.sExtraEntities = json::Join({PickupEntity("WeaponPickup", "\"Weapon Type ID\": 7"),
		json::Entity("TriWeaponPickup", kPickupId + 1, "Power",
			{json::Component("Transform", "\"World Position\": [30.0, 2.0, 64.0]")})});
	MonsterScene scene(game, options);
	auto* pPickup = dynamic_cast<WeaponPickup*>(scene.m_pWorld->FindEntity(uint64_t(kPickupId)));
	auto* pPowerup = dynamic_cast<TriWeaponPickup*>(scene.m_pWorld->FindEntity(uint64_t(kPickupId + 1)));
	ASSERT_NE(pPickup, nullptr);
	ASSERT_NE(pPowerup, nullptr);
	// 7 is out of range for this level but is kept, since the clamp belongs to the moment of
	// taking.
	EXPECT_EQ(pPickup->GetWeaponTypeID(), 7u) << "stored as read";
	EXPECT_EQ(pPickup->GetWeaponManager(), scene.m_Level.m_pWeaponManager) << "found at start";
	WeaponManager* pManager = scene.m_Level.m_pWeaponManager;
	// Added after the pickup has started, which tells the two moments apart: clamped at the start,
	// with one type, 7 would become 0; clamped when taken, with two, it becomes 1.
	pManager->m_Types.push_back(pManager->m_Types.front());
	// This toucher and the later one differ only in their names, so the name decides who gets the
	// powerup.
	Toucher second(scene.m_pWorld, "Player1", "Player");
	second.Touch(*pPowerup);
	EXPECT_FALSE(pPowerup->IsDestroyed());
	scene.m_Level.m_pPlayer2->OnCollisionEnter(nullptr, Manifold{});
	// Calls the callback directly with the second player's collider, so the type is taken without
	// moving anyone or running a frame.
	pPickup->OnCollisionEnter(scene.m_Level.m_pPlayer2->GetComponent<BoxCollider>(), Manifold{});
	EXPECT_EQ(pManager->GetCurrentType(), 1u) << "the last of two types";
	EXPECT_TRUE(pPickup->IsDestroyed());
	Toucher player(scene.m_pWorld, "Player", "Player");
	// The same powerup that ignored the first toucher is still there and now goes, which shows
	// that the earlier touch did not use it up.
	player.Touch(*pPowerup);
	EXPECT_TRUE(pPowerup->IsDestroyed());
}
