// The shipped levels in play: their monsters come to players who stand still, and their blows and projectiles take
// the shared health; the gate before the exit holds the players back while the field's waves are not done; the
// first level's hints come one at a time and go.
#include "LevelBot.h"
#include "ShippedWorlds.h"

#include "game/GameHarness.h"

#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/ecs/systems/physics/Collider.h"
#include "general/managers/GameManager.h"
#include "level/OpenLevelTrigger.h"
#include "core/ui/SpriteRenderer.h"
#include "spawners/BoundingWall.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

TEST(ShippedLevelHints, TheFirstLevelsHintsFadeInOneAtATimeAndAreGoneAfterTheirShow)
{
	GameHarness game;
	game.UseShippedContent();
	World* pWorld = game.OpenWorldFile("Content/Worlds/Levels/Level_01.wld");
	ASSERT_NE(pWorld, nullptr);
	// The hints are timed; the players are kept alive through them.
	auto* pManager = dynamic_cast<GameManager*>(pWorld->FindEntity("GameManager"));
	ASSERT_NE(pManager, nullptr);
	const std::vector<std::string> hints = {"Hint_Move", "Hint_Throw", "Hint_Recall", "Hint_Catch", "Hint_Dash",
		"Hint_Pause"};
	std::map<std::string, int> firstShown;
	std::map<std::string, int> gone;
	for (int iFrame = 0; iFrame < 40 * 60 && gone.size() < hints.size(); ++iFrame)
	{
		pManager->SetHealth(pManager->m_fMaxHealth);
		game.RunFrame();
		int iVisible = 0;
		for (const std::string& sHint : hints)
		{
			const Entity* pHint = pWorld->FindEntity(sHint);
			if (!pHint)
			{
				gone.emplace(sHint, iFrame);
				continue;
			}
			const SpriteRenderer* pSprite = pHint->GetComponent<SpriteRenderer>();
			ASSERT_NE(pSprite, nullptr) << sHint;
			if (pSprite->m_Color.a > 0)
			{
				++iVisible;
				firstShown.emplace(sHint, iFrame);
			}
		}
		EXPECT_LE(iVisible, 1) << "one hint at a time, frame " << iFrame;
	}
	ASSERT_EQ(gone.size(), hints.size()) << "every hint goes after its show";
	for (size_t i = 0; i < hints.size(); ++i)
	{
		ASSERT_TRUE(firstShown.count(hints[i])) << hints[i] << " was never shown";
		if (i > 0)
			EXPECT_GT(firstShown[hints[i]], gone[hints[i - 1]]) << hints[i] << " after " << hints[i - 1];
	}
	// The move hint: in after a second, shown three, out half a second later.
	EXPECT_LE(gone["Hint_Move"], 6 * 60);
}
