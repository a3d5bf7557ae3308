// Canvas switches between a main menu and a sub-menu, driven by scripted keys through the real canvases.
#include "game/GameHarness.h"
#include "game/WorldJson.h"

#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "core/ui/Canvas.h"
#include "ui/CanvasSwitch.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;
namespace json = tes::test::json;

namespace
{
// "Main" (shown) with a button to "Options"; "Options" (hidden) with a button back. Each button carries a
// CanvasSwitch to the other canvas; sMainSwitch adds properties to the main canvas's switch.
std::string TwoCanvases(const std::string& sMainSwitch = "")
{
	const std::string sMainProps = "\"To Canvas\": 20" + (sMainSwitch.empty() ? "" : ", " + sMainSwitch);
	const std::string sMain = json::Entity("Canvas", 10, "Main", {},
		{json::Entity("Entity", 11, "ToOptions",
			{json::Component("UIButton"), json::Component("Canvas Switcher", sMainProps)})});
	const std::string sOptions = json::Entity("Canvas", 20, "Options", {},
		{json::Entity("Entity", 21, "Back",
			{json::Component("UIButton"), json::Component("Canvas Switcher", "\"To Canvas\": 10")})},
		"\"Enabled\": false");
	return GameHarness::FlatWorld(json::Join({sMain, sOptions}));
}

struct Menus
{
	explicit Menus(GameHarness& game, const std::string& sMainSwitch = "")
		: m_Game(game), m_pWorld(game.OpenWorld(TwoCanvases(sMainSwitch)))
	{
		if (!m_pWorld)
			return;
		m_pMain = m_pWorld->FindEntity("Main");
		m_pOptions = m_pWorld->FindEntity("Options");
	}

	// Presses and releases a key of player 0, then runs one more frame.
	void Tap(int iCode)
	{
		m_Game.m_Input.Press(m_Game.GetFrame(), 0, iCode);
		m_Game.RunFrames(3);
	}
	bool MainShown() const { return m_pMain->IsEnabled() && !m_pOptions->IsEnabled(); }
	bool OptionsShown() const { return !m_pMain->IsEnabled() && m_pOptions->IsEnabled(); }

	GameHarness& m_Game;
	World* m_pWorld = nullptr;
	Entity* m_pMain = nullptr;
	Entity* m_pOptions = nullptr;
};
} // namespace

TEST(CanvasSwitch, AClickShowsTheSubMenuAndEachBackReleaseSwitchesExactlyOnce)
{
	GameHarness game;
	Menus menus(game);
	ASSERT_NE(menus.m_pWorld, nullptr);
	ASSERT_TRUE(menus.MainShown());

	menus.Tap(IC_ENTER); // clicks the focused button of the main canvas
	EXPECT_TRUE(menus.OptionsShown());

	// Both switches hear "Back_UI"; only the one whose canvas is shown switches, and it does not chain back.
	for (const int iBackKey : {IC_B, IC_ESCAPE})
	{
		menus.Tap(iBackKey);
		EXPECT_TRUE(menus.MainShown()) << iBackKey;
		menus.Tap(iBackKey);
		EXPECT_TRUE(menus.OptionsShown()) << iBackKey;
	}
	game.m_Input.Press(game.GetFrame(), 1, IC_PAD_B);
	game.RunFrames(3);
	EXPECT_TRUE(menus.MainShown()) << "player 2's pad B goes back too";

	// Pressing alone does nothing: the back action fires on release.
	game.m_Input.Down(game.GetFrame(), 0, IC_B);
	game.RunFrames(3);
	EXPECT_TRUE(menus.MainShown());
}

TEST(CanvasSwitch, WithoutTheBackButtonOnlyTheClickSwitches)
{
	GameHarness game;
	Menus menus(game, "\"Enable Back Button\": false");
	ASSERT_NE(menus.m_pWorld, nullptr);
	menus.Tap(IC_B);
	EXPECT_TRUE(menus.MainShown());
	menus.Tap(IC_ENTER);
	EXPECT_TRUE(menus.OptionsShown());
}

TEST(CanvasSwitch, ATargetCanvasThatLeftTheWorldIsNeverFollowed)
{
	GameHarness game;
	Menus menus(game);
	ASSERT_NE(menus.m_pWorld, nullptr);
	menus.m_pOptions->Destroy();
	game.RunFrames(2);
	menus.Tap(IC_ENTER);
	menus.Tap(IC_B);
	EXPECT_TRUE(menus.m_pMain->IsEnabled()) << "no canvas to switch to: nothing happens";
}
