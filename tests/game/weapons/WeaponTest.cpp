// The weapon on a player: what a throw needs, where the disc leaves, the time-based combo bonus, the ammunition
// cap, and one shared weapon manager however many weapons start in the same tick.
#include "game/PlayersWorld.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "general/managers/GameManager.h"
#include "humanoids/AimPrefab.h"
#include "humanoids/Player.h"
#include "weapons/Bullet.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;
using tes::test::PlayersWorld;
using tes::test::PlayersWorldOptions;

TEST(Weapon, FiresOnlyWithADiscInHandAndUnlimitedAmmoNeverRunsOut)
{
	GameHarness game;
	PlayersWorldOptions options;
	options.iAmmo1 = 0;
	PlayersWorld level(game, options);
	Weapon& weapon = *level.m_pPlayer1->m_pWeapon;
	level.m_pGameManager->m_iCombo = 3;
	weapon.Fire();
	game.RunFrame();
	EXPECT_TRUE(level.Discs().empty());
	EXPECT_EQ(level.m_pGameManager->m_iCombo, 3) << "no throw, no combo change";

	weapon.m_bUnlimitedAmmo = true;
	level.m_pPlayer1->m_pAim->SetEnabled(true);
	weapon.Fire();
	weapon.Fire();
	game.RunFrame();
	EXPECT_EQ(level.Discs().size(), 2u);
	EXPECT_EQ(weapon.m_uiAmmo, 0u);
	EXPECT_TRUE(level.m_pPlayer1->m_pAim->IsEnabled()) << "unlimited ammunition leaves the aim marker alone";
	EXPECT_EQ(level.m_pPlayer1->m_ThrownBullets.size(), 2u);
	EXPECT_EQ(level.m_pPlayer2->m_CatchableBullets.size(), 2u);
}

TEST(Weapon, AmmoIsCappedByTheCurrentType)
{
	GameHarness game;
	PlayersWorld level(game, {});
	Weapon& weapon = *level.m_pPlayer2->m_pWeapon;
	weapon.SetAmmo(5);
	EXPECT_EQ(weapon.m_uiAmmo, 1u) << "the type allows 1";
	level.m_pWeaponManager->m_Types.clear();
	weapon.SetAmmo(0);
	EXPECT_EQ(weapon.m_uiAmmo, 1u) << "without types nothing changes";
}

TEST(Weapon, TheDiscLeavesAtTheTurnedSpawnOffsetAlongTheAim)
{
	GameHarness game;
	PlayersWorld level(game, {});
	Player& player = *level.m_pPlayer1;
	player.m_pWeapon->m_vSpawnOffset = glm::vec3(0.0f, 0.0f, 5.0f);
	player.m_vFacing = glm::vec3(1.0f, 0.0f, 0.0f);
	const glm::vec3 from = player.GetTransform()->GetPosition();
	player.m_pWeapon->Fire();
	ASSERT_EQ(player.m_ThrownBullets.size(), 1u);
	Bullet& disc = *player.m_ThrownBullets.front();
	EXPECT_NEAR(glm::length(disc.GetTransform()->GetPosition() - (from + glm::vec3(5.0f, 0.0f, 0.0f))), 0.0f, 1e-3f);
	game.RunFrame();
	EXPECT_NEAR(disc.m_vForward.x, 1.0f, 1e-4f) << "turned 90 degrees about the up axis";
	EXPECT_TRUE(disc.m_bPersistent);
	EXPECT_FLOAT_EQ(disc.m_fDamage, level.m_pWeaponManager->GetCurrentTypeEntry()->m_fDamage);
}

TEST(Weapon, TheComboTimerDecidesTheTimeBonus)
{
	struct Case
	{
		float fTimer; // relative to "ComboTimer Starting Time" S, in seconds
		bool bFromStart;
		int iExpectedCombo; // starting from a combo of 10
	};
	// Defaults: S 5, "Bonus 1 Time held" 1 (+2), "Bonus 2 Time held" 2 (+1).
	const Case cases[] = {
		{0.0f, true, 12},  // t = S: bonus 1
		{-1.0f, true, 12}, // t = S - H1: bonus 1 (both ends count)
		{-1.5f, true, 11}, // between H1 and H2: bonus 2
		{-2.5f, true, 10}, // after bonus 2, timer still running: left alone
		{0.0f, false, 0},  // timer at 0: the combo ends
	};
	GameHarness game;
	PlayersWorld level(game, {});
	GameManager& manager = *level.m_pGameManager;
	Weapon& weapon = *level.m_pPlayer1->m_pWeapon;
	weapon.m_bUnlimitedAmmo = true;
	for (const Case& c : cases)
	{
		manager.m_iCombo = 10;
		manager.m_fComboTimer = c.bFromStart ? manager.m_fComboTimerStartingTime + c.fTimer : c.fTimer;
		weapon.Fire();
		EXPECT_EQ(manager.m_iCombo, c.iExpectedCombo) << "timer " << manager.m_fComboTimer;
	}
}

TEST(Weapon, APartnerStandingCloseCannotCatchTheDiscUntilItFliesClear)
{
	GameHarness game;
	PlayersWorldOptions options;
	options.vPlayer2Position = glm::vec3(64.0f, 0.0f, 30.0f); // 20 units ahead of the thrower: within 20 + 10
	PlayersWorld level(game, options);
	const glm::vec3 partnerStart = level.m_pPlayer2->GetTransform()->GetPosition();
	level.m_pPlayer1->m_pWeapon->Fire();
	game.RunFrame();
	ASSERT_EQ(level.Discs().size(), 1u);
	Bullet& disc = *level.Discs().front();
	EXPECT_FALSE(disc.m_bCatchable);
	ASSERT_TRUE(game.RunUntil([&] { return disc.m_bCatchable; }, 60));
	const float fFromStart = glm::length(disc.GetTransform()->GetPosition() - disc.m_vPartnerStart);
	EXPECT_GE(fFromStart, 30.0f);
	EXPECT_LT(fFromStart, 30.0f + disc.m_fMaxSpeed * float(game.GetFixedStep()) + 0.01f);
	EXPECT_NEAR(glm::length(disc.m_vPartnerStart - partnerStart), 0.0f, 1.5f);
}
