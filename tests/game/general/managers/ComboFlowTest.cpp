// The combo in play: a player's throws through scripted input grant the time bonus, the disc takes its stage's
// speed factor, and once the combo timer has run down the next throw resets the combo and its HUD.
#include "general/managers/GameManager.h"
#include "humanoids/Player.h"
#include "ui/ComboHud.h"
#include "weapons/Bullet.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"

#include "game/GameHarness.h"
#include "game/PlayersWorld.h"

#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/ui/TextRenderer.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;

TEST(ComboFlow, ThrowsGrantTheTimeBonusSpeedTheDiscByStageAndResetOnceTheTimerIsOut)
{
	GameHarness game;
	tes::test::PlayersWorld level(game, {});
	World* pWorld = level.m_pWorld;
	GameManager* pManager = level.m_pGameManager;
	Player* pPlayer = level.m_pPlayer1;
	ASSERT_NE(pManager, nullptr);
	ASSERT_NE(pPlayer, nullptr);
	auto* pComboUI = new ComboUI(pWorld);
	pWorld->AddEntity(pComboUI);
	game.RunFrame();
	pManager->m_pComboUI = pComboUI;
	const float fBaseSpeed = level.m_pWeaponManager->m_fBulletSpeed;

	// Just after a catch the timer is full: the throw is inside the first bonus window.
	pManager->m_fComboTimer = pManager->m_fComboTimerStartingTime;
	game.m_Input.Press(game.GetFrame(), 0, IC_P);
	ASSERT_TRUE(game.RunUntil([&] { return !level.Discs().empty(); }, 60));
	game.RunFrame();
	EXPECT_EQ(pManager->m_iCombo, pManager->m_iTimeBasedBonus1);
	EXPECT_EQ(pComboUI->m_pText->m_sText, "Combo: 2");
	EXPECT_FLOAT_EQ(level.Discs().front()->m_fMaxSpeed, fBaseSpeed * pManager->m_fSpeedComboMultiplier1)
		<< "combo 2 reaches the first stage";

	// Hits raise the combo further.
	pManager->AddCombo(pManager->m_iHittingEnemyBonus * 2);
	EXPECT_EQ(pManager->m_iCombo, 6);
	EXPECT_EQ(pComboUI->m_pText->m_sText, "Combo: 6");

	// The timer runs down on its own; the next throw finds it out and resets the combo.
	ASSERT_TRUE(game.RunUntil([&] { return pManager->m_fComboTimer <= 0.0f; }, 6 * 60));
	const size_t uiThrown = level.Discs().size();
	pPlayer->m_pWeapon->m_uiAmmo = 1; // as if the disc had come back
	game.m_Input.Press(game.GetFrame() + 1, 0, IC_P);
	ASSERT_TRUE(game.RunUntil([&] { return level.Discs().size() > uiThrown; }, 60));
	game.RunFrame();
	EXPECT_EQ(pManager->m_iCombo, 0);
	EXPECT_EQ(pComboUI->m_pText->m_sText, "Combo: 0");
	EXPECT_FLOAT_EQ(level.Discs().back()->m_fMaxSpeed, fBaseSpeed) << "a reset combo throws at base speed";
}
