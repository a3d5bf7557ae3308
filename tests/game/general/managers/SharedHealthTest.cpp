// The game manager with the players: linking them as partners, and the health they share through hits, the
// invincibility delay and the loss at 0.
#include "general/managers/GameManager.h"
#include "general/managers/GameStateManager.h"
#include "humanoids/Player.h"

#include "game/GameHarness.h"
#include "game/WorldJson.h"

#include "core/ecs/World.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;
namespace json = tes::test::json;

namespace
{
// iPlayers can be 0 to 2, since there are two names; the players get ids 20 and 21. sManager holds
// raw JSON members for the manager, passed without a leading comma.
std::string Level(int iPlayers, const std::string& sManager)
{
	std::vector<std::string> entities = {json::Entity("GameManager", 10, "GameManager", {}, {}, sManager)};
	const char* names[] = {"Player", "Player1"};
	for (int i = 0; i < iPlayers; ++i)
		entities.push_back(json::Entity("Player", 20 + i, names[i]));
	return GameHarness::FlatWorld(json::Join(entities));
}

GameManager* FindManager(World* pWorld)
{
	// A null world gives an empty list and so a null manager, which lets a test check one pointer
	// for both failures.
	const auto found = pWorld ? pWorld->FindEntitiesOfType<GameManager>() : std::vector<GameManager*>{};
	return found.empty() ? nullptr : found.front();
}
} // namespace

TEST(SharedHealth, TwoPlayersBecomePartnersWithTheManagersReturnSpeed)
{
	GameHarness game;
	World* pWorld = game.OpenWorld(Level(2, "\"Bullet Return Speed\": 250.0"));
	GameManager* pManager = FindManager(pWorld);
	ASSERT_NE(pManager, nullptr);
	Player* pFirst = pManager->m_Players[0];
	Player* pSecond = pManager->m_Players[1];
	ASSERT_NE(pFirst, nullptr);
	ASSERT_NE(pSecond, nullptr);
	EXPECT_EQ(pFirst->m_pPartner.Get(), pSecond);
	EXPECT_EQ(pSecond->m_pPartner.Get(), pFirst);
	// 250 comes from the manager: a player's own value is 300, as the one-player test shows.
	EXPECT_FLOAT_EQ(pFirst->m_fBulletReturnSpeed, 250.0f);
	EXPECT_FLOAT_EQ(pSecond->m_fBulletReturnSpeed, 250.0f);
	EXPECT_TRUE(pFirst->m_bPersistent);
	EXPECT_TRUE(pSecond->m_bPersistent);
}

TEST(SharedHealth, OnePlayerFillsTheFirstSlotAndKeepsItsOwnReturnSpeed)
{
	GameHarness game;
	GameManager* pManager = FindManager(game.OpenWorld(Level(1, "\"Bullet Return Speed\": 250.0")));
	ASSERT_NE(pManager, nullptr);
	ASSERT_NE(pManager->m_Players[0], nullptr);
	EXPECT_EQ(pManager->m_Players[1], nullptr);
	// With no partner to link, the manager's 250 is not handed over.
	EXPECT_FLOAT_EQ(pManager->m_Players[0]->m_fBulletReturnSpeed, 300.0f);
}

TEST(SharedHealth, HitsWaitForTheInvincibilityDelayAndZeroLosesTheLevel)
{
	GameHarness game;
	World* pWorld = game.OpenWorld(Level(2, R"("State": "Play", "Health": 3.0, "Invincibility Hit Delay": 0.5)"));
	GameManager* pManager = FindManager(pWorld);
	ASSERT_NE(pManager, nullptr);
	Player* pFirst = pManager->m_Players[0];
	Player* pSecond = pManager->m_Players[1];
	ASSERT_NE(pSecond, nullptr);
	game.RunFrames(2);
	ASSERT_EQ(pManager->GetCurrentGameState(), g_pGameStateManager);

	const glm::vec3 left(-1.0f, 0.0f, 0.0f);
	EXPECT_TRUE(pFirst->TakeDamage(1.0f, left, 0.0f));
	EXPECT_FLOAT_EQ(pManager->GetHealth(), 2.0f);
	EXPECT_FLOAT_EQ(pManager->m_fInvincibilityTimer, 0.5f);
	EXPECT_FALSE(pSecond->TakeDamage(1.0f, left, 0.0f)) << "the delay covers both players";
	EXPECT_FLOAT_EQ(pManager->GetHealth(), 2.0f);

	// 29 frames of 1/60 s are 0.483 s, just short of the 0.5 s delay; the two after them make
	// 0.517 s. The refused hits must not restart the timer, or the next one would be refused too.
	game.RunFrames(29);
	EXPECT_FALSE(pSecond->TakeDamage(1.0f, left, 0.0f)) << "still inside half a second";
	game.RunFrames(2);
	EXPECT_TRUE(pSecond->TakeDamage(1.0f, left, 0.0f));
	EXPECT_FLOAT_EQ(pManager->GetHealth(), 1.0f);
	EXPECT_TRUE(pManager->m_bIsPlaying);

	// The second accepted hit restarted the delay, so the last one has to wait it out; 60 frames
	// is twice what 0.5 s takes.
	ASSERT_TRUE(game.RunUntil([&] { return pManager->m_fInvincibilityTimer <= 0.0f; }, 60));
	// 1.0 - 2.9 is -1.9; cutting the fraction gives -1, where rounding down would give -2.
	EXPECT_TRUE(pFirst->TakeDamage(2.9f, left, 0.0f));
	EXPECT_FLOAT_EQ(pManager->GetHealth(), -1.0f) << "truncated, not floored";
	// The loss is looked for after a frame has run, not straight after the hit.
	game.RunFrame();
	EXPECT_FALSE(pManager->m_bIsPlaying) << "the level is lost";
}
