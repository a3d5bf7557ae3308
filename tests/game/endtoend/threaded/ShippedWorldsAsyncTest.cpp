// Every shipped world opened on a loader thread through the world switch behind the loading screen, as the game
// opens its levels, with the real Content/ (ThreadSanitizer runs this folder): it arrives, runs, and no load
// failure is logged. The harness's render context draws nothing but reads and decodes every image it is given, so
// a missing or broken texture fails here as it would on screen.
#include "../ShippedWorlds.h"

#include "game/GameHarness.h"
#include "level/WorldSwitch.h"

#include "core/ecs/World.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;

namespace
{
class ShippedWorldAsync : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P(ShippedWorldAsync, OpensOnALoaderThreadWithNoLoadFailure)
{
	GameHarness game;
	game.UseShippedContent();
	const std::string sPath = GetParam();
	game.RunFrame(); // the start world is on the stack
	ASSERT_NE(game.GetWorld(), nullptr);
	WorldSwitch::SwitchWorld(game.GetWorld(), sPath, true, true);
	ASSERT_TRUE(game.RunUntilWithWorkers([&] { return game.GetWorld() && game.GetWorld()->m_sPath == sPath; }));
	game.RunFrames(30);

	EXPECT_EQ(game.LogLinesWith("Failed to load"), std::vector<std::string>());
	EXPECT_EQ(game.ErrorLines(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedWorldAsync, ::testing::ValuesIn(endtoend::kShippedWorlds),
	[](const ::testing::TestParamInfo<const char*>& info) { return endtoend::WorldTestName(info.param); });
