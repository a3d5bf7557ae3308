// The pause world pushed over a level: the level pauses and falls silent; resuming fades out, pops the pause
// world once and gives the level its controls back.
#include "game/GameHarness.h"
#include "game/PlayersWorld.h"
#include "game/WorldJson.h"

#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "humanoids/Player.h"
#include "ui/states/PauseScreenHandler.h"
#include "weapons/Weapon.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;
namespace json = tes::test::json;

namespace
{
// Stacks a pause world on a level and checks that the level loses its controls, then gets them
// back after exactly one pop. PausedLevel builds the stack and counts what the level notices: its
// pause event and its own "Fire" action. The two Expect helpers are used in order, first for the
// paused state and then, once a resume has been triggered, for the fade-out and the return. The
// last test does without PausedLevel and lets a player's own pause key open the menu, watching the
// weapon's ammo instead.
const char* const kPauseWorld = "Content/Worlds/Menus/Pause_Menu.wld";

std::string PauseWorld()
{
	// The canvas starts disabled, so the "UIInput" map expected later shows that it was enabled
	// after loading.
	const std::string sCanvas = json::Entity("Canvas", 60, "PauseCanvas", {},
		{json::Entity("Entity", 61, "Resume", {json::Component("UIButton")})}, "\"Enabled\": false");
	// Id 99 belongs to no entity in this world, so the handler also has to cope with a resume
	// button that cannot be found.
	const std::string sHandler = json::Entity("Entity", 62, "PauseHandler",
		{json::Component("Pause Screen", "\"Paused Screen Canvas\": 60, \"Resume Buttons\": [61, 99]")});
	return GameHarness::FlatWorld(json::Join({sCanvas, sHandler}));
}

struct PausedLevel
{
	explicit PausedLevel(GameHarness& game) : m_Game(game)
	{
		// The file has to exist before the level opens the pause world by its path below.
		game.WriteFile(kPauseWorld, PauseWorld());
		m_pLevel = game.OpenWorld(GameHarness::FlatWorld(""), "Content/Worlds/Levels/Level_01.wld");
		if (!m_pLevel)
			return;
		m_pInput = m_pLevel->GetInputContext();
		// The level's own control: bound while the level is on top, so gated to it.
		m_pInput->BindActionForAllPlayers("Default", "Fire", BS_PRESSED, m_Ids, [this] { ++m_iFires; });
		m_pLevel->m_OnPaused.Subscribe(this, [this](World*) { ++m_iPauses; });
		// Opened with false, the pause world goes on top of the level instead of replacing it: two
		// worlds are expected afterwards.
		m_pLevel->OpenWorld(kPauseWorld, false);
		game.RunFrame();
	}
	~PausedLevel()
	{
		// The input context is null when the level did not open. Otherwise the bound action
		// captures this object, so it is removed before the object goes away; the harness is
		// declared first in the tests and outlives it.
		if (m_pInput)
			m_pInput->UnbindActions(m_Ids);
	}

	// Presses P (the level's "Fire") for a frame and tells whether the level heard it.
	bool LevelHearsFire()
	{
		// Comparing with the count before the press keeps the answer independent of earlier shots,
		// so the helper serves both while paused and after resuming.
		const int iBefore = m_iFires;
		m_Game.m_Input.Press(m_Game.GetFrame(), 0, IC_P);
		m_Game.RunFrames(2);
		return m_iFires > iBefore;
	}
	std::string ActiveMap(int iPlayer) const
	{
		// A player without an active map yields an empty name, which matches none of the expected
		// ones.
		const InputBindingMap* pMap = m_pInput->m_PlayerControllers[size_t(iPlayer)].m_BindingMaps.GetActiveMap();
		return pMap ? pMap->m_sName : std::string();
	}
	size_t Worlds() const { return m_Game.App().GetWorldManager().m_Worlds.size(); }

	GameHarness& m_Game;
	World* m_pLevel = nullptr;
	InputContextNew* m_pInput = nullptr;
	std::vector<uint64_t> m_Ids;
	int m_iFires = 0;
	int m_iPauses = 0;
};

void ExpectPausedUnderTheMenu(PausedLevel& level)
{
	// A failed ASSERT leaves only this helper; the calling test carries on.
	ASSERT_EQ(level.Worlds(), 2u);
	EXPECT_EQ(level.m_Game.GetWorld()->m_sPath, kPauseWorld);
	EXPECT_EQ(level.m_iPauses, 1);
	EXPECT_EQ(level.ActiveMap(0), "UIInput") << "the pause canvas is shown";
	EXPECT_FALSE(level.LevelHearsFire());
}

void ExpectResumedOnce(GameHarness& game, PausedLevel& level)
{
	// Must be called while the fade-out is still running, since the "Disabled" maps are checked
	// before any further frame.
	EXPECT_EQ(level.ActiveMap(0), "Disabled");
	EXPECT_EQ(level.ActiveMap(1), "Disabled");
	// During the fade-out no key does anything, the pause key included.
	game.m_Input.Press(game.GetFrame(), 0, IC_ESCAPE);
	// Lands three frames into the fade, from the other player, so a late second request is tried
	// as well.
	game.m_Input.Press(game.GetFrame() + 3, 1, IC_PAD_START);
	ASSERT_TRUE(game.RunUntil([&] { return game.GetWorld() == level.m_pLevel; }, 240));
	// A second pop would take the level away too; these frames give it time to happen.
	game.RunFrames(3);
	EXPECT_EQ(level.Worlds(), 1u) << "one pop: the level stays";
	EXPECT_EQ(level.ActiveMap(0), "Default");
	EXPECT_EQ(level.ActiveMap(1), "Default");
	EXPECT_TRUE(level.LevelHearsFire());
}
} // namespace

TEST(PauseScreenHandler, TheResumeButtonFadesOutPopsThePauseWorldAndGivesTheLevelItsControlsBack)
{
	GameHarness game;
	PausedLevel level(game);
	ASSERT_NE(level.m_pLevel, nullptr);
	ExpectPausedUnderTheMenu(level);

	// The canvas focused its only button: Enter clicks it.
	game.m_Input.Press(game.GetFrame(), 0, IC_ENTER);
	game.RunFrames(2);
	ExpectResumedOnce(game, level);
}

TEST(PauseScreenHandler, EveryPauseKeyResumesOnItsPress)
{
	for (const auto& [iPlayer, iKey] :
		{std::pair{0, IC_ESCAPE}, std::pair{0, IC_PAUSE}, std::pair{1, IC_PAD_START}, std::pair{1, IC_PAD_BACK}})
	{
		SCOPED_TRACE(iKey);
		GameHarness game;
		PausedLevel level(game);
		ASSERT_NE(level.m_pLevel, nullptr);
		ExpectPausedUnderTheMenu(level);
		// The key goes down without coming up, so the check below can tell a reaction to the press
		// from one to the release.
		game.m_Input.Down(game.GetFrame(), iPlayer, iKey);
		game.RunFrame();
		auto* pHandler = game.GetWorld()->FindEntity("PauseHandler")->GetComponent<PauseScreenHandler>();
		EXPECT_TRUE(pHandler->m_bResuming) << "on the press, before the release";
		game.m_Input.Up(game.GetFrame(), iPlayer, iKey);
		ExpectResumedOnce(game, level);
	}
}

TEST(PauseScreenHandler, APlayersPauseOpensTheMenuAndResumingGivesThePlayersTheirControlsBack)
{
	GameHarness game;
	tes::test::PlayersWorld level(game, {});
	ASSERT_NE(level.m_pWorld, nullptr);
	// Written after the level has opened, but before the pause key makes the game look for it.
	game.WriteFile(kPauseWorld, PauseWorld());
	game.m_Input.Press(game.GetFrame(), 0, IC_PAD_START);
	ASSERT_TRUE(game.RunUntil([&] { return game.GetWorld() != level.m_pWorld; }, 60));
	ASSERT_EQ(game.GetWorld()->m_sPath, kPauseWorld);

	game.m_Input.Press(game.GetFrame(), 0, IC_P);
	game.RunFrames(20);
	// The single round is still there after 20 frames, so the throw key had no effect; the same
	// key uses it up after the resume.
	EXPECT_EQ(level.m_pPlayer1->m_pWeapon->m_uiAmmo, 1u) << "the level's controls are silent under the menu";

	game.m_Input.Press(game.GetFrame(), 0, IC_ESCAPE);
	ASSERT_TRUE(game.RunUntil([&] { return game.GetWorld() == level.m_pWorld; }, 120));
	game.m_Input.Press(game.GetFrame() + 2, 0, IC_P);
	EXPECT_TRUE(game.RunUntil([&] { return level.m_pPlayer1->m_pWeapon->m_uiAmmo == 0u; }, 60))
		<< "the player throws again";
	EXPECT_EQ(game.App().GetWorldManager().m_Worlds.size(), 1u);
}
