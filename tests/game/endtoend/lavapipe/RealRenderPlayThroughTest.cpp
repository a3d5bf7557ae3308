// The shipped game on the real render context (Direct3D 12 over Vulkan; lavapipe without a GPU) in a window on an
// X server of the test's own: from the splash screen into the first level and through its waves, with every
// texture loaded and no error or load failure logged.
#include "../PlayThrough.h"

#include "core/PrivateXvfb.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"

#include <gtest/gtest.h>

using namespace endtoend;
using tes::test::GameHarness;

TEST(RealRenderPlayThrough, OnePlayerWinsTheFirstLevelWithEveryTextureLoaded)
{
	tes::test::PrivateXvfb display;
	ASSERT_TRUE(display.Start()) << "Xvfb did not start";
	GameHarness game(GameHarness::Render::kRealRenderContext);
	ASSERT_NE(dynamic_cast<DX12RenderContext*>(game.App().GetPlatform().m_pRenderContext), nullptr)
		<< "the real render context did not start";
	PlayThrough play(game);
	ASSERT_TRUE(play.ToFirstLevel({0}));

	LevelBot bot(game, "Player", 0);
	ASSERT_TRUE(play.Stage(
		"waves cleared", 5400, [&] { return play.Won(); }, [&] { bot.Step(); }));
	EXPECT_EQ(game.LogLinesWith("Failed to load"), std::vector<std::string>());
	EXPECT_EQ(game.ErrorLines(), std::vector<std::string>());
}
