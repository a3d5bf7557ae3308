#pragma once
// A level for monster tests, run by the game harness: the players' fixture level (the two characters, the
// GameManager) on a flat floor 128 x 128 with its navigation grid and one crowd group whose goals are the two
// players, and helpers to add monsters and walls.
#include "game/GameHarness.h"
#include "game/PlayersWorld.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "general/managers/GameManager.h"
#include "humanoids/Humanoid.h"
#include "humanoids/Player.h"
#include "humanoids/enemies/Monster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tes::test
{
class MonsterScene
{
public:
	static constexpr int kSize = 128;

	static PlayersWorldOptions PlayersAt(const glm::vec3& first, const glm::vec3& second)
	{
		PlayersWorldOptions options;
		options.vPlayer1Position = first;
		options.vPlayer2Position = second;
		return options;
	}

	MonsterScene(GameHarness& game, const PlayersWorldOptions& players, bool bInlineJobs = true)
		: m_Game(game), m_Level(game, players)
	{
		m_pWorld = m_Level.m_pWorld;
		EXPECT_NE(m_pWorld, nullptr);
		Fill(glm::ivec3(0, 0, 0), glm::ivec3(kSize, 1, kSize));
		m_pGrid = new pathfinding::ChunkGrid(m_pWorld);
		m_pGrid->m_bRunJobsInline = bInlineJobs;
		m_pGrid->GetTransform()->SetPosition(glm::vec3(64.0f, 0.0f, 64.0f), false);
		m_pWorld->AddEntity(m_pGrid);
		m_pGroup = new pathfinding::ContinuumCrowdsGroup(m_pWorld);
		m_pWorld->AddEntity(m_pGroup);
		for (Player* pPlayer : {m_Level.m_pPlayer1, m_Level.m_pPlayer2})
		{
			pPlayer->AddComponent<pathfinding::PathfinderGoal>()->m_pPathfinderGroup = m_pGroup;
			// The fixture characters show no model: give their colliders a body's size, as a model would.
			if (BoxCollider* pCollider = pPlayer->GetComponentAll<BoxCollider>())
				pCollider->SetSize(glm::vec3(8.0f, 16.0f, 8.0f));
		}
		// The level settles (the game manager fills the shared health) before monsters come.
		game.RunFrames(2);
		m_fStartHealth = m_Level.m_pGameManager->GetHealth();
		// Every model and animation the kinds name: a standing box, so colliders have a size.
		game.WriteVoxBox(kBodyModel, glm::ivec3(8, 16, 8));
		for (const char* pPath : s_KindAnimations)
			game.WriteVoxAnimation(pPath, {glm::ivec3(8, 16, 8), glm::ivec3(8, 15, 8)});
	}

	static constexpr const char* kBodyModel = "Content/Models/Fixture/Monster.vox";
	static constexpr const char* s_KindAnimations[] = {
		"Content/Character_Models/Spider/Spider_Idle.anim.vox",
		"Content/Character_Models/Spider/Spider_Walk.anim.vox",
		"Content/Character_Models/Spider/Spider_Attack.anim.vox",
		"Content/Character_Models/Spider/Spider_Silk_Projectile_Loop.anim.vox",
		"Content/Character_Models/Long_Neck_Lady/Long_Neck_Eyes_Closed.anim.vox",
		"Content/Character_Models/Long_Neck_Lady/Long_Neck_Eyes_Open.anim.vox",
		"Content/Character_Models/Long_Neck_Lady/Long_Neck_Neck_Extend_Up.anim.vox",
		"Content/Character_Models/Long_Neck_Lady/Long_Neck_Anticipation_Attack.anim.vox",
		"Content/Ogre/Ogre.vox",
		"Content/Character_Models/Lantern/Lantern_Idle.anim.vox",
		"Content/Character_Models/Lantern/Lantern_Walk.anim.vox",
		"Content/Character_Models/Lantern/Lantern_Attack.anim.vox",
	};

	VoxelGrid& Grid() const { return m_pWorld->m_pPhysicsSystem->m_VoxelGrid; }

	void Fill(const glm::ivec3& lo, const glm::ivec3& hi, bool bActive = true)
	{
		for (int z = lo.z; z < hi.z; ++z)
			for (int y = lo.y; y < hi.y; ++y)
				for (int x = lo.x; x < hi.x; ++x)
					if (Voxel* pVoxel = Grid().GetVoxel(x, y, z))
						pVoxel->SetActive(bActive);
	}

	// A wall bodies cannot cross: voxels for the navigation grid and a static box collider for the bodies.
	void AddWall(const glm::ivec3& lo, const glm::ivec3& hi)
	{
		Fill(lo, hi);
		Entity* pWall = new Entity(m_pWorld);
		pWall->GetTransform()->SetPosition(glm::vec3(lo + hi) * 0.5f, false);
		pWall->AddComponent<BoxCollider>()->SetSize(glm::vec3(hi - lo));
		pWall->SetStatic(true);
		m_pWorld->AddEntity(pWall);
	}

	// True once a monster's hit or shot took some of the players' shared health.
	bool PlayersHit() const { return m_Level.m_pGameManager->GetHealth() < m_fStartHealth; }
	Player* FirstPlayer() const { return m_Level.m_pPlayer1; }

	template <typename T>
	T* AddMonster(const glm::vec3& position)
	{
		T* pMonster = new T(m_pWorld);
		pMonster->GetTransform()->SetPosition(position, false);
		pMonster->template AddComponent<VoxRenderer>()->SetFile(kBodyModel);
		pMonster->GetTransform()->SetScale(glm::vec3(1.0f), false);
		pMonster->template AddComponent<pathfinding::Pathfinder>()->m_pPathfinderGroup = m_pGroup;
		m_pWorld->AddEntity(pMonster);
		return pMonster;
	}

	static glm::vec3 PositionOf(const Entity* pEntity) { return pEntity->GetTransform()->GetPosition(); }

	GameHarness& m_Game;
	PlayersWorld m_Level;
	float m_fStartHealth = 0.0f;
	World* m_pWorld = nullptr;
	pathfinding::ChunkGrid* m_pGrid = nullptr;
	pathfinding::ContinuumCrowdsGroup* m_pGroup = nullptr;
};
} // namespace tes::test
