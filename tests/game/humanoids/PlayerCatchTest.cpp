// Passing the disc between the two players through the real frame loop: the throw's wind-up, the one disc with
// the type's values and the combo stage's speed, straight and weaving flight, the slow-down, the partner's catch
// within "Catch Range" (ammunition, aim marker, rumble), the perfect catch and the recall.
#include "game/PlayersWorld.h"

#include "core/Logger.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/platform/input/InputCodes.h"
#include "humanoids/AimPrefab.h"
#include "humanoids/RecallPrefab.h"
#include "general/managers/GameManager.h"
#include "humanoids/Player.h"
#include "weapons/Bullet.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using tes::test::GameHarness;
using tes::test::PlayersWorld;
using tes::test::PlayersWorldOptions;

namespace
{
constexpr int kPlayer1 = 0; // harness player numbers: 0 is the keyboard and pad 1, 1 is pad 0
constexpr int kPlayer2 = 1;

int CountLogged(GameHarness& game, const std::string& sMessage)
{
	const LogSnapshot snapshot = game.App().GetLogger().TakeSnapshot();
	return static_cast<int>(std::count_if(snapshot.m_Messages.begin(), snapshot.m_Messages.end(),
		[&](const LogMessage& message) { return message.m_sMessage == sMessage; }));
}

// Throws with player 1's "Fire" (P) now and runs until the disc is in the world; returns it.
Bullet* ThrowAndWaitForDisc(PlayersWorld& level, int* pFramesToDisc = nullptr)
{
	GameHarness& game = level.m_Game;
	const int iPress = game.GetFrame();
	game.m_Input.Press(iPress, kPlayer1, IC_P);
	const bool bThrown = game.RunUntil([&] { return !level.Discs().empty(); }, 60);
	EXPECT_TRUE(bThrown);
	if (pFramesToDisc)
		*pFramesToDisc = game.GetFrame() - iPress;
	return bThrown ? level.Discs().front() : nullptr;
}
} // namespace

TEST(PlayerCatch, PartnerCatchesAThrownDiscAndTheDiscInHandMovesOver)
{
	GameHarness game;
	PlayersWorld level(game, {});
	ASSERT_NE(level.m_pPlayer1, nullptr);
	Player& thrower = *level.m_pPlayer1;
	Player& catcher = *level.m_pPlayer2;
	EXPECT_TRUE(thrower.HasDiscInHand());
	EXPECT_FALSE(thrower.m_bCanCatch);
	EXPECT_TRUE(thrower.m_pAim->IsEnabled());
	EXPECT_FALSE(catcher.m_pAim->IsEnabled());

	// "Fire" winds up for 0.12 s in "Throw" before one disc leaves.
	const int iPress = game.GetFrame();
	game.m_Input.Press(iPress, kPlayer1, IC_P);
	game.RunFrame();
	EXPECT_TRUE(thrower.IsInState("Throw"));
	EXPECT_TRUE(level.Discs().empty());
	EXPECT_TRUE(catcher.m_bCanCatch);
	ASSERT_TRUE(game.RunUntil([&] { return !level.Discs().empty(); }, 30));
	const double dWindUp = (game.GetFrame() - 1 - iPress) * game.GetFixedStep();
	EXPECT_NEAR(dWindUp, 0.12, game.GetFixedStep() * 1.5);
	ASSERT_EQ(level.Discs().size(), 1u);
	Bullet& disc = *level.Discs().front();
	EXPECT_TRUE(thrower.IsInState("Idle"));
	EXPECT_EQ(thrower.m_pWeapon->m_uiAmmo, 0u);
	EXPECT_FALSE(thrower.m_pAim->IsEnabled()) << "the last disc left the thrower's hand";

	// The disc took the type's values and the combo-0 speed when it started.
	game.RunFrame();
	const WeaponManager::Type& type = *level.m_pWeaponManager->GetCurrentTypeEntry();
	EXPECT_FLOAT_EQ(disc.m_fCatchRange, type.m_fCatchRange);
	EXPECT_FLOAT_EQ(disc.m_fTravelTime, type.m_fTravelTime);
	EXPECT_FLOAT_EQ(disc.m_fMaxSpeed, level.m_pWeaponManager->m_fBulletSpeed);
	EXPECT_NE(disc.m_pRenderer->GetFrame(), nullptr) << "the combo-0 model is shown";
	EXPECT_EQ(disc.m_pOwnerPlayer, &thrower);
	EXPECT_EQ(disc.m_pPartner, &catcher);

	// It flies straight at the catcher (the thrower faces +z) and is caught within "Catch Range".
	const float fStartX = disc.GetTransform()->GetPosition().x;
	float fClosest = 1e9f;
	const bool bCaught = game.RunUntil(
		[&] {
			if (disc.m_bDecaying)
				return true;
			EXPECT_FLOAT_EQ(disc.GetTransform()->GetPosition().x, fStartX);
			fClosest = glm::length(disc.GetTransform()->GetPosition() - catcher.GetTransform()->GetPosition());
			return false;
		},
		120);
	ASSERT_TRUE(bCaught);
	EXPECT_LT(fClosest, disc.m_fCatchRange + disc.m_fMaxSpeed * float(game.GetFixedStep()) + 1.0f);
	EXPECT_GE(disc.m_fTravelTimer, 0.33f);
	EXPECT_EQ(catcher.m_pWeapon->m_uiAmmo, 1u);
	EXPECT_TRUE(catcher.m_pAim->IsEnabled());
	EXPECT_EQ(CountLogged(game, "Catch"), 1);
	EXPECT_TRUE(std::find(catcher.m_CatchableBullets.begin(), catcher.m_CatchableBullets.end(), &disc) ==
				catcher.m_CatchableBullets.end());

	// The catcher's pad rumbles, then stops a quarter second later.
	const int iCaught = game.GetFrame();
	game.RunFrames(30);
	const auto& rumble = game.m_Input.m_Rumble[kPlayer2];
	ASSERT_GE(rumble.size(), 2u);
	EXPECT_FLOAT_EQ(rumble[rumble.size() - 2].fLeftMotor, 1.0f);
	EXPECT_FLOAT_EQ(rumble.back().fLeftMotor, 0.0f);
	const double dRumble = (rumble.back().iFrame - rumble[rumble.size() - 2].iFrame) * game.GetFixedStep();
	EXPECT_NEAR(dRumble, 0.25, game.GetFixedStep() * 1.5);
	EXPECT_GE(rumble[rumble.size() - 2].iFrame, iCaught - 1);

	// The caught disc shrank into the catcher and left the world (no sound keeps it).
	EXPECT_TRUE(level.Discs().empty());
}

TEST(PlayerCatch, TheDiscFliesAtTheComboStageSpeedWithItsModel)
{
	GameHarness game;
	PlayersWorld level(game, {});
	ASSERT_NE(level.m_pGameManager, nullptr);
	// A throw soon after a recall catch earns "Time Based Bonus 1", which lifts the combo to stage 2 ("Combo 2 Model",
	// speed x "Speed Combo Multiplier 2").
	GameManager& manager = *level.m_pGameManager;
	manager.m_fComboTimer = manager.m_fComboTimerStartingTime;
	manager.m_iCombo = manager.m_iComboThreshold2 - manager.m_iTimeBasedBonus1;
	Bullet* pDisc = ThrowAndWaitForDisc(level);
	ASSERT_NE(pDisc, nullptr);
	game.RunFrame();
	EXPECT_EQ(manager.m_iCombo, manager.m_iComboThreshold2);
	EXPECT_FLOAT_EQ(pDisc->m_fMaxSpeed,
		level.m_pWeaponManager->m_fBulletSpeed * level.m_pGameManager->m_fSpeedComboMultiplier2);
	ASSERT_NE(pDisc->m_pRenderer->GetFrame(), nullptr);
	EXPECT_EQ(pDisc->m_pRenderer->GetFrame()->m_Size, glm::vec3(8, 2, 8)) << "the third combo model";
	const glm::vec3 before = pDisc->GetTransform()->GetPosition();
	game.RunFrame();
	const float fStep = glm::length(pDisc->GetTransform()->GetPosition() - before);
	EXPECT_NEAR(fStep, pDisc->m_fMaxSpeed * float(game.GetFixedStep()), 0.01f);
}

TEST(PlayerCatch, AnUncaughtDiscSlowsAfterItsTravelTimeAndComesToRest)
{
	GameHarness game;
	PlayersWorldOptions options;
	options.vPlayer2Position = glm::vec3(64.0f, 0.0f, 2.0f); // behind the thrower: nobody is in the disc's way
	PlayersWorld level(game, options);
	Bullet* pDisc = ThrowAndWaitForDisc(level);
	ASSERT_NE(pDisc, nullptr);
	game.RunFrame();
	const float fFull = pDisc->m_fMaxSpeed;
	game.RunFrames(50);
	EXPECT_FLOAT_EQ(pDisc->m_fCurrentSpeed, fFull) << "full speed for \"Travel Time\" (1 s)";
	game.RunFrames(30);
	EXPECT_LT(pDisc->m_fCurrentSpeed, fFull);
	EXPECT_GT(pDisc->m_fCurrentSpeed, 0.0f);
	game.RunFrames(80); // 1.4 s of "Decay Time" after the travel time
	EXPECT_LE(pDisc->m_fCurrentSpeed, 0.0f);
	const glm::vec3 rest = pDisc->GetTransform()->GetPosition();
	game.RunFrames(10);
	EXPECT_EQ(pDisc->GetTransform()->GetPosition(), rest);
	EXPECT_FALSE(pDisc->IsDestroyed()) << "a disc at rest waits to be caught or recalled";
}

TEST(PlayerCatch, ASineDiscWeavesOnceItsThrowerThrowsAgain)
{
	GameHarness game;
	PlayersWorldOptions options;
	options.bUnlimitedAmmo1 = true;
	options.vPlayer2Position = glm::vec3(64.0f, 0.0f, 2.0f);
	options.sTypeMembers = R"(, "Movement Type": "Sine", "Unlocked": true, "Animation Amplitude": 8.0,
		"Animation Time": 0.5, "Animation Loop Max": 0, "Travel Time": 3.0)";
	PlayersWorld level(game, options);
	ASSERT_EQ(level.m_pWeaponManager->GetCurrentTypeEntry()->m_eMovementType, WeaponManager::Type::Sine);

	Bullet* pFirst = ThrowAndWaitForDisc(level);
	ASSERT_NE(pFirst, nullptr);
	game.RunFrames(10);
	EXPECT_FALSE(pFirst->m_bWeaving);
	EXPECT_FLOAT_EQ(pFirst->GetTransform()->GetPosition().x, 64.0f) << "straight until it weaves";

	game.m_Input.Press(game.GetFrame(), kPlayer1, IC_P);
	game.RunFrame();
	EXPECT_TRUE(pFirst->m_bWeaving);
	float fLeft = 0.0f;
	float fRight = 0.0f;
	for (int i = 0; i < 40; ++i)
	{
		game.RunFrame();
		const float dx = pFirst->GetTransform()->GetPosition().x - 64.0f;
		fLeft = std::min(fLeft, dx);
		fRight = std::max(fRight, dx);
	}
	EXPECT_NEAR(fLeft, -8.0f, 0.5f);
	EXPECT_NEAR(fRight, 8.0f, 0.5f);
	EXPECT_EQ(level.Discs().size(), 2u);
}

TEST(PlayerCatch, ACatchDuringADashIsPerfectAndRefillsTheDash)
{
	GameHarness game;
	PlayersWorldOptions options;
	options.sPlayer2Members = R"(, "Dash Speed": 50.0)"; // a short dash, so the catcher stays in the disc's path
	PlayersWorld level(game, options);
	Player& catcher = *level.m_pPlayer2;
	Bullet* pDisc = ThrowAndWaitForDisc(level);
	ASSERT_NE(pDisc, nullptr);

	// The catcher steps towards the disc (pad stick down: -z), dashes and lets go of the stick.
	const int iNow = game.GetFrame();
	game.m_Input.Axis(iNow, kPlayer2, IC_PAD_LEFT_Y, -1.0f);
	game.m_Input.Press(iNow + 3, kPlayer2, IC_PAD_X);
	game.m_Input.Axis(iNow + 3, kPlayer2, IC_PAD_LEFT_Y, 0.0f);
	game.RunFrames(4);
	EXPECT_TRUE(catcher.IsInState("Dashing"));
	EXPECT_GT(catcher.m_fDashCooldownTimer, 0.0f);
	ASSERT_TRUE(game.RunUntil([&] { return pDisc->m_bDecaying; }, 120));
	EXPECT_GT(catcher.m_fPerfectCatchTimer, 0.0f);
	EXPECT_FLOAT_EQ(catcher.m_fDashCooldownTimer, 0.0f) << "a perfect catch clears the cool-down";
	EXPECT_EQ(CountLogged(game, "Perfect Catch"), 1);
	EXPECT_EQ(CountLogged(game, "Catch"), 0);
	EXPECT_EQ(catcher.m_pWeapon->m_uiAmmo, 1u);
}

TEST(PlayerCatch, ARecallPullsTheDiscBackToTheWaitingPlayer)
{
	GameHarness game;
	PlayersWorldOptions options;
	options.vPlayer2Position = glm::vec3(64.0f, 0.0f, 2.0f); // behind the thrower, who throws away from it
	PlayersWorld level(game, options);
	Player& waiting = *level.m_pPlayer2;
	EXPECT_FLOAT_EQ(waiting.m_fBulletReturnSpeed, level.m_pGameManager->m_fBulletReturnSpeed);
	Bullet* pDisc = ThrowAndWaitForDisc(level);
	ASSERT_NE(pDisc, nullptr);
	game.RunFrames(20);
	EXPECT_TRUE(waiting.m_pRecall->IsEnabled()) << "the waiting player shows its recall icon";

	game.m_Input.Press(game.GetFrame(), kPlayer2, IC_PAD_A);
	game.RunFrame();
	EXPECT_TRUE(waiting.m_bRecalling);
	EXPECT_TRUE(pDisc->m_bRecalled);
	EXPECT_EQ(waiting.m_pRecalledBullet, pDisc);
	EXPECT_TRUE(waiting.m_CatchableBullets.empty());

	// Pulled at "Bullet Return Speed", frame by frame, until it is caught.
	const glm::vec3 home = waiting.GetTransform()->GetPosition();
	float fDistance = glm::length(pDisc->GetTransform()->GetPosition() - home);
	game.RunFrame();
	const float fNext = glm::length(pDisc->GetTransform()->GetPosition() - home);
	EXPECT_NEAR(fDistance - fNext, waiting.m_fBulletReturnSpeed * float(game.GetFixedStep()), 0.5f);
	ASSERT_TRUE(game.RunUntil([&] { return pDisc->m_bDecaying; }, 120));
	EXPECT_FALSE(waiting.m_bRecalling);
	EXPECT_EQ(waiting.m_pRecalledBullet, nullptr);
	EXPECT_EQ(waiting.m_pWeapon->m_uiAmmo, 1u);
	EXPECT_FLOAT_EQ(level.m_pGameManager->m_fComboTimer, level.m_pGameManager->m_fComboTimerStartingTime);
}

namespace
{
// A disc of player 1's that has flown long enough, placed right at player 2.
Bullet* DiscAtTheCatcher(PlayersWorld& level)
{
	level.m_pPlayer1->m_pWeapon->m_bUnlimitedAmmo = true;
	level.m_pPlayer1->m_pWeapon->Fire();
	Bullet* pDisc = level.m_pPlayer1->m_ThrownBullets.back();
	level.m_Game.RunFrame();
	pDisc->m_fTravelTimer = 0.4f;
	pDisc->m_bCatchable = true;
	pDisc->GetTransform()->SetPosition(level.m_pPlayer2->GetTransform()->GetPosition(), false);
	return pDisc;
}
} // namespace

TEST(PlayerCatch, AThrowKeepsTheComboOnlyWhenItScoredMoreThanTheOneBefore)
{
	struct Case
	{
		int iPrevious;
		int iPoints;
		int iComboAfter; // from a combo of 7
		int iPreviousAfter;
	};
	const Case cases[] = {{4, 5, 7, 5}, {4, 4, 0, 0}, {4, 3, 0, 0}, {0, 1, 7, 1}};
	GameHarness game;
	PlayersWorld level(game, {});
	GameManager& manager = *level.m_pGameManager;
	Player& catcher = *level.m_pPlayer2;
	for (const Case& c : cases)
	{
		Bullet* pDisc = DiscAtTheCatcher(level);
		manager.m_iCombo = 7;
		manager.m_iPreviousComboPoints = c.iPrevious;
		manager.m_iComboPoints = c.iPoints;
		catcher.Catch();
		EXPECT_TRUE(pDisc->m_bDecaying);
		EXPECT_EQ(manager.m_iCombo, c.iComboAfter) << c.iPrevious << " then " << c.iPoints;
		EXPECT_EQ(manager.m_iPreviousComboPoints, c.iPreviousAfter) << c.iPrevious << " then " << c.iPoints;
		EXPECT_EQ(manager.m_iComboPoints, 0);
	}
}

TEST(PlayerCatch, SpecialBlocksTheCatchUntilPressedAgainAndASecondFireDuringARecallDoesNothing)
{
	GameHarness game;
	PlayersWorld level(game, {});
	Player& catcher = *level.m_pPlayer2;
	Bullet* pDisc = DiscAtTheCatcher(level);
	catcher.OnSpecial();
	EXPECT_TRUE(pDisc->m_bCatchBlocked);
	EXPECT_TRUE(pDisc->m_bRecalled);
	catcher.Catch();
	EXPECT_FALSE(pDisc->m_bDecaying) << "a blocked disc is not caught";
	catcher.OnSpecial();
	EXPECT_FALSE(pDisc->m_bCatchBlocked);

	// "Special" started a recall; "Fire" while it runs changes nothing (the lists stay).
	EXPECT_TRUE(catcher.m_bRecalling);
	const size_t uiListed = catcher.m_CatchableBullets.size();
	catcher.OnFire();
	EXPECT_EQ(catcher.m_CatchableBullets.size(), uiListed);
	EXPECT_TRUE(catcher.m_bRecalling);
	catcher.Catch();
	EXPECT_TRUE(pDisc->m_bDecaying);
	EXPECT_FALSE(catcher.m_bRecalling) << "catching the recalled disc ends the recall";
}
