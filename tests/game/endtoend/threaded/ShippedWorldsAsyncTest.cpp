// Every shipped world opened on a loader thread through the world switch behind the loading screen, as the game
// opens its levels, with the real Content/ (ThreadSanitizer runs this folder): it arrives, runs, and no load
// failure is logged. The harness's render context draws nothing and takes no texture, so a texture's failure line
// only passes for a file that is there (the content test loads each one on the real render context).
#include "../ShippedWorlds.h"

#include "game/GameHarness.h"
#include "level/WorldSwitch.h"

#include "core/ecs/World.h"

#include <gtest/gtest.h>

#include <filesystem>

using tes::test::GameHarness;

namespace
{
const std::string kTextureLine =
	"Failed to load Texture resource! Resource doesn't exists or not readable at location: ";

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

	for (const std::string& sLine : game.LogLinesWith("Failed to load"))
	{
		const size_t uiAt = sLine.find(kTextureLine);
		if (uiAt == std::string::npos)
		{
			ADD_FAILURE() << sLine;
			continue;
		}
		const std::string sTexture = sLine.substr(uiAt + kTextureLine.size());
		EXPECT_TRUE(std::filesystem::is_regular_file(game.GetFolder() / sTexture)) << sLine;
	}
	EXPECT_EQ(game.ErrorLines(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedWorldAsync, ::testing::ValuesIn(endtoend::kShippedWorlds),
	[](const ::testing::TestParamInfo<const char*>& info) { return endtoend::WorldTestName(info.param); });
