// Arena fights through the real frame loop: a fixture level with the two players, a spawner manager, its spawners
// and its walls. The players walk into the manager's box, the spawners start and the walls close; once the last
// wave is gone the walls open and the manager goes, whatever order the manager and its spawners start in.
#include "game/MonsterScene.h"

#include "game/WorldJson.h"

#include "core/Logger.h"
#include "spawners/BoundingWall.h"
#include "spawners/Spawner.h"
#include "spawners/SpawnerManager.h"

#include <gtest/gtest.h>

using namespace tes::test;
namespace json = tes::test::json;

namespace
{
constexpr int kManagerId = 10;
constexpr int kWallId = 30;
constexpr int kEndWallId = 31;
const glm::vec3 kArena(64.0f, 4.0f, 64.0f);

std::string At(const glm::vec3& v)
{
	return json::Component("Transform",
		"\"World Position\": [" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]");
}

std::string SpawnerEntity(int iId, bool bEnabled)
{
	return json::Entity("Entity", iId, "Spawner " + std::to_string(iId),
		{At(kArena + glm::vec3(float(iId - 20) * 10.0f, 0.0f, 0.0f)),
			json::Component("Spawner", std::string("\"Enabled\": ") + (bEnabled ? "true" : "false") +
										   R"(, "Spawner Type": "Normal", "Amount of Enemies": 1,
				"Amount Enemies Alive": 0, "Amount of Waves": 1, "Cooldown timer": 0.1, "Spawn Radius": 10.0,
				"Monster Type": {"EntityRef": -1, "ShouldInstantiate": false, "InstantiateType": "HordeMonster"})")});
}

std::string WallEntity(int iId, bool bEndWall, const glm::vec3& position)
{
	return json::Entity("Bounding Wall", iId, "Wall",
		{At(position), json::Component("BoxCollider", "\"Size\": [2.0, 20.0, 40.0]")}, {},
		std::string("\"Is End Wall\": ") + (bEndWall ? "true" : "false"));
}

std::string ManagerEntity(const std::string& sSpawners)
{
	return json::Entity("SpawnerManager", kManagerId, "Arena", {At(kArena)}, {},
		"\"Trigger Box Size\": [-40.0, 30.0, 40.0], \"Spawners\": " + sSpawners +
			", \"Bounding Walls\": " + json::Ids({kWallId, kEndWallId}));
}

struct ArenaOptions
{
	bool bManagerFirst = true;
	// Spawner 22 is disabled in the file: an inactive spawner, which leaves the list whatever the start order.
	bool bWithInactiveSpawner = false;
};

PlayersWorldOptions ArenaLevel(const ArenaOptions& arena)
{
	PlayersWorldOptions options = MonsterScene::PlayersAt({10.0f, 0.0f, 10.0f}, {118.0f, 0.0f, 118.0f});
	std::vector<std::string> spawners = {SpawnerEntity(20, true), SpawnerEntity(21, true)};
	std::string sIds = json::Ids({20, 21});
	if (arena.bWithInactiveSpawner)
	{
		spawners.push_back(SpawnerEntity(22, false));
		sIds = json::Ids({20, 21, 22});
	}
	const std::string sWalls = json::Join({WallEntity(kWallId, false, kArena + glm::vec3(-25.0f, 0.0f, 0.0f)),
		WallEntity(kEndWallId, true, kArena + glm::vec3(25.0f, 0.0f, 0.0f))});
	const std::string sManager = ManagerEntity(sIds);
	options.sExtraEntities = arena.bManagerFirst ? json::Join({sManager, json::Join(spawners), sWalls})
												 : json::Join({json::Join(spawners), sWalls, sManager});
	return options;
}

void Walk(Entity* pPlayer, const glm::vec3& position)
{
	pPlayer->GetTransform()->SetPosition(position, false);
}

// Kills every living monster each frame until done() or the frame budget is spent.
bool KillWavesUntil(GameHarness& game, World* pWorld, const std::function<bool()>& done, int iFrames = 600)
{
	return game.RunUntil(
		[&] {
			for (Entity* pEntity : pWorld->m_Entities)
			{
				Monster* pMonster = dynamic_cast<Monster*>(pEntity);
				if (pMonster && !pMonster->IsDestroyed() && pMonster->m_fSpawnTime >= 1.0f)
					pMonster->Die();
			}
			return done();
		},
		iFrames);
}

class SpawnerManagerOrder : public ::testing::TestWithParam<ArenaOptions>
{
};
} // namespace

TEST_P(SpawnerManagerOrder, BothPlayersInTheBoxStartTheFightAndTheWallsOpenWhenTheLastWaveIsGone)
{
	GameHarness game;
	MonsterScene scene(game, ArenaLevel(GetParam()));
	World* pWorld = scene.m_pWorld;
	auto* pManager = dynamic_cast<SpawnerManager*>(pWorld->FindEntity(uint64_t(kManagerId)));
	auto* pWall = dynamic_cast<BoundingWall*>(pWorld->FindEntity(uint64_t(kWallId)));
	auto* pEndWall = dynamic_cast<BoundingWall*>(pWorld->FindEntity(uint64_t(kEndWallId)));
	ASSERT_NE(pManager, nullptr);
	ASSERT_NE(pWall, nullptr);
	ASSERT_NE(pEndWall, nullptr);
	EXPECT_EQ(pManager->GetName(), "SpawnerManager" + std::to_string(kManagerId));
	EXPECT_EQ(pWall->GetName(), "BoundingWall " + std::to_string(kWallId));
	ASSERT_NE(pManager->m_pTriggerCollider, nullptr);
	EXPECT_EQ(pManager->m_pTriggerCollider->m_vSize, glm::vec3(40.0f, 30.0f, 40.0f));
	EXPECT_TRUE(pManager->m_pTriggerCollider->m_bTrigger);
	EXPECT_TRUE(pWall->IsStatic());
	ASSERT_EQ(pManager->m_Spawners.size(), 2u) << "the inactive spawner left the list";
	EXPECT_FALSE(pWall->IsEnabled()) << "the walls open at the manager's start";
	EXPECT_FALSE(pEndWall->IsEnabled());

	// The first player in: only the end wall closes.
	Walk(scene.m_Level.m_pPlayer1, kArena + glm::vec3(-5.0f, 0.0f, 0.0f));
	game.RunFrames(3);
	EXPECT_EQ(pManager->m_pFirstPlayer.Get(), scene.m_Level.m_pPlayer1);
	EXPECT_EQ(pManager->m_pSecondPlayer.Get(), nullptr) << "one entity fills one slot";
	EXPECT_TRUE(pEndWall->IsEnabled());
	EXPECT_TRUE(pEndWall->IsClosed());
	EXPECT_FALSE(pWall->IsEnabled());
	for (Spawner* pSpawner : pManager->m_Spawners)
		EXPECT_FALSE(pSpawner->m_bSpawning);

	// Both in: the spawners start and every wall closes.
	Walk(scene.m_Level.m_pPlayer2, kArena + glm::vec3(5.0f, 0.0f, 0.0f));
	game.RunFrames(3);
	EXPECT_EQ(pManager->m_pSecondPlayer.Get(), scene.m_Level.m_pPlayer2);
	EXPECT_TRUE(pWall->IsEnabled());
	EXPECT_TRUE(pEndWall->IsEnabled());
	ASSERT_EQ(pManager->m_Spawners.size(), 2u);
	for (Spawner* pSpawner : pManager->m_Spawners)
		EXPECT_TRUE(pSpawner->m_bSpawning);

	// The waves die; the walls open and the manager leaves once its last spawner is gone.
	const uint64_t uiManager = pManager->GetID();
	ASSERT_TRUE(KillWavesUntil(game, pWorld, [&] { return pWorld->FindEntityAll(uiManager) == nullptr; }));
	EXPECT_FALSE(pWall->IsEnabled());
	EXPECT_FALSE(pEndWall->IsEnabled());
	EXPECT_FALSE(pWall->IsClosed());
}

INSTANTIATE_TEST_SUITE_P(StartOrder, SpawnerManagerOrder,
	::testing::Values(ArenaOptions{true, false}, ArenaOptions{false, false}, ArenaOptions{true, true},
		ArenaOptions{false, true}),
	[](const ::testing::TestParamInfo<ArenaOptions>& info) {
		return std::string(info.param.bManagerFirst ? "ManagerFirst" : "SpawnersFirst") +
			   (info.param.bWithInactiveSpawner ? "WithAnInactiveSpawner" : "");
	});

TEST(SpawnerManager, AManagerRemovedWhileSpawnersAreListedLeavesNoCallbackBehind)
{
	GameHarness game;
	MonsterScene scene(game, ArenaLevel({}));
	World* pWorld = scene.m_pWorld;
	auto* pManager = dynamic_cast<SpawnerManager*>(pWorld->FindEntity(uint64_t(kManagerId)));
	ASSERT_NE(pManager, nullptr);
	std::vector<Spawner*> spawners = pManager->m_Spawners;
	ASSERT_EQ(spawners.size(), 2u);
	auto* pWall = pWorld->FindEntity(uint64_t(kWallId));
	pManager->Destroy();
	game.RunFrames(2); // deleted at the next PreTick
	ASSERT_EQ(pWorld->FindEntityAll(uint64_t(kManagerId)), nullptr);
	// Events the manager subscribed to now reach nobody: a dangling callback would touch the deleted manager
	// (AddressSanitizer reports it).
	for (Spawner* pSpawner : spawners)
		pSpawner->m_OnInactive.Broadcast(pSpawner);
	const uint64_t uiSpawner = spawners.front()->GetOwner()->GetID();
	spawners.front()->GetOwner()->Destroy();
	pWall->Destroy();
	game.RunFrames(2);
	EXPECT_EQ(pWorld->FindEntityAll(uiSpawner), nullptr);
}

TEST(SpawnerManager, UnresolvedSpawnersAreDroppedWithAWarningAndAPlayerWhoLeavesEmptiesItsSlot)
{
	GameHarness game;
	PlayersWorldOptions options = MonsterScene::PlayersAt({10.0f, 0.0f, 10.0f}, {118.0f, 0.0f, 118.0f});
	// 98 and 99 name no entity: [missing, S20, missing, S21] ends as [S20, S21].
	options.sExtraEntities = json::Join({ManagerEntity("[98, 20, 99, 21]"), SpawnerEntity(20, true),
		SpawnerEntity(21, true), WallEntity(kWallId, false, kArena), WallEntity(kEndWallId, true, kArena)});
	MonsterScene scene(game, options);
	auto* pManager = dynamic_cast<SpawnerManager*>(scene.m_pWorld->FindEntity(uint64_t(kManagerId)));
	ASSERT_NE(pManager, nullptr);
	ASSERT_EQ(pManager->m_Spawners.size(), 2u);
	EXPECT_EQ(pManager->m_Spawners[0]->GetOwner()->GetID(), 20u);
	EXPECT_EQ(pManager->m_Spawners[1]->GetOwner()->GetID(), 21u);
	EXPECT_EQ(game.CountLogLines("Spawner Manager", "Could not find spawner entity"), 2u);

	Walk(scene.m_Level.m_pPlayer2, kArena);
	game.RunFrames(3);
	EXPECT_EQ(pManager->m_pFirstPlayer.Get(), scene.m_Level.m_pPlayer2) << "the first free slot";
	Walk(scene.m_Level.m_pPlayer2, glm::vec3(118.0f, 0.0f, 118.0f));
	game.RunFrames(3);
	EXPECT_EQ(pManager->m_pFirstPlayer.Get(), nullptr);
	for (Spawner* pSpawner : pManager->m_Spawners)
		EXPECT_FALSE(pSpawner->m_bSpawning) << "one player never starts the fight";
}
