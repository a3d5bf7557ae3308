// The dash cool-down slider: empty right after a dash, filling as the cool-down runs out, full when the dash is
// ready again.
#include "game/PlayersWorld.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/ui/UISlider.h"
#include "humanoids/Player.h"
#include "ui/DashCooldownComponent.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;
using tes::test::PlayersWorld;

TEST(DashCooldownComponent, TheSliderFillsAsTheDashCoolsDown)
{
	GameHarness game;
	PlayersWorld level(game, {});
	Player& player = *level.m_pPlayer1;
	Entity* pHud = new Entity(level.m_pWorld);
	UISlider* pSlider = pHud->AddComponent<UISlider>();
	DashCooldownComponent* pComponent = pHud->AddComponent<DashCooldownComponent>();
	pComponent->SetPlayer(&player);
	pComponent->SetCooldownSlider(pSlider);
	level.m_pWorld->AddEntity(pHud);
	game.RunFrames(2);
	EXPECT_FLOAT_EQ(pSlider->GetValue(), 1.0f) << "ready to dash";

	// Walk, then dash: the slider empties and fills back over "Dash Cooldown".
	const int iNow = game.GetFrame();
	game.m_Input.Down(iNow, 0, IC_W).Press(iNow + 3, 0, IC_O);
	game.RunFrames(4);
	ASSERT_TRUE(player.IsInState("Dashing"));
	EXPECT_LT(pSlider->GetValue(), 0.1f);
	float fPrevious = pSlider->GetValue();
	for (int i = 0; i < 30; ++i)
	{
		game.RunFrame();
		EXPECT_GE(pSlider->GetValue(), fPrevious);
		fPrevious = pSlider->GetValue();
	}
	EXPECT_NEAR(pSlider->GetValue(), 1.0f - player.m_fDashCooldownTimer / player.m_fDashCooldown, 1e-5f);
	ASSERT_TRUE(game.RunUntil([&] { return player.m_fDashCooldownTimer <= 0.0f; }, 60));
	game.RunFrame();
	EXPECT_FLOAT_EQ(pSlider->GetValue(), 1.0f);

	// A player that goes takes the link with it.
	player.Destroy();
	game.RunFrames(2);
	EXPECT_EQ(pComponent->GetPlayer(), nullptr);
}
