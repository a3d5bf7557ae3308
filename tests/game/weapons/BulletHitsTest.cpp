// The disc's hits through the real frame loop: a thrown disc passes through a monster that dies (kill counted,
// corpse queued, the enemy-hit sound, the combo up) and the partner catches it; a disc that meets a static
// voxel-precise prop bounces off it with the prop sound while its blast breaks the terrain beside into debris, and a
// destructible one breaks into debris and lets the disc through.
#include "game/PlayersWorld.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/physics/Manifold.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/physics/Voxel.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/platform/input/InputCodes.h"
#include "general/GameState.h"
#include "general/managers/GameManager.h"
#include "humanoids/Player.h"
#include "humanoids/enemies/MonsterKinds.h"
#include "spawners/Spawner.h"
#include "weapons/Bullet.h"
#include "weapons/Weapon.h"
#include "core/ecs/systems/physics/Collider.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;
using tes::test::PlayersWorld;

namespace
{
constexpr int kPlayer1 = 0;
const char* const kBoxModel = "Content/Models/Fixture/HitBox.vox";

Bullet* Throw(PlayersWorld& level)
{
	level.m_Game.m_Input.Press(level.m_Game.GetFrame(), kPlayer1, IC_P);
	EXPECT_TRUE(level.m_Game.RunUntil([&] { return !level.Discs().empty(); }, 60));
	return level.Discs().empty() ? nullptr : level.Discs().front();
}

TEST(BulletHits, ThrowHitKillCatch)
{
	GameHarness game;
	tes::test::PlayersWorldOptions options;
	options.sTypeMembers = R"(, "Damage": 25.0)";
	PlayersWorld level(game, options);
	game.WriteVoxBox(kBoxModel, glm::ivec3(8, 16, 8));
	// A monster between the two players (the thrower faces +z toward its partner), grown to full size first.
	auto* pMonster = new HordeMonster(level.m_pWorld);
	pMonster->GetTransform()->SetPosition(
		level.m_pPlayer1->GetTransform()->GetPosition() + glm::vec3(0.0f, 0.0f, 50.0f), false);
	pMonster->GetTransform()->SetScale(glm::vec3(1.0f), false);
	pMonster->AddComponent<VoxRenderer>()->SetFile(kBoxModel);
	level.m_pWorld->AddEntity(pMonster);
	game.RunFrames(70);
	ASSERT_EQ(pMonster->GetTransform()->GetScale(), glm::vec3(1.0f));
	const uint64_t uiMonster = pMonster->GetID();
	const int iCombo = level.m_pGameManager->m_iCombo;

	Bullet* pDisc = Throw(level);
	ASSERT_NE(pDisc, nullptr);
	ASSERT_TRUE(game.RunUntil([&] { return g_iKillCount == 1; }, 60))
		<< "the disc passed through the monster and killed it";
	EXPECT_EQ(pDisc->m_pAudioSource->GetFile(), "Content/SFX/DiscHitEnemy.ogg");
	EXPECT_EQ(level.m_pGameManager->m_iCombo, iCombo + level.m_pGameManager->m_iHittingEnemyBonus);
	EXPECT_GT(pDisc->m_vForward.z, 0.0f) << "no bounce off enemies";
	game.RunFrame();
	EXPECT_EQ(level.m_pWorld->FindEntityAll(uiMonster), nullptr);
	EXPECT_FALSE(level.m_pWorld->FindEntities("Particle Corpse").empty());

	// It flew on through to the partner, who catches it.
	EXPECT_TRUE(game.RunUntil([&] { return level.m_pPlayer2->m_pWeapon->m_uiAmmo == 1u; }, 120));
	EXPECT_EQ(g_iKillCount, 1);
}

// A static voxel-precise prop 16 wide, 30 high and 6 deep whose near face stands 47 units ahead of player 1 (the
// thrower faces +z), the disc's explosion range 18; with a mound of bare terrain (owner 0) beside it, within the blast
// but off the disc's path.
struct PropScene
{
	static constexpr int kMoundCells = 6 * 4 * 6; // x 50..55, y 1..4, z 57..62

	PropScene(GameHarness& game, bool bDestructible) : m_Level(game, Options())
	{
		game.WriteVoxBox(kBoxModel, glm::ivec3(16, 30, 6));
		m_pProp = new Entity(m_Level.m_pWorld);
		m_pProp->GetTransform()->SetPosition(
			m_Level.m_pPlayer1->GetTransform()->GetPosition() + glm::vec3(0.0f, 0.0f, 50.0f), false);
		m_pProp->AddComponent<VoxRenderer>()->SetFile(kBoxModel);
		BoxCollider* pCollider = m_pProp->AddComponent<BoxCollider>();
		pCollider->SetSize(glm::vec3(16.0f, 30.0f, 6.0f));
		pCollider->SetVoxelPreciseCollision(true);
		m_pProp->SetStatic(true);
		m_pProp->SetDestructible(bDestructible);
		m_Level.m_pWorld->AddEntity(m_pProp);
		VoxelGrid& grid = Grid();
		for (uint32_t z = 57; z <= 62; ++z)
			for (uint32_t y = 1; y <= 4; ++y)
				for (uint32_t x = 50; x <= 55; ++x)
				{
					Voxel* pVoxel = grid.GetVoxel(x, y, z);
					pVoxel->m_uiOwnerID = 0;
					pVoxel->m_uiColor = 0xff336699u;
					pVoxel->SetActive(true);
				}
		game.RunFrames(70);
	}

	static tes::test::PlayersWorldOptions Options()
	{
		tes::test::PlayersWorldOptions options;
		options.sTypeMembers = R"(, "Damage": 25.0, "Explosion Range": 18.0)";
		return options;
	}

	VoxelGrid& Grid() const { return m_Level.m_pWorld->m_pPhysicsSystem->m_VoxelGrid; }

	// Solid cells above the ground layer owned by uiOwner.
	int SolidCells(uint64_t uiOwner) const
	{
		const VoxelGrid& grid = Grid();
		int iCount = 0;
		for (uint32_t z = 0; z < grid.m_Size.z; ++z)
			for (uint32_t y = 1; y < grid.m_Size.y; ++y)
				for (uint32_t x = 0; x < grid.m_Size.x; ++x)
				{
					const Voxel* pVoxel = grid.GetVoxel(x, y, z);
					iCount += pVoxel && pVoxel->IsActive() && pVoxel->m_uiOwnerID == uiOwner ? 1 : 0;
				}
		return iCount;
	}

	size_t LiveDebris() const { return m_Level.m_pWorld->m_pPhysicsSystem->m_DebrisPool.GetLiveCount(); }

	PlayersWorld m_Level;
	Entity* m_pProp = nullptr;
};
} // namespace

// A prop that does not break turns the disc back with the prop sound; the disc's blast keeps the prop's own cells
// and breaks the bare terrain beside it into debris.
TEST(BulletHits, ADiscBouncesOffAStaticVoxelPrecisePropAndItsBlastBreaksTheTerrainBeside)
{
	GameHarness game;
	PropScene scene(game, false);
	const int iPropCells = scene.SolidCells(scene.m_pProp->GetID());
	ASSERT_GT(iPropCells, 0) << "the static prop's model claims its physics cells";
	ASSERT_EQ(scene.SolidCells(0), PropScene::kMoundCells);
	ASSERT_EQ(scene.LiveDebris(), 0u);

	Bullet* pDisc = Throw(scene.m_Level);
	ASSERT_NE(pDisc, nullptr);
	ASSERT_GT(pDisc->m_vForward.z, 0.0f);
	EXPECT_TRUE(game.RunUntil([&] { return pDisc->m_vForward.z < 0.0f; }, 60)) << "turned back off the prop's face";
	EXPECT_EQ(pDisc->m_pAudioSource->GetFile(), "Content/SFX/DiscHitProp.ogg");
	EXPECT_EQ(scene.SolidCells(scene.m_pProp->GetID()), iPropCells)
		<< "a prop that is not destructible keeps its cells";
	EXPECT_LT(scene.SolidCells(0), PropScene::kMoundCells) << "the blast broke the terrain within its range";
	EXPECT_GT(scene.LiveDebris(), 0u);
}

// A destructible prop lets the disc fly on through with an explosion sound, and the blast breaks its cells into
// debris.
TEST(BulletHits, ADiscBreaksADestructibleStaticVoxelPropIntoDebris)
{
	GameHarness game;
	PropScene scene(game, true);
	const int iPropCells = scene.SolidCells(scene.m_pProp->GetID());
	ASSERT_GT(iPropCells, 0);

	Bullet* pDisc = Throw(scene.m_Level);
	ASSERT_NE(pDisc, nullptr);
	ASSERT_TRUE(game.RunUntil([&] { return scene.SolidCells(scene.m_pProp->GetID()) < iPropCells; }, 60))
		<< "the blast broke the prop's cells";
	EXPECT_GT(scene.LiveDebris(), 0u);
	EXPECT_EQ(pDisc->m_pAudioSource->GetFile().rfind("Content/SFX/Explosion", 0), 0u);
	EXPECT_TRUE(game.RunUntil([&] { return pDisc->GetTransform()->GetPosition().z > 70.0f; }, 30))
		<< "no bounce: the disc flew on through";
	EXPECT_GT(pDisc->m_vForward.z, 0.0f);
}

// Driven through the disc's callbacks with a thrown disc: the geometry bonus counts once per run of voxels of one
// owner, and a portal's gauntlet falls to the disc's damage without a sound or a bounce.
TEST(BulletHits, VoxelRunsOfOneOwnerCountOnceAndAPortalTakesTheGauntletDamage)
{
	GameHarness game;
	tes::test::PlayersWorldOptions options;
	options.sTypeMembers = R"(, "Damage": 25.0)";
	PlayersWorld level(game, options);
	Bullet* pDisc = Throw(level);
	ASSERT_NE(pDisc, nullptr);
	game.RunFrame();
	GameManager& manager = *level.m_pGameManager;
	const int iBonus = manager.m_iHittingGeometryBonus;

	Voxel prop{};
	prop.m_uiOwnerID = 77;
	prop.m_bActive = 1;
	Voxel terrain{};
	terrain.m_bActive = 1;
	Voxel* propCells[] = {nullptr, &prop};
	Voxel* terrainCells[] = {&terrain};
	const int iCombo = manager.m_iCombo;
	bool bHandled = false;
	pDisc->OnVoxelCollision(propCells, 2, bHandled);
	EXPECT_TRUE(bHandled);
	pDisc->OnVoxelCollision(propCells, 2, bHandled);
	EXPECT_EQ(manager.m_iCombo, iCombo + iBonus) << "the same object twice counts once";
	pDisc->OnVoxelCollision(terrainCells, 1, bHandled);
	EXPECT_EQ(manager.m_iCombo, iCombo + 2 * iBonus);

	Entity* pPortal = new Entity(level.m_pWorld);
	pPortal->AddTag("Portal");
	BoxCollider* pCollider = pPortal->AddComponent<BoxCollider>();
	Spawner* pSpawner = pPortal->AddComponent<Spawner>();
	pSpawner->m_eSpawnerType = SpawnerType::Gauntlet;
	pSpawner->m_fMaxHealth = 1.0f;
	pSpawner->m_bNotVisible = false;
	level.m_pWorld->AddEntity(pPortal);
	game.RunFrames(2);
	const glm::vec3 forward = pDisc->m_vForward;
	Manifold contact;
	contact.m_vNormal = glm::vec3(0.0f, 0.0f, -1.0f);
	pDisc->OnCollisionEnter(pCollider, contact);
	EXPECT_FALSE(pSpawner->m_bActive) << "health 1 falls to a damage of 25";
	EXPECT_TRUE(pSpawner->IsNotVisible());
	EXPECT_EQ(pDisc->m_vForward, forward);
}
