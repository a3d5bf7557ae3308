// The menus played through with scripted input: splash, main menu and joining, level select, a level behind the
// loading screen, and back to the main menu.
#include "MenuFixtures.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/platform/input/InputCodes.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/playerprefs/PrefAccessor.h"
#include "core/ui/SpriteRenderer.h"
#include "general/GameState.h"
#include "ui/states/LevelSelectCanvas.h"
#include "ui/states/StartToJoinPlayerComponent.h"

#include <gtest/gtest.h>

#include <algorithm>

using tes::test::GameHarness;

namespace
{
class PlayThrough
{
public:
	explicit PlayThrough(GameHarness& game) : m_Game(game)
	{
		menus::WriteMenuWorlds(game);
		game.App().GetWorldManager().m_OnWorldAdded.Subscribe(this,
			[this](World* pWorld) { m_Opened.push_back(pWorld->m_sPath); });
	}
	~PlayThrough() { m_Game.App().GetWorldManager().m_OnWorldAdded.Unsubscribe(this); }

	World* World_() const { return m_Game.GetWorld(); }
	bool On(const std::string& sPath) const { return World_() && World_()->m_sPath == sPath; }
	Entity* Find(const char* szName) const { return World_()->FindEntity(szName); }
	void Tap(int iPlayer, int iCode)
	{
		m_Game.m_Input.Press(m_Game.GetFrame(), iPlayer, iCode);
		m_Game.RunFrames(3);
	}
	bool Joined(const char* szSpot) const
	{
		return Find(szSpot)->GetComponent<StartToJoinPlayerComponent>()->m_bJoined;
	}
	uint32_t Animation(const char* szCharacter) const
	{
		return Find(szCharacter)->GetComponent<VoxAnimator>()->m_uiAnimationIndex;
	}
	LevelSelectCanvas* Select() const { return dynamic_cast<LevelSelectCanvas*>(Find("LevelSelect")); }
	float Opening() const { return Find("LockRight")->GetTransform()->GetLocalPosition().x; }

	GameHarness& m_Game;
	std::vector<std::string> m_Opened;
};

void PlayMainMenu(GameHarness& game, PlayThrough& play)
{
	ASSERT_TRUE(play.On(menus::kMainMenu));
	game.RunFrames(70); // the menu has faded in

	// Nobody joined: the level selection flashes the error on both characters and the menu stays.
	play.Tap(0, IC_ENTER);
	bool bSawError = false;
	for (int i = 0; i < 90; ++i) // nine switches 0.1 s apart
	{
		game.RunFrame();
		bSawError = bSawError || play.Animation("Hero") == 2u;
	}
	EXPECT_TRUE(bSawError);
	EXPECT_EQ(play.Animation("Hero"), 1u);
	EXPECT_TRUE(play.On(menus::kMainMenu));

	// Player 1 joins, leaves and joins again; then player 2.
	play.Tap(0, IC_PAD_START);
	EXPECT_TRUE(play.Joined("JoinSpot1"));
	play.Tap(0, IC_PAD_START);
	EXPECT_FALSE(play.Joined("JoinSpot1"));
	play.Tap(0, IC_MOUSE_LEFT);
	EXPECT_TRUE(play.Joined("JoinSpot1"));
	play.Tap(1, IC_PAD_START);
	EXPECT_TRUE(play.Joined("JoinSpot2"));
	EXPECT_TRUE(g_bPlayer1Joined && g_bPlayer2Joined);

	// With someone joined the level selection fades out and opens the level select.
	play.Tap(0, IC_ENTER);
	EXPECT_EQ(g_iJoinedPlayers, 2);
	ASSERT_TRUE(game.RunUntil([&] { return play.On(menus::kLevelSelect); }, 120));
}
} // namespace

namespace
{
// The whole road after the splash: joining, the level select, back to the main menu, and into a level.
void PlayFromTheMainMenu(GameHarness& game, PlayThrough& play)
{
	PlayMainMenu(game, play);

	// The level select starts on the newly unlocked level, closed, and plays its opening once.
	LevelSelectCanvas* pSelect = play.Select();
	ASSERT_NE(pSelect, nullptr);
	EXPECT_EQ(pSelect->m_iCurrentWorld, 1);
	EXPECT_FLOAT_EQ(play.Opening(), 0.0f);
	ASSERT_TRUE(game.RunUntil([&] { return play.Opening() == 100.0f; }, 240));
	EXPECT_FALSE(PlayerPrefs::HasKey("NewUnlocked" + menus::Level(2)));

	play.Tap(0, IC_LEFT);
	EXPECT_EQ(pSelect->m_iCurrentWorld, 0);
	play.Tap(0, IC_RIGHT);
	EXPECT_FLOAT_EQ(play.Opening(), 100.0f) << "the opening played once";
	play.Tap(1, IC_PAD_DPAD_RIGHT);
	EXPECT_EQ(pSelect->m_iCurrentWorld, 2);
	EXPECT_FLOAT_EQ(play.Opening(), 0.0f) << "the third level is locked";
	play.Tap(0, IC_ENTER);
	EXPECT_TRUE(pSelect->m_sSelectedWorld.empty()) << "a locked level does not open";

	// Back to the main menu, where the join state starts afresh; one player joins and comes back.
	play.Tap(0, IC_B);
	ASSERT_TRUE(game.RunUntil([&] { return play.On(menus::kMainMenu); }, 120));
	EXPECT_EQ(g_iJoinedPlayers, 0);
	game.RunFrames(70);
	play.Tap(1, IC_PAD_START);
	play.Tap(1, IC_PAD_A);
	ASSERT_TRUE(game.RunUntil([&] { return play.On(menus::kLevelSelect); }, 120));
	EXPECT_EQ(g_iJoinedPlayers, 1);
	EXPECT_TRUE(g_bPlayer2Joined);

	// The second level is simply unlocked now; the first opens behind the loading screen.
	pSelect = play.Select();
	EXPECT_EQ(pSelect->m_iCurrentWorld, 0);
	game.RunFrames(70);
	play.Tap(0, IC_ENTER);
	ASSERT_TRUE(game.RunUntilWithWorkers([&] { return play.On(menus::Level(1)); }));
	const std::vector<std::string> expected = {menus::kMainMenu, menus::kLevelSelect, menus::kMainMenu,
		menus::kLevelSelect, menus::kLoadingScreen, menus::Level(1)};
	EXPECT_EQ(play.m_Opened, expected);
}
} // namespace

// Each test runs in a process of its own: the input's player ids count from 1 only once per process.
TEST(MenuPlayThrough, TheSplashFadesAndGivesWayToTheMainMenuAfterItsDelayThenOnIntoALevel)
{
	GameHarness game;
	PlayThrough play(game);
	// A finished level left the second level newly unlocked.
	g_BoolPrefAccessor.Set("NewUnlocked" + menus::Level(2), true);
	ASSERT_NE(game.OpenWorld(menus::SplashWorld(), menus::kSplash), nullptr);
	play.m_Opened.clear();
	const SpriteRenderer* pLogo = play.Find("Logo")->GetComponent<SpriteRenderer>();
	ASSERT_TRUE(game.RunUntil([&] { return pLogo->m_Color.a == 255; }, 120));
	ASSERT_TRUE(game.RunUntil([&] { return play.On(menus::kMainMenu); }, 300));
	EXPECT_NEAR(game.GetFrame() * game.GetFixedStep(), 4.0, 0.1) << "after its delay";
	PlayFromTheMainMenu(game, play);
}

TEST(MenuPlayThrough, TheSkipKeyLeavesTheSplashAtOnceThenOnIntoALevel)
{
	GameHarness game;
	PlayThrough play(game);
	g_BoolPrefAccessor.Set("NewUnlocked" + menus::Level(2), true);
	ASSERT_NE(game.OpenWorld(menus::SplashWorld(), menus::kSplash), nullptr);
	play.m_Opened.clear();
	game.RunFrames(30);
	EXPECT_GT(play.Find("Logo")->GetComponent<SpriteRenderer>()->m_Color.a, 0) << "fading in";
	play.Tap(0, IC_SPACE);
	EXPECT_TRUE(play.On(menus::kMainMenu)) << "at once on the skip key";
	PlayFromTheMainMenu(game, play);
}
