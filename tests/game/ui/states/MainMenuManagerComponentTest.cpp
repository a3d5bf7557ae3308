// The main menu: joining and leaving per player, the join state, the error flash with nobody joined, and the fade
// to the level select that silences every join.
#include "MenuFixtures.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "general/GameState.h"
#include "ui/states/MainMenuManagerComponent.h"
#include "ui/states/StartToJoinPlayerComponent.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;

namespace
{
// Opens the fixture main menu in a test harness, drives it with scripted key presses and reads the
// outcome from the join spot components, from the enabled state and animation of named entities,
// and from the global join state. The helper opens the world in its constructor, so globals that a
// test wants to preset must be set before it is built. Its input methods queue a press for the
// current frame and then run frames, so the effect can be checked as soon as they return. The
// tests go from toggling joins, through confirming with nobody joined, to confirming with one
// player and following the fade into the level select.
struct MainMenu
{
	explicit MainMenu(GameHarness& game) : m_Game(game)
	{
		menus::WriteMenuWorlds(game);
		m_pWorld = game.OpenWorld(menus::MainMenuWorld(), menus::kMainMenu);
		// On failure both spots stay null, so a test has to assert m_pWorld before it touches
		// them.
		if (!m_pWorld)
			return;
		m_pSpot1 = Spot("JoinSpot1");
		m_pSpot2 = Spot("JoinSpot2");
	}

	StartToJoinPlayerComponent* Spot(const char* szName) const
	{
		return m_pWorld->FindEntity(szName)->GetComponent<StartToJoinPlayerComponent>();
	}
	uint32_t Animation(const char* szCharacter) const
	{
		return m_pWorld->FindEntity(szCharacter)->GetComponent<VoxAnimator>()->m_uiAnimationIndex;
	}
	bool Shown(const char* szEntity) const { return m_pWorld->FindEntity(szEntity)->IsEnabled(); }
	// A press of the join key (pad Start) by a player, and one frame after it.
	void Join(int iPlayer, int iCode = IC_PAD_START)
	{
		// Players count from 0 here but from 1 in the fixture's player handles: Join(1) reaches
		// Heroine, whose handle is 2, and so JoinSpot2.
		m_Game.m_Input.Press(m_Game.GetFrame(), iPlayer, iCode);
		m_Game.RunFrames(2);
	}
	void ClickLevelSelection()
	{
		// LevelSelection is the only button in the fixture world, so Enter needs no navigation
		// first.
		m_Game.m_Input.Press(m_Game.GetFrame(), 0, IC_ENTER);
		m_Game.RunFrames(2);
	}

	GameHarness& m_Game;
	World* m_pWorld = nullptr;
	StartToJoinPlayerComponent* m_pSpot1 = nullptr;
	StartToJoinPlayerComponent* m_pSpot2 = nullptr;
};
} // namespace

TEST(MainMenuManagerComponent, EachPlayerJoinsAndLeavesWithTheJoinKeyAndTheJoinStateFollows)
{
	GameHarness game;
	// What a previous run left behind is reset before the characters start.
	g_iJoinedPlayers = 2;
	g_bPlayer1Joined = g_bPlayer2Joined = true;
	// The stale globals above must be set before this line, because it already opens the world
	// that is expected to clear them.
	MainMenu menu(game);
	ASSERT_NE(menu.m_pWorld, nullptr);
	EXPECT_EQ(g_iJoinedPlayers, 0);
	EXPECT_FALSE(g_bPlayer1Joined);
	EXPECT_EQ(menu.Animation("Hero"), 1u) << "not joined: the waiting animation";
	EXPECT_TRUE(menu.Shown("Prompt1A"));
	EXPECT_FALSE(menu.Shown("Prompt1B"));
	EXPECT_FALSE(menu.Shown("Joined1"));
	EXPECT_TRUE(menu.Shown("PressStartBanner"));

	// The prompts take turns while nobody joined.
	game.RunFrames(30);
	EXPECT_FALSE(menu.Shown("Prompt1A"));
	EXPECT_TRUE(menu.Shown("Prompt1B"));

	menu.Join(0);
	EXPECT_TRUE(menu.m_pSpot1->m_bJoined);
	EXPECT_FALSE(menu.m_pSpot2->m_bJoined) << "only the player the character follows joins through it";
	EXPECT_TRUE(g_bPlayer1Joined);
	EXPECT_FALSE(g_bPlayer2Joined);
	EXPECT_EQ(menu.Animation("Hero"), 0u);
	EXPECT_TRUE(menu.Shown("Joined1"));
	EXPECT_FALSE(menu.Shown("Prompt1A"));
	EXPECT_FALSE(menu.Shown("Prompt1B"));
	EXPECT_FALSE(menu.Shown("PressStartBanner")) << "hidden the frame the first player joins";

	// A different key from the first press: both keys toggle the same join state.
	menu.Join(0, IC_MOUSE_LEFT);
	EXPECT_FALSE(menu.m_pSpot1->m_bJoined) << "the second press leaves";
	EXPECT_FALSE(g_bPlayer1Joined);
	EXPECT_EQ(menu.Animation("Hero"), 1u);
	EXPECT_TRUE(menu.Shown("PressStartBanner"));
	EXPECT_TRUE(menu.Shown("Prompt1B")) << "the prompt resumes where it was";

	menu.Join(1);
	EXPECT_TRUE(menu.m_pSpot2->m_bJoined);
	EXPECT_FALSE(g_bPlayer1Joined);
	EXPECT_TRUE(g_bPlayer2Joined) << "player 2 may join alone";
	menu.Join(0);
	EXPECT_TRUE(g_bPlayer1Joined);
	// Both players are joined at this point and the count is still 0; it changes only once the
	// level selection is clicked with someone joined.
	EXPECT_EQ(g_iJoinedPlayers, 0) << "counted into g_iJoinedPlayers only when confirmed";
}

TEST(MainMenuManagerComponent, ConfirmingWithNobodyJoinedFlashesTheErrorAndStays)
{
	GameHarness game;
	MainMenu menu(game);
	ASSERT_NE(menu.m_pWorld, nullptr);
	menu.ClickLevelSelection();
	for (StartToJoinPlayerComponent* pSpot : {menu.m_pSpot1, menu.m_pSpot2})
	{
		EXPECT_TRUE(pSpot->m_bErrorFlashing);
		EXPECT_EQ(pSpot->m_pErrorSound->GetFile(), "Content/SFX/Menu/ButtonError.ogg");
		EXPECT_FALSE(pSpot->m_pErrorSound->m_bLooping);
		EXPECT_FALSE(pSpot->m_pErrorSound->Get3DAudio());
	}
	// Nine switches 0.1 s apart: error, waiting, ... four error animations, ending on the waiting one.
	std::vector<uint32_t> shown;
	// The frame runs before the sample, so the frame that ends the flashing is still recorded.
	while (menu.m_pSpot1->m_bErrorFlashing && shown.size() < 40)
	{
		game.RunFrame();
		if (shown.empty() || shown.back() != menu.Animation("Hero"))
			shown.push_back(menu.Animation("Hero"));
	}
	// Only changes are stored, however many frames an animation lasts: nine entries are eight
	// changes, four to the error animation and four back.
	EXPECT_EQ(shown, (std::vector<uint32_t>{1, 2, 1, 2, 1, 2, 1, 2, 1}));
	EXPECT_EQ(menu.m_pSpot1->m_iErrorSwitches, 9);
	EXPECT_EQ(game.GetWorld(), menu.m_pWorld) << "nobody leaves the menu";
}

TEST(MainMenuManagerComponent, ConfirmingFadesOutWithJoinsSilencedThenOpensTheLevelSelectOnce)
{
	GameHarness game;
	MainMenu menu(game);
	ASSERT_NE(menu.m_pWorld, nullptr);
	game.RunFrames(70);
	menu.Join(1);
	// Player 0 confirms without having joined; player 1's join is enough.
	menu.ClickLevelSelection();
	EXPECT_EQ(g_iJoinedPlayers, 1);
	EXPECT_TRUE(static_cast<RenderSystem*>(menu.m_pWorld->m_pRenderSystem)->m_bFadeOut);
	const InputContextNew* pInput = menu.m_pWorld->GetInputContext();
	for (const PlayerController& player : pInput->m_PlayerControllers)
		EXPECT_EQ(player.m_BindingMaps.GetActiveMap()->m_sName, "Disabled");

	// Without the silencing, these presses would make player 2 leave and player 1 join, so both
	// spots keeping their state shows that neither press got through.
	menu.Join(1);
	menu.Join(0);
	EXPECT_FALSE(menu.m_pSpot1->m_bJoined) << "no joins during the fade";
	EXPECT_TRUE(menu.m_pSpot2->m_bJoined);
	EXPECT_FALSE(g_bPlayer1Joined);
	EXPECT_TRUE(g_bPlayer2Joined);

	int iLevelSelects = 0;
	// The counter's address serves as the subscriber key, and the same key removes the callback
	// below.
	game.App().GetWorldManager().m_OnWorldAdded.Subscribe(&iLevelSelects,
		[&](World* pWorld) { iLevelSelects += pWorld->m_sPath == menus::kLevelSelect ? 1 : 0; });
	ASSERT_TRUE(game.RunUntil([&] { return game.GetWorld()->m_sPath == menus::kLevelSelect; }, 120));
	// Extra frames give a second opening time to show up in the count.
	game.RunFrames(3);
	game.App().GetWorldManager().m_OnWorldAdded.Unsubscribe(&iLevelSelects);
	EXPECT_EQ(iLevelSelects, 1);
	EXPECT_EQ(g_iJoinedPlayers, 1);
	EXPECT_TRUE(g_bPlayer2Joined) << "the level select keeps the join state";
}
