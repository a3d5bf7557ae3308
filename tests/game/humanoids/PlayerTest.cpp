// The player characters through the real frame loop: set-up from a bare world file, the dash and its cool-down,
// the shared health with its invincibility delay and the game-over switch, the pause world over the level, and the
// one-player takeover.
#include "game/PlayersWorld.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldManager.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputHandler.h"
#include "general/GameState.h"
#include "core/ui/SpriteRenderer.h"
#include "general/managers/GameManager.h"
#include "ui/HealthUI.h"
#include "humanoids/AimPrefab.h"
#include "humanoids/Player.h"
#include "humanoids/RecallPrefab.h"
#include "weapons/Weapon.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;
using tes::test::PlayersWorld;
using tes::test::PlayersWorldOptions;

namespace
{
constexpr int kPlayer1 = 0;
constexpr int kPlayer2 = 1;

RenderSystem* RenderSystemOf(World* pWorld)
{
	return dynamic_cast<RenderSystem*>(pWorld->m_pRenderSystem);
}
} // namespace

TEST(Player, ABareWorldFileGetsEveryComponentAndMarkerAndTheForcedTuning)
{
	GameHarness game;
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(
		R"({"EntityType": "Player", "ID": 3, "Name": "Player", "Movement Speed": 300.0, "Throw Animaton Time": 0.5,
		    "Components": [{"ComponentType": "Transform"}], "Children": []})"));
	ASSERT_NE(pWorld, nullptr);
	game.RunFrame();
	Player* pPlayer = dynamic_cast<Player*>(pWorld->FindEntity("Player"));
	ASSERT_NE(pPlayer, nullptr);
	EXPECT_NE(pPlayer->m_pInputHandler, nullptr) << "found among the components queued this frame";
	EXPECT_NE(pPlayer->m_pWeapon, nullptr);
	EXPECT_EQ(pPlayer->GetComponent<Weapon>(), pPlayer->m_pWeapon);
	EXPECT_EQ(pPlayer->GetComponent<InputHandler>(), pPlayer->m_pInputHandler);
	ASSERT_NE(pPlayer->m_pAim, nullptr);
	ASSERT_NE(pPlayer->m_pRecall, nullptr);
	EXPECT_EQ(pPlayer->m_pAim->GetParent(), pPlayer);
	EXPECT_TRUE(pPlayer->HasTag("Player"));
	EXPECT_FLOAT_EQ(pPlayer->GetMovementSpeed(), 200.0f);
	EXPECT_FLOAT_EQ(pPlayer->m_fThrowAnimationTime, 0.12f);
	EXPECT_EQ(pPlayer->m_iThrowAnimationFPS, 33);
	EXPECT_TRUE(pPlayer->IsInState("Idle"));
	EXPECT_EQ(pPlayer->m_sIdleAnimation, "Content/Character_Models/Player/Main_Char_Female_Idle.anim.vox");
	EXPECT_TRUE(pPlayer->m_bCanCatch) << "no disc in hand: it waits for one";
	EXPECT_FALSE(pPlayer->m_pRecall->IsEnabled());
	game.RunFrames(5); // no game manager, no partner: it still runs
}

TEST(Player, DashesOnlyWhileMovingForItsDurationThenCoolsDown)
{
	GameHarness game;
	PlayersWorld level(game, {});
	Player& player = *level.m_pPlayer1;

	// Idle: the dash does nothing.
	game.m_Input.Press(game.GetFrame(), kPlayer1, IC_O);
	game.RunFrames(2);
	EXPECT_TRUE(player.IsInState("Idle"));
	EXPECT_FLOAT_EQ(player.m_fDashCooldownTimer, 0.0f);

	// Walking (W) then O: "Dashing" for "Dash Duration", faster than walking, then "Idle" at rest.
	const int iWalk = game.GetFrame();
	game.m_Input.Down(iWalk, kPlayer1, IC_W);
	game.RunFrames(4);
	EXPECT_TRUE(player.IsInState("Moving"));
	const glm::vec3 walkStart = player.GetTransform()->GetPosition();
	game.RunFrames(6);
	const float fWalked = glm::length(player.GetTransform()->GetPosition() - walkStart);
	EXPECT_GT(fWalked, 0.0f);

	game.m_Input.Up(game.GetFrame(), kPlayer1, IC_W).Press(game.GetFrame(), kPlayer1, IC_O);
	game.RunFrame();
	ASSERT_TRUE(player.IsInState("Dashing"));
	EXPECT_TRUE(player.m_bDashing);
	const int iDashStart = game.GetFrame() - 1;
	const glm::vec3 dashStart = player.GetTransform()->GetPosition();
	EXPECT_FALSE(player.TakeDamage(1.0f, glm::vec3(1.0f, 0.0f, 0.0f), 10.0f)) << "no damage while dashing";
	EXPECT_FLOAT_EQ(level.m_pGameManager->GetHealth(), 3.0f);

	// A second dash during the cool-down is refused.
	game.m_Input.Press(game.GetFrame() + 2, kPlayer1, IC_O);
	ASSERT_TRUE(game.RunUntil([&] { return !player.IsInState("Dashing"); }, 60));
	const double dDash = (game.GetFrame() - 1 - iDashStart) * game.GetFixedStep();
	EXPECT_NEAR(dDash, player.m_fDashDuration, game.GetFixedStep() * 1.5);
	EXPECT_TRUE(player.IsInState("Idle"));
	EXPECT_FALSE(player.m_bDashing);
	const float fDashed = glm::length(player.GetTransform()->GetPosition() - dashStart);
	EXPECT_GT(fDashed, fWalked * 2.0f) << "the dash covers more ground in 0.19 s than walking in 0.1 s";
	EXPECT_GT(player.m_fDashCooldownTimer, 0.0f);
	EXPECT_LT(player.m_fDashCooldownTimer, player.m_fDashCooldown);

	// Walking again before the cool-down ran out: no dash; after it: a dash.
	game.m_Input.Down(game.GetFrame(), kPlayer1, IC_W).Press(game.GetFrame() + 3, kPlayer1, IC_O);
	game.RunFrames(5);
	EXPECT_TRUE(player.IsInState("Moving"));
	ASSERT_TRUE(game.RunUntil([&] { return player.m_fDashCooldownTimer <= 0.0f; }, 60));
	const double dCooldown = (game.GetFrame() - iDashStart) * game.GetFixedStep();
	EXPECT_NEAR(dCooldown, player.m_fDashCooldown, game.GetFixedStep() * 1.5);
	game.m_Input.Press(game.GetFrame(), kPlayer1, IC_O);
	game.RunFrame();
	EXPECT_TRUE(player.IsInState("Dashing"));
}

TEST(Player, HitsTakeTheSharedHealthWithTheInvincibilityDelayAndZeroEndsTheGame)
{
	GameHarness game;
	PlayersWorld level(game, {});
	GameManager& manager = *level.m_pGameManager;
	Player& player = *level.m_pPlayer1;
	Player& partner = *level.m_pPlayer2;
	ASSERT_FLOAT_EQ(manager.GetHealth(), 3.0f);

	EXPECT_TRUE(player.TakeDamage(1.0f, glm::vec3(1.0f, 0.0f, 0.0f), 10.0f));
	EXPECT_FLOAT_EQ(manager.GetHealth(), 2.0f);
	EXPECT_FLOAT_EQ(manager.m_fInvincibilityTimer, manager.m_fInvincibilityHitDelay);
	EXPECT_FALSE(partner.TakeDamage(1.0f, glm::vec3(1.0f, 0.0f, 0.0f), 10.0f)) << "the delay covers both players";
	EXPECT_FLOAT_EQ(manager.GetHealth(), 2.0f);
	EXPECT_FALSE(player.TakeDamage(0.9f, glm::vec3(0.0f), 0.0f));

	ASSERT_TRUE(game.RunUntil([&] { return manager.m_fInvincibilityTimer <= 0.0f; }, 120));
	EXPECT_TRUE(partner.TakeDamage(0.9f, glm::vec3(0.0f), 0.0f)) << "taken, but truncated to no damage";
	EXPECT_FLOAT_EQ(manager.GetHealth(), 2.0f);
	ASSERT_TRUE(game.RunUntil([&] { return manager.m_fInvincibilityTimer <= 0.0f; }, 120));

	ASSERT_NE(manager.m_pHealthUI, nullptr);
	EXPECT_FLOAT_EQ(manager.m_pHealthUI->m_pSprite->m_CullingEnd.x, 2.0f / 5.0f) << "the bar is cut at the health left";

	// The last hit overshoots: the health goes below 0 (the bar shows nothing), the game is over, the screen fades
	// out and the game-over world replaces the level.
	EXPECT_TRUE(player.TakeDamage(3.9f, glm::vec3(0.0f, 0.0f, 1.0f), 10.0f));
	EXPECT_FLOAT_EQ(manager.GetHealth(), -1.0f);
	EXPECT_FLOAT_EQ(manager.m_pHealthUI->m_pSprite->m_CullingEnd.x, 0.0f);
	EXPECT_TRUE(player.m_bGameOver);
	EXPECT_FALSE(player.m_pRenderer->IsEnabled());
	ASSERT_NE(RenderSystemOf(level.m_pWorld), nullptr);
	EXPECT_TRUE(RenderSystemOf(level.m_pWorld)->m_bFadeOut);
	ASSERT_TRUE(game.RunUntil([&] { return game.GetWorld() != level.m_pWorld; }, 180));
	EXPECT_EQ(game.GetWorld()->m_sPath, PlayersWorld::GAME_OVER_WORLD);
}

namespace
{
// The player presses its pause button (pad Start); the pause world opens over the level, whose controls fall silent.
void ExpectPauseOpensOverTheLevel(int iPauser)
{
	GameHarness game;
	PlayersWorld level(game, {});
	game.m_Input.Press(game.GetFrame(), iPauser, IC_PAD_START);
	game.RunFrame();
	ASSERT_TRUE(RenderSystemOf(level.m_pWorld)->m_bFadeOut);
	ASSERT_TRUE(game.RunUntil([&] { return game.GetWorld() != level.m_pWorld; }, 60));
	EXPECT_EQ(game.GetWorld()->m_sPath, PlayersWorld::PAUSE_WORLD);
	ASSERT_EQ(game.App().GetWorldManager().m_Worlds.size(), 2u) << "pushed over the level, once";
	EXPECT_FALSE(level.m_pPlayer1->m_bPauseRequested);
	EXPECT_FALSE(level.m_pPlayer2->m_bPauseRequested);

	game.m_Input.Press(game.GetFrame() + 1, kPlayer1, IC_P);
	game.RunFrames(20);
	EXPECT_TRUE(level.m_pPlayer1->IsInState("Idle"));
	EXPECT_EQ(level.m_pPlayer1->m_pWeapon->m_uiAmmo, 1u);
	EXPECT_TRUE(level.Discs().empty());

	// Popped again, the level resumes and fades back in.
	game.App().GetWorldManager().PopWorld();
	game.RunFrames(10);
	ASSERT_EQ(game.GetWorld(), level.m_pWorld);
	EXPECT_FALSE(RenderSystemOf(level.m_pWorld)->m_bFadeOut);
	ASSERT_NE(level.m_pWorld->GetRenderContext(), nullptr);
	EXPECT_GT(level.m_pWorld->GetRenderContext()->m_fFade, 0.0f);
}
} // namespace

TEST(Player, PlayerOnesPauseOpensThePauseWorldAndSilencesTheLevel)
{
	ExpectPauseOpensOverTheLevel(kPlayer1);
}

TEST(Player, PlayerTwosPauseOpensThePauseWorldToo)
{
	ExpectPauseOpensOverTheLevel(kPlayer2);
}

TEST(Player, WithOneJoinedPlayerTheOtherCharacterHidesInsideAndFollowsOnTheSameController)
{
	GameHarness game;
	g_iJoinedPlayers = 1;
	g_bPlayer2Joined = true; // player 2 joined: "Player1" is played, "Player" hides inside it
	PlayersWorld level(game, {});
	Player& hidden = *level.m_pPlayer1;
	Player& played = *level.m_pPlayer2;
	EXPECT_EQ(hidden.m_pTakeoverTarget, &played);
	EXPECT_EQ(played.m_pTakeoverTarget, nullptr);
	EXPECT_EQ(hidden.m_pInputHandler->GetPlayerHandle(), 2);
	EXPECT_TRUE(hidden.m_pCollider->m_bTrigger);
	EXPECT_FALSE(hidden.m_pRenderer->IsEnabled());
	EXPECT_LE(glm::length(hidden.GetTransform()->GetPosition() - played.GetTransform()->GetPosition()), 1.5f);

	// Player 2's stick moves the played character; the hidden one follows it.
	game.m_Input.Axis(game.GetFrame(), kPlayer2, IC_PAD_LEFT_X, 1.0f);
	game.RunFrames(20);
	EXPECT_GT(played.GetTransform()->GetPosition().x, 64.0f + 10.0f);
	// It takes the played character's place at the start of its tick, so it trails by at most one frame's walk.
	const float fGap = glm::length(hidden.GetTransform()->GetPosition() - played.GetTransform()->GetPosition());
	EXPECT_LE(fGap, played.GetMovementSpeed() * float(game.GetFixedStep()) + 0.01f);
	EXPECT_FALSE(hidden.TakeDamage(1.0f, glm::vec3(1.0f, 0.0f, 0.0f), 1.0f));
	EXPECT_FLOAT_EQ(level.m_pGameManager->GetHealth(), 3.0f);

	// The hidden character's disc answers to player 2's controller too.
	game.m_Input.Press(game.GetFrame(), kPlayer2, IC_PAD_A);
	game.RunFrames(12);
	EXPECT_EQ(hidden.m_pWeapon->m_uiAmmo, 0u);
	EXPECT_EQ(level.Discs().size(), 1u);
}

TEST(Player, PausingTheLevelStopsThePadRumble)
{
	GameHarness game;
	PlayersWorld level(game, {});
	Player& player = *level.m_pPlayer2;
	player.m_fRumbleDuration = player.m_fRumbleTimer = 5.0f; // a long rumble, so only the pause can stop it
	player.m_bRumble = true;
	game.RunFrames(2);
	const auto& rumble = game.m_Input.m_Rumble[kPlayer2];
	ASSERT_FALSE(rumble.empty());
	EXPECT_FLOAT_EQ(rumble.back().fLeftMotor, 1.0f);

	game.m_Input.Press(game.GetFrame(), kPlayer1, IC_PAD_START);
	ASSERT_TRUE(game.RunUntil([&] { return game.GetWorld() != level.m_pWorld; }, 60));
	game.RunFrame();
	EXPECT_FLOAT_EQ(rumble.back().fLeftMotor, 0.0f);
	EXPECT_FLOAT_EQ(rumble.back().fRightMotor, 0.0f);
}

TEST(Player, PlayerTwosMarkersTakeItsColour)
{
	GameHarness game;
	PlayersWorld level(game, {});
	ASSERT_NE(level.m_pPlayer2->m_pAim->m_pVoxRenderer, nullptr);
	EXPECT_EQ(level.m_pPlayer2->m_pAim->m_pVoxRenderer->m_uiColorOverride, 0xFFF23A18u);
	ASSERT_NE(level.m_pPlayer2->m_pRecall->m_pSpriteRenderer, nullptr);
	const VColor colour = level.m_pPlayer2->m_pRecall->m_pSpriteRenderer->m_Color;
	EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b, colour.a}), (std::vector<int>{0x18, 0x3A, 0xF2, 0xFF}));
	EXPECT_EQ(level.m_pPlayer1->m_pAim->m_pVoxRenderer->m_uiColorOverride, 0u) << "player 1 keeps the model's colours";
}

TEST(Player, TheBoxTakesTheModelsSizeOnceTheAnimatorShowsItButTheHiddenCharacterKeepsItsVanishingBox)
{
	GameHarness game;
	// Both characters' idle models, so the animators have something to show after the start.
	game.WriteVoxAnimation("Content/Character_Models/Player/Main_Char_Female_Idle.anim.vox", {{6, 20, 4}});
	game.WriteVoxAnimation("Content/Character_Models/Player/Main_Char_Male_Idle.anim.vox", {{6, 20, 4}});
	g_iJoinedPlayers = 1;
	g_bPlayer1Joined = true; // "Player" is played, "Player1" hides inside it
	PlayersWorld level(game, {});
	game.RunFrames(3);
	const glm::vec3 played = level.m_pPlayer1->m_pCollider->GetSize();
	EXPECT_GT(played.y, 19.0f) << "a monster's blow and a projectile can touch the character";
	EXPECT_GT(played.x, 0.0f);
	EXPECT_FALSE(level.m_pPlayer1->m_pCollider->IsAutoFitPending());
	EXPECT_EQ(level.m_pPlayer2->m_pCollider->GetSize(), glm::vec3(FLT_MIN));
}
