// The disc on its own: missing managers are logged and made once, shared by every disc and weapon of the tick;
// a caught disc leaves the world without waiting on a sound that cannot play.
#include "game/GameHarness.h"
#include "game/PlayersWorld.h"

#include "core/Logger.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "general/managers/GameManager.h"
#include "humanoids/Player.h"
#include "weapons/Bullet.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using tes::test::GameHarness;
using tes::test::PlayersWorld;

namespace
{
int CountErrors(GameHarness& game, const std::string& sMessage)
{
	const LogSnapshot snapshot = game.App().GetLogger().TakeSnapshot();
	return static_cast<int>(std::count_if(snapshot.m_Messages.begin(), snapshot.m_Messages.end(),
		[&](const LogMessage& message) { return message.m_iLevel == LL_ERROR && message.m_sMessage == sMessage; }));
}

std::string DiscEntity(int iId)
{
	return R"({"EntityType": "Bullet", "ID": )" + std::to_string(iId) +
		   R"(, "Components": [{"ComponentType": "Transform", "World Position": [64.0, 2.0, 64.0]}], "Children": []})";
}
} // namespace

TEST(Bullet, MissingManagersAreLoggedAndMadeOnceForEveryoneInTheTick)
{
	GameHarness game;
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(
		DiscEntity(1) + ", " + DiscEntity(2) +
		R"(, {"EntityType": "Player", "ID": 3, "Name": "Player", "Components": [{"ComponentType": "Transform"}],
		"Children": []}, {"EntityType": "Player", "ID": 4, "Name": "Player1",
		"Components": [{"ComponentType": "Transform"}], "Children": []})"));
	ASSERT_NE(pWorld, nullptr);
	game.RunFrames(3);
	EXPECT_EQ(pWorld->FindEntitiesOfType<GameManager>().size(), 1u);
	EXPECT_EQ(pWorld->FindEntitiesOfType<WeaponManager>().size(), 1u) << "two discs and two weapons share one";
	EXPECT_EQ(CountErrors(game, "m_pGameManager && \"There should be an gamemanager in the world and Persistent\""), 2);
	EXPECT_EQ(
		CountErrors(game, "m_pWeaponManager && \"Weapon manager is probably not set to persistent or is not found!\""),
		2);
	Bullet* pDisc = dynamic_cast<Bullet*>(pWorld->FindEntity("Bullet"));
	ASSERT_NE(pDisc, nullptr);
	EXPECT_TRUE(pDisc->HasTag("Bullet"));
	EXPECT_FLOAT_EQ(pDisc->m_fMaxSpeed, 200.0f) << "the made manager's speed, combo 0";
	game.RunFrames(10); // the made managers initialize and everything keeps running
}

TEST(Bullet, ACaughtDiscShrinksIntoTheCatcherAndGoesWithoutALiveSound)
{
	GameHarness game;
	PlayersWorld level(game, {});
	level.m_pPlayer1->m_pWeapon->Fire();
	game.RunFrame();
	ASSERT_EQ(level.Discs().size(), 1u);
	Bullet* pDisc = level.Discs().front();
	game.RunFrames(5);
	const glm::vec3 catcher = level.m_pPlayer2->GetTransform()->GetPosition();
	const glm::vec3 start = pDisc->GetTransform()->GetPosition();
	pDisc->StartDecay();
	EXPECT_TRUE(level.m_pPlayer1->m_ThrownBullets.empty());
	EXPECT_TRUE(level.m_pPlayer2->m_CatchableBullets.empty());

	// Marked as playing, but with no channel behind it: it does not hold the disc back.
	pDisc->m_pAudioSource->m_ePlayState = AS_PLAYING;
	game.RunFrames(9); // half of the 0.3 s shrink
	EXPECT_NEAR(pDisc->GetTransform()->GetScale().x, 0.5f, 0.07f);
	const glm::vec3 halfway = catcher + (start - catcher) * 0.5f;
	EXPECT_LT(glm::length(pDisc->GetTransform()->GetPosition() - halfway), 4.0f);
	EXPECT_FALSE(pDisc->IsSoundPlaying());
	ASSERT_TRUE(game.RunUntil([&] { return level.Discs().empty(); }, 20));
}
