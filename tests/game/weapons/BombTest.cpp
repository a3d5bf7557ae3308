// The bomb and the build block in fixture levels: lobbed from their owner, the bomb blasts the voxels into debris
// (on a voxel contact, or when its fuse runs out), the build block sticks where it touches "Entity3" and hits
// spawned monsters on its way.
#include "weapons/Bomb.h"
#include "weapons/BuildBlock.h"

#include "game/GameHarness.h"
#include "game/PlayersWorld.h"
#include "game/Toucher.h"
#include "game/WorldJson.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/physics/Voxel.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "humanoids/enemies/Monster.h"

#include <gtest/gtest.h>

using namespace tes::test;
namespace json = tes::test::json;

namespace
{
// The entity JSON in the tests repeats this number by hand as "Owner": 60, so changing it here
// alone leaves the bomb and the block pointing at an ID that no fixture creates.
constexpr int kOwnerId = 60;
constexpr int kThrownId = 61;

// Gives a Transform component with only a world position. std::to_string writes six decimals, so x
// = 64 arrives in the JSON as 64.000000.
std::string At(const glm::vec3& v)
{
	return json::Component("Transform",
		"\"World Position\": [" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]");
}

std::string Owner(const glm::vec3& vAt)
{
	return json::Entity("Entity", kOwnerId, "Thrower", {At(vAt)});
}

// Counts over a half-open box: lo is included and hi is not, so y from 1 to 4 means layers 1, 2
// and 3. A cell for which the grid returns null counts as empty, so the box may reach past the
// grid.
size_t ActiveVoxels(World* pWorld, const glm::ivec3& lo, const glm::ivec3& hi)
{
	size_t uiCount = 0;
	VoxelGrid& grid = pWorld->m_pPhysicsSystem->m_VoxelGrid;
	for (int z = lo.z; z < hi.z; ++z)
		for (int y = lo.y; y < hi.y; ++y)
			for (int x = lo.x; x < hi.x; ++x)
				if (const Voxel* pVoxel = grid.GetVoxel(x, y, z); pVoxel && pVoxel->m_bActive)
					++uiCount;
	return uiCount;
}

// Uses the same half-open box as ActiveVoxels but dereferences every cell without a null check, so
// the whole box must lie inside the grid. Only the active state is set; owner and colour stay as
// they were.
void FillVoxels(World* pWorld, const glm::ivec3& lo, const glm::ivec3& hi)
{
	VoxelGrid& grid = pWorld->m_pPhysicsSystem->m_VoxelGrid;
	for (int z = lo.z; z < hi.z; ++z)
		for (int y = lo.y; y < hi.y; ++y)
			for (int x = lo.x; x < hi.x; ++x)
				grid.GetVoxel(x, y, z)->SetActive(true);
}
} // namespace

TEST(Bomb, IsLobbedFromItsOwnerAndBlastsTheVoxelsIntoDebrisWhenItsFuseRunsOut)
{
	GameHarness game;
	game.WriteVoxCube(Bomb::MODEL, 4);
	// The bomb starts at its owner's position and names it by ID. Its fuse of 1.0 second is what
	// the frame count at the end is measured against.
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(json::Join({Owner({64, 10, 20}),
		json::Entity("Bomb", kThrownId, "Bomb", {At({64, 10, 20})}, {}, "\"Owner\": 60, \"Fuse\": 1.0")})));
	ASSERT_NE(pWorld, nullptr);
	// Taken before this test runs any frame itself, so the later difference covers the whole fuse
	// and not just the part after the checks.
	const int iStarted = game.GetFrame();
	auto* pBomb = dynamic_cast<Bomb*>(pWorld->FindEntity(uint64_t(kThrownId)));
	ASSERT_NE(pBomb, nullptr);
	ASSERT_NE(pBomb->GetBody(), nullptr);
	EXPECT_EQ(pBomb->GetOwner(), pWorld->FindEntity(uint64_t(kOwnerId)));
	BoxCollider* pBox = pBomb->GetComponent<BoxCollider>();
	ASSERT_NE(pBox, nullptr);
	EXPECT_TRUE(pBox->m_bTrigger);
	// The collider takes its size from the model: the cube written above is 4 cells wide.
	EXPECT_EQ(pBox->m_vSize, glm::vec3(4.0f));
	// Launched along forward (+z) plus up at 100: the first step's gravity and damping took a little off.
	const glm::vec3 vVelocity = pBomb->GetBody()->m_Velocity;
	EXPECT_NEAR(vVelocity.x, 0.0f, 1e-3f);
	EXPECT_GT(vVelocity.y, 90.0f);
	EXPECT_GT(vVelocity.z, 90.0f);
	EXPECT_LE(vVelocity.z, 100.0f);

	// Lays a slab three layers thick, y 1 to 3, below the bomb, which starts at y 10. Counting
	// from y 1 leaves the ground layer out of both totals, so the drop measured at the end comes
	// from the cells above it.
	FillVoxels(pWorld, glm::ivec3(40, 1, 20), glm::ivec3(90, 4, 127));
	const size_t uiBefore = ActiveVoxels(pWorld, glm::ivec3(0, 1, 0), glm::ivec3(128, 4, 128));
	float fHighest = pBomb->GetTransform()->GetPosition().y;
	// Thirty frames are half a second at 60 frames per second, half of the fuse, so the bomb must
	// still be whole after the loop.
	for (int i = 0; i < 30; ++i)
	{
		game.RunFrame();
		fHighest = std::max(fHighest, pBomb->GetTransform()->GetPosition().y);
	}
	// Physics damps horizontal speed hard: the lob goes up a good way and forward a little.
	EXPECT_GT(fHighest, 20.0f) << "it flies";
	EXPECT_GT(pBomb->GetTransform()->GetPosition().z, 21.0f);
	EXPECT_FALSE(pBomb->HasExploded());
	// Asks the world by ID instead of reading pBomb, because the object behind that pointer may be
	// gone once the bomb has left the world.
	ASSERT_TRUE(game.RunUntil([&] { return pWorld->FindEntityAll(uint64_t(kThrownId)) == nullptr; }, 90));
	EXPECT_NEAR(game.GetFrame() - iStarted, 60, 2) << "after its fuse of one second, not before";
	EXPECT_LT(ActiveVoxels(pWorld, glm::ivec3(0, 1, 0), glm::ivec3(128, 4, 128)), uiBefore) << "blasted into debris";
}

TEST(Bomb, GoesOffAtItsFirstActiveVoxelAndWithoutAnOwnerIsNotLaunched)
{
	GameHarness game;
	game.WriteVoxCube(Bomb::MODEL, 4);
	// No "Owner" is given here, which is the one difference that decides whether the bomb gets a
	// launch velocity.
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(
		json::Entity("Bomb", kThrownId, "Bomb", {At({64, 10, 64})}, {}, "\"Explosion Radius\": 5.0")));
	auto* pBomb = dynamic_cast<Bomb*>(pWorld->FindEntity(uint64_t(kThrownId)));
	ASSERT_NE(pBomb, nullptr);
	// Only z is compared with zero: a launch would push the bomb along forward, whereas gravity
	// may already have changed y.
	EXPECT_NEAR(pBomb->GetBody()->m_Velocity.z, 0.0f, 1e-6f);
	Voxel idle{}, solid{};
	solid.m_bActive = true;
	// A null cell and an inactive one: the callback must step over both. It reports the contact as
	// handled, yet the bomb stays whole.
	Voxel* cells[] = {nullptr, &idle};
	bool bHandled = false;
	pBomb->OnVoxelCollision(cells, 2, bHandled);
	EXPECT_TRUE(bHandled);
	EXPECT_FALSE(pBomb->HasExploded());
	// The active cell comes second, so the callback has to look past the idle one to find it.
	// bHandled is still true from the first call and therefore proves nothing here.
	Voxel* hits[] = {&idle, &solid};
	pBomb->OnVoxelCollision(hits, 2, bHandled);
	EXPECT_TRUE(pBomb->HasExploded());
	// No frame runs between the callback and these checks, so the explosion and the removal mark
	// must both happen inside the call.
	EXPECT_TRUE(pBomb->IsDestroyed());
}

TEST(BuildBlock, IsLobbedSticksToEntity3AndHitsSpawnedMonstersOnItsWay)
{
	GameHarness game;
	game.WriteVoxBox(BuildBlock::MODEL, glm::ivec3(6, 6, 6));
	game.WriteVoxBox("Content/Models/Fixture/Monster.vox", glm::ivec3(8, 16, 8));
	PlayersWorldOptions options;
	// Entity3 is a wide static box around (64, 5, 30), reaching x 34 to 94 and z 0 to 60. A block
	// lobbed from y 30 above it comes down on it even if the flight length varies a little.
	options.sExtraEntities = json::Join(
		{Owner({64, 30, 20}), json::Entity("BuildBlock", kThrownId, "Block", {At({64, 30, 20})}, {}, "\"Owner\": 60"),
			json::Entity("Entity", 62, "Entity3",
				{At({64, 5, 30}), json::Component("BoxCollider", "\"Size\": [60, 10, 60]")}, {}, "\"Static\": true")});
	PlayersWorld level(game, options);
	ASSERT_NE(level.m_pWorld, nullptr);
	auto* pBlock = dynamic_cast<BuildBlock*>(level.m_pWorld->FindEntity(uint64_t(kThrownId)));
	ASSERT_NE(pBlock, nullptr);
	// The entity is written as "Block" in the JSON, but the loaded block answers to "Bullet" and
	// carries that tag too, so code that looks for discs by name or tag also finds it.
	EXPECT_EQ(pBlock->GetName(), "Bullet");
	EXPECT_TRUE(pBlock->HasTag("Bullet"));
	EXPECT_TRUE(pBlock->m_bBuildBlock);
	// With an owner the disc speed stays 0 and the body's velocity carries the block; the test
	// without an owner expects 100 instead.
	EXPECT_FLOAT_EQ(pBlock->m_fCurrentSpeed, 0.0f) << "physics alone moves it";
	EXPECT_FLOAT_EQ(pBlock->m_fDamage, 3.0f);
	ASSERT_NE(pBlock->GetBody(), nullptr);
	EXPECT_GT(pBlock->GetBody()->m_Velocity.z, 0.0f);
	ASSERT_NE(pBlock->m_pRenderer, nullptr);
	EXPECT_EQ(pBlock->m_pRenderer->GetFile(), BuildBlock::MODEL);
	EXPECT_EQ(pBlock->m_pCollider->m_vSize, glm::vec3(6.0f));

	// On its way: a spawned monster takes its hit, a player nothing.
	auto* pMonster = new Monster(level.m_pWorld);
	pMonster->AddComponent<VoxRenderer>()->SetFile("Content/Models/Fixture/Monster.vox");
	// Stands far from the block's path, so the hits on it come only from the direct
	// OnCollisionEnter calls below.
	pMonster->GetTransform()->SetPosition(glm::vec3(100.0f, 2.0f, 100.0f), false);
	pMonster->SetName("SpawnedEnemy");
	level.m_pWorld->AddEntity(pMonster);
	// Health is set after these frames, so the hit starts from exactly 10 whatever the monster's
	// start-up did. The block's damage of 3 then leaves 7.
	game.RunFrames(2);
	pMonster->SetMaxHealth(10.0f);
	pMonster->SetHealth(10.0f);
	pBlock->OnCollisionEnter(pMonster->GetComponent<BoxCollider>(), Manifold{});
	EXPECT_FLOAT_EQ(pMonster->GetHealth(), 7.0f);
	Toucher player(level.m_pWorld, "Player", "Player");
	player.Touch(*pBlock);
	// Neither the monster nor the player may stop the block; if one did, the wait for Entity3
	// below would pass without any landing.
	EXPECT_FALSE(pBlock->IsStuck());

	ASSERT_TRUE(game.RunUntil([&] { return pBlock->IsStuck(); }, 120)) << "it lands on Entity3";
	EXPECT_TRUE(pBlock->IsStatic());
	EXPECT_FALSE(pBlock->GetBody()->m_bGravityEnabled);
	// Compared exactly after 30 more frames, with no tolerance, so even a slight drift from
	// gravity or leftover velocity fails the test.
	const glm::vec3 vStuckAt = pBlock->GetTransform()->GetPosition();
	game.RunFrames(30);
	EXPECT_EQ(pBlock->GetTransform()->GetPosition(), vStuckAt) << "it stays where it touched";
	// Clears what the first hit may have left on the monster. Otherwise its own cooldown could
	// keep the health at 7 and hide a resting block that still deals damage.
	pMonster->m_bCoolDown = false;
	pMonster->m_fDamageTimer = 0.0f;
	pBlock->OnCollisionEnter(pMonster->GetComponent<BoxCollider>(), Manifold{});
	EXPECT_FLOAT_EQ(pMonster->GetHealth(), 7.0f) << "a block at rest hits nobody";
}

TEST(BuildBlock, WithoutAnOwnerFliesAsADiscAt100)
{
	GameHarness game;
	game.WriteVoxBox(BuildBlock::MODEL, glm::ivec3(6, 6, 6));
	PlayersWorldOptions options;
	options.sExtraEntities = json::Entity("BuildBlock", kThrownId, "Block", {At({64, 60, 20})});
	PlayersWorld level(game, options);
	auto* pBlock = dynamic_cast<BuildBlock*>(level.m_pWorld->FindEntity(uint64_t(kThrownId)));
	ASSERT_NE(pBlock, nullptr);
	EXPECT_FLOAT_EQ(pBlock->m_fCurrentSpeed, 100.0f);
	// Read after the level is up, so distance covered while it was opening is not counted.
	const float fZ = pBlock->GetTransform()->GetPosition().z;
	game.RunFrames(6);
	// Six frames at 60 per second are 0.1 s, and 0.1 s at speed 100 gives 10 units.
	EXPECT_NEAR(pBlock->GetTransform()->GetPosition().z - fZ, 10.0f, 1.0f) << "100 units per second along +z";
}
