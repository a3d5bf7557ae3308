// The shipped levels in play: their monsters come to players who stand still, and their blows and projectiles take
// the shared health; the gate before the exit holds the players back while the field's waves are not done.
#include "LevelBot.h"
#include "ShippedWorlds.h"

#include "game/GameHarness.h"

#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/ecs/systems/physics/Collider.h"
#include "general/managers/GameManager.h"
#include "level/OpenLevelTrigger.h"
#include "spawners/BoundingWall.h"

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

TEST_P(ShippedLevelFight, TheExitGateHoldsThePlayersBackWhileTheWavesAreNotDone)
{
	GameHarness game;
	game.UseShippedContent();
	World* pWorld = game.OpenWorldFile(GetParam());
	ASSERT_NE(pWorld, nullptr);
	const std::vector<OpenLevelTrigger*> exits = pWorld->FindEntitiesOfType<OpenLevelTrigger>();
	ASSERT_EQ(exits.size(), 1u);
	OpenLevelTrigger& exit = *exits.front();
	const std::vector<BoundingWall*> gates = pWorld->FindEntitiesOfType<BoundingWall>();
	ASSERT_EQ(gates.size(), 1u);
	EXPECT_TRUE(gates.front()->m_bIsEndWall) << "it closes for a lone player too";

	endtoend::LevelBot walker(game, "Player", 0);
	const glm::vec3 target = exit.GetTransform()->GetPosition();
	for (int i = 0; i < 240; ++i)
	{
		walker.WalkTo(target);
		if (i % 50 == 49)
			game.m_Input.Press(game.GetFrame(), 0, IC_O); // a dash now and then, into the gate too
		game.RunFrame();
	}
	EXPECT_TRUE(gates.front()->IsEnabled(true)) << "closed while the waves are out";
	EXPECT_FALSE(exit.IsTriggered()) << "the exit is reached only by clearing the field";
	const glm::vec3 at = walker.Character()->GetTransform()->GetPosition();
	EXPECT_GT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(target.x, target.z)), 8.0f);
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedLevelFight,
	::testing::Values("Content/Worlds/Levels/Level_01.wld", "Content/Worlds/Levels/Level_02.wld",
		"Content/Worlds/Levels/Level_03.wld"),
	[](const ::testing::TestParamInfo<const char*>& info) { return endtoend::WorldTestName(info.param); });
