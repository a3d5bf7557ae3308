// The shipped levels' monsters against players who stand still: they come, and their blows and projectiles take
// the shared health.
#include "ShippedWorlds.h"

#include "game/GameHarness.h"

#include "core/ecs/World.h"
#include "general/managers/GameManager.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;

namespace
{
class ShippedLevelFight : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P(ShippedLevelFight, MonstersComeToIdlePlayersAndLowerTheSharedHealth)
{
	GameHarness game;
	game.UseShippedContent();
	World* pWorld = game.OpenWorldFile(GetParam());
	ASSERT_NE(pWorld, nullptr);
	auto* pManager = dynamic_cast<GameManager*>(pWorld->FindEntity("GameManager"));
	ASSERT_NE(pManager, nullptr);
	const float fFull = pManager->GetHealth();
	ASSERT_GT(fFull, 0.0f);
	// 30 seconds of play: the first waves are out within a few seconds and walk the field.
	const int kBudget = 1800;
	EXPECT_TRUE(game.RunUntil([&] { return pManager->GetHealth() < fFull; }, kBudget))
		<< "no monster hurt the players in " << kBudget << " frames";
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedLevelFight,
	::testing::Values("Content/Worlds/Levels/Level_01.wld", "Content/Worlds/Levels/Level_02.wld",
		"Content/Worlds/Levels/Level_03.wld"),
	[](const ::testing::TestParamInfo<const char*>& info) { return endtoend::WorldTestName(info.param); });
