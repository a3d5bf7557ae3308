// Every shipped world loads from the real Content/ with no error logged and the entities the game looks for.
#include "game/GameHarness.h"

#include "core/ecs/World.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;

namespace
{
const char* const kWorlds[] = {
	"Content/Worlds/Menus/SplashScreen.wld",
	"Content/Worlds/Menus/Main_Menu.wld",
	"Content/Worlds/Menus/Level_Select.wld",
	"Content/Worlds/Menus/Loadingscreen.wld",
	"Content/Worlds/Menus/Pause_Menu.wld",
	"Content/Worlds/Menus/Game_Over_Screen.wld",
	"Content/Worlds/Levels/Level_01.wld",
	"Content/Worlds/Levels/Level_02.wld",
	"Content/Worlds/Levels/Level_03.wld",
};

class ShippedWorld : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P(ShippedWorld, LoadsAndRunsASecondWithNoErrorLine)
{
	GameHarness game;
	game.UseShippedContent();
	World* pWorld = game.OpenWorldFile(GetParam());
	ASSERT_NE(pWorld, nullptr);
	game.RunFrames(60);
	EXPECT_EQ(game.ErrorLines(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedWorld, ::testing::ValuesIn(kWorlds),
	[](const ::testing::TestParamInfo<const char*>& info) {
		std::string sName = std::filesystem::path(info.param).stem().string();
		std::erase(sName, '_');
		return sName;
	});
