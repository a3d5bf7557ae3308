// The splash screen: its sprite fade timeline, the timed switch to the main menu, the skip keys, and exactly one
// switch however many requests arrive.
#include "game/GameHarness.h"
#include "game/WorldJson.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/ui/SpriteRenderer.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;
namespace json = tes::test::json;

namespace
{
// Runs the splash handler on a fixed time step and checks when its sprites fade and when, and how
// often, it switches to the main menu. The Splash helper writes an empty main menu world,
// subscribes to added worlds and only then opens the splash, so no switch can escape its counter.
// It also turns frame numbers into seconds since the handler started, which the timeline test
// compares with expected times. The other tests script key releases against that clock, or leave
// out the target world.
const char* const kSplash = "Content/Worlds/Menus/SplashScreen.wld";
const char* const kMainMenu = "Content/Worlds/Menus/Main_Menu.wld";
constexpr uint32_t kRed = 0xff0000ffu;
constexpr uint32_t kBlue = 0xffff0000u;

std::string SplashWorld(const std::string& sProperties = "")
{
	// The comma is added only along with extra properties; with none, the JSON object would
	// otherwise end in a stray comma.
	const std::string sHandler = json::Entity("Entity", 70, "Splash",
		{json::Component("SplashScreen Handler", "\"Main Menu World\": \"" + std::string(kMainMenu) +
													 "\", \"Splash Screen Sprites\": [71, 72]" +
													 (sProperties.empty() ? "" : ", " + sProperties))});
	const std::string sLogo =
		json::Entity("Entity", 71, "Logo", {json::Component("SpriteRenderer", "\"Color\": " + std::to_string(kRed))});
	const std::string sStudio = json::Entity("Entity", 72, "Studio",
		{json::Component("SpriteRenderer", "\"Color\": " + std::to_string(kBlue))});
	return GameHarness::FlatWorld(json::Join({sHandler, sLogo, sStudio}));
}

struct Splash
{
	explicit Splash(GameHarness& game, const std::string& sProperties = "") : m_Game(game)
	{
		game.WriteFile(kMainMenu, GameHarness::FlatWorld(""));
		game.App().GetWorldManager().m_OnWorldAdded.Subscribe(this, [this](World* pWorld) {
			// The splash world is announced through the same event, so the path decides what is
			// counted.
			if (pWorld->m_sPath == kMainMenu)
				++m_iMainMenusAdded;
		});
		m_pWorld = game.OpenWorld(SplashWorld(sProperties), kSplash);
		// Example: if the frame counter reads 1 after opening, the start frame is 0 and Time()
		// already gives one step.
		m_iStartFrame = game.GetFrame() - 1; // the handler started in the frame that opened the world
	}
	~Splash() { m_Game.App().GetWorldManager().m_OnWorldAdded.Unsubscribe(this); }

	VColor Color(const char* szSprite) const
	{
		// Searches the splash world, so it is meant for use before the main menu takes over.
		return m_pWorld->FindEntity(szSprite)->GetComponent<SpriteRenderer>()->m_Color;
	}
	// Seconds since the handler started.
	double Time() const { return (m_Game.GetFrame() - m_iStartFrame) * m_Game.GetFixedStep(); }
	bool OnMainMenu() const { return m_Game.GetWorld() && m_Game.GetWorld()->m_sPath == kMainMenu; }

	GameHarness& m_Game;
	World* m_pWorld = nullptr;
	int m_iStartFrame = 0;
	int m_iMainMenusAdded = 0;
};
} // namespace

TEST(SplashScreenHandler, FadesTheGroupInAndOutThenOpensTheMainMenuAfterItsDelay)
{
	GameHarness game;
	Splash splash(game);
	ASSERT_NE(splash.m_pWorld, nullptr);
	// Both sprites are opaque in the world file, so an alpha of 0 comes from the handler.
	EXPECT_EQ(splash.Color("Logo").a, 0) << "invisible at first";

	ASSERT_TRUE(game.RunUntil([&] { return splash.Color("Logo").a > 0; }));
	EXPECT_NEAR(splash.Time(), 0.3, 0.05) << "the fade starts after Time To Start Fade";
	// Every sprite takes the first sprite's red, green and blue; only the alpha moves.
	const VColor studio = splash.Color("Studio");
	// Studio is blue in the world file; red at 255 and blue at 0 can only come from Logo, the
	// first id in the sprite list.
	EXPECT_EQ(studio.r, 255);
	EXPECT_EQ(studio.b, 0);
	EXPECT_EQ(studio.a, splash.Color("Logo").a);

	ASSERT_TRUE(game.RunUntil([&] { return splash.Color("Logo").a == 255; }));
	EXPECT_NEAR(splash.Time(), 1.2, 0.05);
	// Has to follow the wait for 255: during the fade-in the alpha is below 255 as well, and this
	// would succeed at once.
	ASSERT_TRUE(game.RunUntil([&] { return splash.Color("Logo").a < 255; }));
	EXPECT_NEAR(splash.Time(), 3.2, 0.05) << "fully visible for the show duration";

	ASSERT_TRUE(game.RunUntil([&] { return splash.OnMainMenu(); }));
	// Seen from the start: fade-in from 0.3 to 1.2 s, fully visible until 3.2 s, switch at 4.0 s.
	EXPECT_NEAR(splash.Time(), 4.0, 0.05);
	EXPECT_EQ(splash.m_iMainMenusAdded, 1);
}

TEST(SplashScreenHandler, ReleasingASkipKeyOpensTheMainMenuAtOnce)
{
	for (const auto& [iPlayer, iKey] : {std::pair{0, IC_ENTER}, std::pair{0, IC_ESCAPE}, std::pair{0, IC_SPACE},
			 std::pair{0, IC_PAD_BACK}, std::pair{1, IC_PAD_A}})
	{
		SCOPED_TRACE(iKey);
		GameHarness game;
		Splash splash(game);
		ASSERT_NE(splash.m_pWorld, nullptr);
		game.m_Input.Down(game.GetFrame(), iPlayer, iKey);
		// Ten frames are far short of the default 4 s delay, so a switch after the release is due
		// to the key and not to the timer.
		game.RunFrames(10);
		EXPECT_FALSE(splash.OnMainMenu()) << "pressing alone does nothing";
		game.m_Input.Up(game.GetFrame(), iPlayer, iKey);
		game.RunFrames(2);
		EXPECT_TRUE(splash.OnMainMenu());
		EXPECT_EQ(splash.m_iMainMenusAdded, 1);
	}
}

TEST(SplashScreenHandler, SwitchesOnceWhenSkipsAndTheTimerLandTogether)
{
	GameHarness game;
	// The timer runs out in the frame where both players release their skip keys.
	Splash splash(game, "\"Show Duration Seconds\": 0.5");
	ASSERT_NE(splash.m_pWorld, nullptr);
	// The keys go down well ahead, because a skip happens on release; four releases by two players
	// then compete with the timer.
	game.m_Input.Down(game.GetFrame(), 0, IC_ENTER).Down(game.GetFrame(), 0, IC_SPACE);
	game.m_Input.Down(game.GetFrame(), 1, IC_PAD_A).Down(game.GetFrame(), 0, IC_PAD_A);
	// With a step of 1/60 s, 30 frames are 0.5 s, the delay set above.
	const int iRelease = splash.m_iStartFrame + 30;
	game.m_Input.Up(iRelease, 0, IC_ENTER)
		.Up(iRelease, 0, IC_SPACE)
		.Up(iRelease, 1, IC_PAD_A)
		.Up(iRelease, 0, IC_PAD_A);
	ASSERT_TRUE(game.RunUntil([&] { return splash.OnMainMenu(); }, 60));
	// A repeated switch could arrive a little later, so the count is read after a few more frames.
	game.RunFrames(5);
	EXPECT_EQ(splash.m_iMainMenusAdded, 1);
	EXPECT_EQ(game.App().GetWorldManager().m_Worlds.size(), 1u);
}

TEST(SplashScreenHandler, WithoutAMainMenuWorldTheSplashStays)
{
	GameHarness game;
	// Built by hand because SplashWorld() always names a main menu; this handler has neither a
	// target world nor sprites.
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(json::Entity("Entity", 70, "Splash",
									   {json::Component("SplashScreen Handler", "\"Show Duration Seconds\": 0.2")})),
		kSplash);
	ASSERT_NE(pWorld, nullptr);
	game.m_Input.Press(game.GetFrame(), 0, IC_ENTER);
	// Long enough for both triggers, the Enter release and the 0.2 s timer, to have come and gone.
	game.RunFrames(60);
	EXPECT_EQ(game.GetWorld(), pWorld);
}
