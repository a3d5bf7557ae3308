// The game test harness itself: exact frames, scripted input through the real controllers, fixture files.
#include "game/GameHarness.h"

#include "core/GameTimer.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/VoxModel.h"
#include "general/GameState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using tes::test::GameHarness;

namespace
{
// Counts its passes and records the frame times it was given.
class CountingEntity : public Entity
{
public:
	using Entity::Entity;
	// Keeps the delta time it was passed and the one the world reports during the same pass, so a
	// test can compare the two sources afterwards.
	void Tick(float fDeltaTime) override
	{
		Entity::Tick(fDeltaTime);
		++m_iTicks;
		m_fLastDeltaTime = fDeltaTime;
		m_fWorldDeltaTime = GetWorld()->GetDeltaTime();
	}
	void FixedTick(const GameTimer& timer) override
	{
		++m_iFixedTicks;
		// Overwritten on each pass, so it holds the value of the last fixed step.
		m_dFixedSeconds = timer.GetElapsedSeconds();
	}

	int m_iTicks = 0;
	int m_iFixedTicks = 0;
	float m_fLastDeltaTime = 0.0f;
	float m_fWorldDeltaTime = 0.0f;
	double m_dFixedSeconds = 0.0;
};
} // namespace

TEST(GameHarness, EveryFrameIsExactlyOneFixedStep)
{
	GameHarness game;
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(""));
	ASSERT_NE(pWorld, nullptr);
	auto* pCounter = new CountingEntity(pWorld);
	pWorld->AddEntity(pCounter);

	game.RunFrames(1); // the entity becomes active
	game.RunFrames(120);
	EXPECT_EQ(pCounter->m_iTicks, 121);
	EXPECT_EQ(pCounter->m_iFixedTicks, 121);
	EXPECT_NEAR(game.GetFixedStep(), 1.0 / 60.0, 1e-6);
	EXPECT_FLOAT_EQ(pCounter->m_fLastDeltaTime, float(game.GetFixedStep()));
	EXPECT_FLOAT_EQ(pCounter->m_fWorldDeltaTime, float(pCounter->m_dFixedSeconds));
	// 121 frames ran here, so the counter already stood at 1 before the first of them.
	EXPECT_EQ(game.GetFrame(), 122);
}

TEST(GameHarness, StartsFromResetStateInItsOwnFolderWithAFixedSeed)
{
	// Both globals are set away from their reset values first, so the 0 and false checked below
	// show that the harness reset them.
	g_iKillCount = 5;
	g_bPlayer1Joined = true;
	const std::filesystem::path before = std::filesystem::current_path();
	int iFirstDraw = 0;
	{
		GameHarness game;
		EXPECT_EQ(g_iKillCount, 0);
		EXPECT_FALSE(g_bPlayer1Joined);
		EXPECT_EQ(std::filesystem::current_path(), game.GetFolder());
		EXPECT_TRUE(std::filesystem::exists("PlayerPrefs.tsprefs")) << "the game wrote its preferences here";
		// Has to be the first draw the test makes: it is compared with the first number after
		// seeding again, so it also shows that start-up left the sequence unused.
		iFirstDraw = std::rand();
	}
	// The inner scope has ended, and with it the harness, which must have put the old working
	// folder back.
	EXPECT_EQ(std::filesystem::current_path(), before);
	std::srand(GameHarness::kRandomSeed);
	EXPECT_EQ(iFirstDraw, std::rand());
}

TEST(GameHarness, ScriptedInputReachesEachPlayersBindingsOnItsFrame)
{
	GameHarness game;
	game.OpenWorld(GameHarness::FlatWorld(""));
	InputContextNew* pInput = game.App().GetPlatform().m_pInputContext;
	ASSERT_NE(pInput, nullptr);
	ASSERT_EQ(pInput->m_PlayerControllers.size(), 2u);

	// "Fire" is the game's own binding: P and pad A on press.
	std::vector<int> fired[2];
	for (int iPlayer = 0; iPlayer < 2; ++iPlayer)
	{
		// iPlayer is captured by value because it changes with the loop; game and fired are shared
		// by reference, so each press lands in the test's own lists.
		pInput->m_PlayerControllers[iPlayer].BindAction(
			"Default", "Fire", BS_PRESSED, [&game, &fired, iPlayer] { fired[iPlayer].push_back(game.GetFrame()); },
			&game.App().GetWorldManager());
	}
	// Script frames are absolute, so each is offset from the current one; the ten frames run below
	// reach past the last, iStart + 6.
	const int iStart = game.GetFrame();
	game.m_Input.Press(iStart + 3, 0, IC_P, 2).Press(iStart + 6, 1, IC_PAD_A);
	game.m_Input.Axis(iStart + 1, 1, IC_PAD_LEFT_X, 1.0f);
	game.RunFrames(10);

	EXPECT_EQ(fired[0], (std::vector<int>{iStart + 3}));
	EXPECT_EQ(fired[1], (std::vector<int>{iStart + 6}));
	// The axis was set once, for iStart + 1, and still reads 1 at the end: a scripted axis keeps
	// its value, and for its own player alone.
	EXPECT_FLOAT_EQ(pInput->m_PlayerControllers[1].GetGamePadController()->GetAxisValue(IC_PAD_LEFT_X).second, 1.0f);
	EXPECT_FLOAT_EQ(pInput->m_PlayerControllers[0].GetGamePadController()->GetAxisValue(IC_PAD_LEFT_X).second, 0.0f);
}

TEST(GameHarness, PadsRecordRumblePerPlayer)
{
	GameHarness game;
	game.OpenWorld(GameHarness::FlatWorld(""));
	InputContextNew* pInput = game.App().GetPlatform().m_pInputContext;
	GamePadController* pPadOfPlayer2 = pInput->m_PlayerControllers[1].GetGamePadController();
	ASSERT_NE(pPadOfPlayer2, nullptr);
	pPadOfPlayer2->m_fLeftMotor = 0.25f;
	pPadOfPlayer2->m_fRightMotor = 0.75f;
	pPadOfPlayer2->m_bVibrate = true;
	// The motor values reach the harness's record during a frame; this one must leave a single
	// record for player 2 and none for the other player.
	game.RunFrame();

	ASSERT_EQ(game.m_Input.m_Rumble[1].size(), 1u);
	EXPECT_FLOAT_EQ(game.m_Input.m_Rumble[1][0].fLeftMotor, 0.25f);
	EXPECT_FLOAT_EQ(game.m_Input.m_Rumble[1][0].fRightMotor, 0.75f);
	EXPECT_TRUE(game.m_Input.m_Rumble[0].empty());
}

TEST(GameHarness, FixtureModelsLoadWithEveryVoxelInTheirColour)
{
	GameHarness game;
	game.WriteVoxBox("Content/Fixture/Box.vox", glm::ivec3(2, 3, 4));
	game.WriteVoxAnimation("Content/Fixture/Walk.vox", {glm::ivec3(1), glm::ivec3(2), glm::ivec3(3)});

	VoxModel* pBox = game.App().GetResourceManager().GetVoxModel("Content/Fixture/Box.vox");
	ASSERT_NE(pBox, nullptr);
	ASSERT_EQ(pBox->m_Frames.size(), 1u);
	EXPECT_EQ(pBox->m_Frames[0].m_Size, glm::vec3(2, 3, 4));
	EXPECT_EQ(pBox->m_Frames[0].m_uiVisibleCount, 24u);
	EXPECT_EQ(pBox->m_Frames[0].m_pColors[0], GameHarness::kFixtureColor);

	VoxModel* pWalk = game.App().GetResourceManager().GetVoxModel("Content/Fixture/Walk.vox");
	ASSERT_EQ(pWalk->m_Frames.size(), 3u);
	// 3 x 3 x 3 = 27 includes the voxel at the centre, which has neighbours on each side, so the
	// count is of filled voxels, not of those on the surface.
	EXPECT_EQ(pWalk->m_Frames[2].m_uiVisibleCount, 27u);
}
