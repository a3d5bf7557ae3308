#pragma once
// A level for monster tests, run by the game harness: a flat floor 192 x 192 with its navigation grid and one
// crowd group, players (the game's "Player" type, or a fixture humanoid registered under that name while the game
// has none) that are the group's goals, and helpers to add monsters and walls.
#include "game/GameHarness.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "humanoids/Humanoid.h"
#include "humanoids/enemies/Monster.h"

#include <rttr/registration>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tes::test
{
// Stands where it is put and counts the damage it takes.
class FixturePlayer : public Humanoid
{
	RTTR_ENABLE(Humanoid)
public:
	explicit FixturePlayer(World* pWorld) : Humanoid(pWorld) {}
	bool TakeDamage(float fDamage, const glm::vec3& vDirection, float fForce) override
	{
		++m_iHits;
		m_fDamageTaken += fDamage;
		return true;
	}
	int m_iHits = 0;
	float m_fDamageTaken = 0.0f;
};

inline void EnsurePlayerType()
{
	if (rttr::type::get_by_name("Player").is_valid())
		return;
	rttr::registration::class_<FixturePlayer>("Player").constructor<World*>()(rttr::policy::ctor::as_raw_ptr);
}

class MonsterScene
{
public:
	static constexpr int kSize = 192;

	explicit MonsterScene(GameHarness& game, bool bInlineJobs = true) : m_Game(game)
	{
		EnsurePlayerType();
		m_pWorld = game.OpenWorld(GameHarness::FlatWorld("", kSize));
		EXPECT_NE(m_pWorld, nullptr);
		Fill(glm::ivec3(0, 0, 0), glm::ivec3(kSize, 1, kSize));
		m_pGrid = new pathfinding::ChunkGrid(m_pWorld);
		m_pGrid->m_bRunJobsInline = bInlineJobs;
		m_pGrid->GetTransform()->SetPosition(glm::vec3(96.0f, 0.0f, 96.0f), false);
		m_pWorld->AddEntity(m_pGrid);
		m_pGroup = new pathfinding::ContinuumCrowdsGroup(m_pWorld);
		m_pWorld->AddEntity(m_pGroup);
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

	Humanoid* AddPlayer(const glm::vec3& position)
	{
		rttr::variant created = rttr::type::get_by_name("Player").create({m_pWorld});
		Humanoid* pPlayer = dynamic_cast<Humanoid*>(created.get_value<Entity*>());
		EXPECT_NE(pPlayer, nullptr);
		pPlayer->GetTransform()->SetPosition(position, false);
		pPlayer->AddTag("Player");
		if (!pPlayer->GetComponentAll<BoxCollider>())
			pPlayer->AddComponent<BoxCollider>()->SetSize(glm::vec3(8.0f, 16.0f, 8.0f));
		pPlayer->AddComponent<pathfinding::PathfinderGoal>()->m_pPathfinderGroup = m_pGroup;
		m_pWorld->AddEntity(pPlayer);
		return pPlayer;
	}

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
	World* m_pWorld = nullptr;
	pathfinding::ChunkGrid* m_pGrid = nullptr;
	pathfinding::ContinuumCrowdsGroup* m_pGroup = nullptr;
};
} // namespace tes::test
