// The range monster's line-of-sight tests on real worker threads: it stops while it sees a goal, walks on when a
// wall cuts the line, and a monster removed while its jobs are out is never written to.
#include "game/MonsterScene.h"

#include "general/managers/GameManager.h"
#include "humanoids/enemies/RangeMonster.h"

#include <gtest/gtest.h>

using namespace tes::test;

namespace
{
constexpr int kFrames = 20000;

struct RangeScene
{
	GameHarness m_Game;
	MonsterScene m_Scene{m_Game, MonsterScene::PlayersAt({110.0f, 0.0f, 64.0f}, {112.0f, 0.0f, 70.0f}), false};
	EntityLink<GameManager> m_pGameManager;
	RangeMonster* m_pMonster = nullptr;

	RangeScene()
	{
		m_pGameManager = m_Scene.m_Level.m_pGameManager;
		// Kept playing every frame (its own states decide that in a real level).
		m_Game.App().m_OnUpdate = [this](HarnessApp&) {
			if (m_pGameManager)
				m_pGameManager->m_bIsPlaying = true;
		};
		m_pMonster = m_Scene.AddMonster<RangeMonster>(glm::vec3(20.0f, 9.0f, 64.0f));
		m_pMonster->m_fRange = 200.0f;
	}

	pathfinding::Pathfinder* Pathfinder() const { return m_pMonster->FindPathfinder(); }

	bool RunUntil(const std::function<bool()>& condition, int iFrames) { return m_Game.RunUntil(condition, iFrames); }
};
} // namespace

TEST(RangeMonsterThreaded, StopsWhileItSeesAGoalAndWalksOnWhenAWallCutsTheLine)
{
	RangeScene scene;
	// Frames run far faster than real time here: the caps leave the workers time to answer.
	ASSERT_TRUE(scene.RunUntil([&] { return scene.m_pMonster->m_bHasLineOfSight; }, kFrames));
	EXPECT_TRUE(scene.RunUntil([&] { return !scene.Pathfinder()->m_bFindPath; }, kFrames));
	EXPECT_TRUE(scene.m_pMonster->IsEnabled());

	scene.m_Scene.Fill(glm::ivec3(60, 1, 0), glm::ivec3(70, 60, MonsterScene::kSize));
	EXPECT_TRUE(scene.RunUntil([&] { return scene.Pathfinder()->m_bFindPath; }, kFrames));
	EXPECT_FALSE(scene.m_pMonster->m_bHasLineOfSight);
}

TEST(RangeMonsterThreaded, AMonsterRemovedWhileItsJobsRunIsNeverWrittenTo)
{
	RangeScene scene;
	ASSERT_TRUE(scene.RunUntil([&] { return scene.m_pMonster->m_iPendingJobs > 0; }, kFrames));
	const uint64_t uiId = scene.m_pMonster->GetID();
	scene.m_pMonster->Destroy();
	scene.RunUntil([] { return false; }, 30);
	EXPECT_EQ(scene.m_Scene.m_pWorld->FindEntityAll(uiId), nullptr);
}

TEST(RangeMonsterThreaded, WithoutAPlayingGameManagerItDisablesItself)
{
	RangeScene scene;
	scene.m_pGameManager->Destroy();
	scene.m_Game.RunFrames(5);
	EXPECT_FALSE(scene.m_pMonster->IsEnabled());
}
