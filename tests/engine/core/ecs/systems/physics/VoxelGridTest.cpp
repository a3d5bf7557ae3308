/*
 * Checks the building blocks of the physics step, mostly without a running world: cell addressing
 * over chunk slots, the debris pool's linked lists, and box overlap. The collider tests at the end
 * do use a world, because linking a body to its collider and refreshing voxel positions happen
 * while frames run. Grid tests read cells through pointers into vectors they own, so an address
 * comparison proves which cell was found.
 */
#include "PhysicsTestWorld.h"

#include "core/ecs/systems/physics/AABB.h"
#include "core/ecs/systems/physics/DebrisParticle.h"
#include "core/ecs/systems/physics/VoxelGrid.h"
#include "threading/TsanSuppressions.h"

#include <gtest/gtest.h>

TES_TSAN_SUPPRESSIONS()

using namespace tes::test;

namespace
{
// One chunk of 8 x 4 x 8 = 256 cells. The grid keeps the address of m_Cells, so the object must
// stay where it was built; a copy would still point at the cells of the first one.
struct SmallGrid
{
	SmallGrid() : m_Grid(glm::vec3(8, 4, 8), 1, glm::uvec3(8, 4, 8)), m_Cells(8 * 4 * 8) { m_Grid.SetChunkSlot(0, &m_Cells); }
	VoxelGrid m_Grid;
	std::vector<Voxel> m_Cells;
};
}

TEST(VoxelGridTest, GetVoxelIsBoundedOnEveryAxis)
{
	SmallGrid g;
	EXPECT_EQ(g.m_Grid.GetVoxel(0, 0, 0), &g.m_Cells[0]);
	// The last cell has index 7 + 8 * (3 + 4 * 7) = 255.
	EXPECT_EQ(g.m_Grid.GetVoxel(7, 3, 7), &g.m_Cells.back());
	EXPECT_EQ(g.m_Grid.GetVoxel(8, 0, 0), nullptr);
	EXPECT_EQ(g.m_Grid.GetVoxel(0, 4, 0), nullptr);
	EXPECT_EQ(g.m_Grid.GetVoxel(0, 0, 8), nullptr);
	// The cast wraps to 4294967295, so a step below zero has to be caught by the upper bound.
	EXPECT_EQ(g.m_Grid.GetVoxel(static_cast<uint32_t>(-1), 0, 0), nullptr);
	g.m_Grid.SetChunkSlot(0, nullptr);
	EXPECT_EQ(g.m_Grid.GetVoxel(0, 0, 0), nullptr) << "a slot without a chunk has no cells";
	g.m_Grid.SetChunkSlot(5, &g.m_Cells); // beyond the table: ignored
}

TEST(VoxelGridTest, ChunkAddressingAndTheRimPastTheLastWholeChunk)
{
	VoxelGrid grid(glm::vec3(768, 128, 768), 1, glm::uvec3(256, 128, 256));
	// 768 / 256 gives three chunks on x and z, 128 / 128 gives one on y: 3 * 1 * 3 = 9.
	ASSERT_EQ(grid.GetChunkSlotCount(), 9u);
	std::vector<Voxel> chunk(grid.GetChunkCellCount());
	grid.SetChunkSlot(7, &chunk);
	// x = 300 is chunk 1, local 44; z = 520 is chunk 2, local 8. The slot is 1 + 3 * 2 = 7, the
	// one filled above.
	EXPECT_EQ(grid.GetVoxel(300, 10, 520), &chunk[44 + 256 * (10 + 128 * 8)]);
	// This cell is inside the grid but belongs to slot 0, which was left without a chunk.
	EXPECT_EQ(grid.GetVoxel(10, 10, 10), nullptr);

	// 300 cells of 256-cell chunks: one whole chunk, and a rim no slot covers.
	VoxelGrid rim(glm::vec3(300, 8, 256), 1, glm::uvec3(256, 8, 256));
	std::vector<Voxel> cells(rim.GetChunkCellCount());
	rim.SetChunkSlot(0, &cells);
	EXPECT_NE(rim.GetVoxel(255, 0, 0), nullptr);
	EXPECT_EQ(rim.GetVoxel(280, 0, 0), nullptr);
}

TEST(VoxelGridTest, GetChunkFetchesTheInsidePartOfABox)
{
	SmallGrid g;
	Voxel* out[4];
	// The box covers x = -3 to 0, so only its last cell is inside. The call still succeeds and
	// marks the outside cells with null.
	EXPECT_TRUE(g.m_Grid.GetChunk(out, glm::vec3(-3, 2, 2), glm::vec3(4, 1, 1), false));
	EXPECT_EQ(out[0], nullptr);
	EXPECT_EQ(out[2], nullptr);
	EXPECT_EQ(out[3], g.m_Grid.GetVoxel(0, 2, 2));

	// A box that starts exactly on the far face, x = 8, still returns true though it holds no
	// cell; one cell further on the call returns false.
	EXPECT_TRUE(g.m_Grid.GetChunk(out, glm::vec3(8, 0, 0), glm::vec3(4, 1, 1), false));
	for (Voxel* p : out)
		EXPECT_EQ(p, nullptr);
	EXPECT_FALSE(g.m_Grid.GetChunk(out, glm::vec3(9, 0, 0), glm::vec3(4, 1, 1), false));
	EXPECT_FALSE(g.m_Grid.GetChunk(out, glm::vec3(-9, -9, -9), glm::vec3(4, 1, 1), false));
}

TEST(VoxelGridTest, WorldToVoxelTreatsTheZeroColumnAsOutside)
{
	SmallGrid g;
	g.m_Grid.m_vOrigin = glm::vec3(10, 0, 0);
	EXPECT_EQ(g.m_Grid.WorldToVoxel(glm::vec3(12.5f, 1.5f, 3.2f)), glm::vec3(2, 1, 3));
	// 10.5 - 10 lies in column 0, which by default counts as outside and gives -1 on all axes. The
	// extra argument in the next check lets that column through.
	EXPECT_EQ(g.m_Grid.WorldToVoxel(glm::vec3(10.5f, 1.5f, 3.2f)), glm::vec3(-1));
	EXPECT_EQ(g.m_Grid.WorldToVoxel(glm::vec3(10.5f, 1.5f, 3.2f), true), glm::vec3(0, 1, 3));
	// 18.5 - 10 falls in column 8, one past the last.
	EXPECT_EQ(g.m_Grid.WorldToVoxel(glm::vec3(18.5f, 1.5f, 3.2f)), glm::vec3(-1));
	EXPECT_EQ(g.m_Grid.VoxelToWorld(glm::vec3(2, 1, 3)), glm::vec3(12, 1, 3));
}

TEST(VoxelGridTest, BadSizesFromFilesGiveAnEmptyOrSaneGrid)
{
	// A negative size, a NaN, a huge value and zero voxel and chunk sizes at once: construction
	// must survive them, the voxel size becomes 1 and the negative axis becomes 0.
	VoxelGrid grid(glm::vec3(-4, NAN, 1e30f), 0, glm::uvec3(0));
	EXPECT_EQ(grid.m_uiVoxelSize, 1u);
	EXPECT_EQ(grid.m_Size.x, 0u);
	EXPECT_EQ(grid.GetVoxel(0, 0, 0), nullptr);
}

TEST(DebrisParticlePoolTest, ExhaustsAtCapacityAndReusesAFreedParticle)
{
	SmallGrid g;
	DebrisParticlePool pool(150000);
	std::vector<DebrisParticle*> taken;
	for (int i = 0; i < 150000; ++i)
		taken.push_back(pool.Allocate());
	EXPECT_EQ(taken.front(), &pool.m_Particles[0]);
	// A full pool answers with null and does not grow.
	EXPECT_EQ(pool.Allocate(), nullptr);
	EXPECT_EQ(pool.m_pLiveHead, taken.front());
	EXPECT_EQ(pool.m_pLiveTail, taken.back());

	DebrisParticle* pMiddle = taken[70000];
	pMiddle->m_vGridPosition = glm::vec3(1, 1, 1);
	// Free finds the cell through the particle's grid position and clears its debris pointer, so
	// both sides of the link are set up first.
	g.m_Grid.GetVoxel(1, 1, 1)->m_pDebris = pMiddle;
	pool.Free(pMiddle, g.m_Grid);
	EXPECT_EQ(g.m_Grid.GetVoxel(1, 1, 1)->m_pDebris, nullptr);
	// Taking a particle out of the middle joins its two neighbours directly.
	EXPECT_EQ(taken[69999]->m_pNext, taken[70001]);
	EXPECT_EQ(taken[70001]->m_pPrev, taken[69999]);
	DebrisParticle* pAgain = pool.Allocate();
	// The pool was full, so the freed particle is the only one it can hand out. It comes back at
	// the tail of the live list, not at its former place.
	EXPECT_EQ(pAgain, pMiddle);
	EXPECT_EQ(pool.m_pLiveTail, pMiddle);
	EXPECT_EQ(pAgain->m_fLifeTime, -1.0f);
	EXPECT_TRUE(pAgain->m_bSettles);
}

TEST(DebrisParticlePoolDeathTest, FreeingTwiceIsAProgrammingError)
{
	SmallGrid g;
	DebrisParticlePool pool(4);
	DebrisParticle* p = pool.Allocate();
	pool.Free(p, g.m_Grid);
	EXPECT_DEATH(pool.Free(p, g.m_Grid), "not live");
}

TEST(AABBTest, OverlapPicksTheAxisOfLeastDepth)
{
	struct Case
	{
		AABB a, b;
		bool bHit;
		glm::vec3 normal;
		float fDepth;
	};
	// The normal points the way a has to move to leave b. In the first row a starts at y = 0.8 and
	// b ends at 1, a depth of 0.2, less than the overlap on x or z, so y wins.
	const Case cases[] = {
		{{{0, 0.8f, 0}, {1, 1.8f, 1}}, {{-5, 0, -5}, {5, 1, 5}}, true, {0, 1, 0}, 0.2f},      // resting on top
		{{{0, -0.7f, 0}, {1, 0.3f, 1}}, {{-5, 0, -5}, {5, 1, 5}}, true, {0, -1, 0}, 0.3f},    // poking from below
		{{{4.9f, 0, 0}, {5.9f, 1, 1}}, {{-5, -5, -5}, {5, 5, 5}}, true, {1, 0, 0}, 0.1f},     // x side
		{{{0, 0, -5.5f}, {1, 1, -4.5f}}, {{-5, -5, -5}, {5, 5, 5}}, true, {0, 0, -1}, 0.5f},  // z side
		{{{5, 0, 0}, {6, 1, 1}}, {{-5, -5, -5}, {5, 5, 5}}, false, {0, 0, 0}, 0},               // touching faces
	};
	for (const Case& c : cases)
	{
		glm::vec3 normal(0);
		float fDepth = 0;
		ASSERT_EQ(AABB::Overlap(c.a, c.b, normal, fDepth), c.bHit);
		// On a miss only the return value is checked; the normal and depth are left out.
		if (!c.bHit)
			continue;
		EXPECT_EQ(normal, c.normal);
		EXPECT_NEAR(fDepth, c.fDepth, 1e-5f);
	}
}

TEST(ColliderTest, SizeMassAndImpulse)
{
	PhysicsTestWorld w;
	Entity* e = w.AddBox("e", glm::vec3(0.5f, 4, 4), glm::vec3(-4, 2, 0), true);
	BoxCollider* pCollider = ColliderOf(e);
	// A negative extent is stored as its absolute value and a zero is kept; setting a size by hand
	// also leaves auto fit off.
	EXPECT_EQ(pCollider->GetSize(), glm::vec3(4, 2, 0));
	EXPECT_EQ(pCollider->m_vHalfSize, glm::vec3(2, 1, 0));
	EXPECT_FALSE(pCollider->GetAutoFit());

	PhysicsBody* pBody = BodyOf(e);
	pBody->SetMass(0);
	pBody->SetMass(-1);
	// Masses of zero and below are ignored, so the inverse mass stays at 1.
	EXPECT_EQ(pBody->m_fInverseMass, 1.0f);
	pBody->SetMass(2);
	pBody->AddForce(glm::vec3(8, 0, 0));
	// The force acts as an impulse, at once and without a frame: 8 / 2 = 4.
	EXPECT_EQ(pBody->m_Velocity, glm::vec3(4, 0, 0));

	e->SetDestructible(true);
	pCollider->SetVoxelPreciseCollision(false);
	// Giving up voxel-precise collision also takes the destructible flag away.
	EXPECT_FALSE(e->IsDestructible());

	w.Frame();
	// The link between body and collider is checked only after a frame has run.
	EXPECT_EQ(pBody->m_pCollider, pCollider);
	EXPECT_EQ(w.m_pPhysics->m_Bodies.size(), 1u);
	EXPECT_EQ(w.m_pPhysics->m_Colliders.size(), 1u);
	// Initialize found the entity in the cell column x = 0: outside.
	Entity* pEdge = w.AddBox("edge", glm::vec3(0.5f, 4, 4), glm::vec3(1), false);
	// PreTick alone starts the entity without a physics step, so the position from start-up can be
	// seen before the step replaces it.
	w.m_pWorld->PreTick();
	EXPECT_EQ(ColliderOf(pEdge)->m_vVoxelPosition, glm::vec3(-1));
	w.Frame();
	EXPECT_EQ(ColliderOf(pEdge)->m_vVoxelPosition, glm::vec3(1, 4, 4)) << "refreshed by the step as the rounded position";
}

TEST(ColliderTest, WorldBuildsItsPhysicsSystemAndForwardsExplosions)
{
	TestApplication app;
	World world(&app);
	world.Initialize();
	PhysicsSystem* pPhysics = world.GetSystem<PhysicsSystem>();
	ASSERT_NE(pPhysics, nullptr);
	EXPECT_EQ(pPhysics, world.m_pPhysicsSystem);
	EXPECT_EQ(pPhysics->m_VoxelGrid.m_Size, glm::uvec3(256, 128, 256));
	EXPECT_EQ(pPhysics->m_DebrisPool.GetCapacity(), 150000u);
	EXPECT_NE(pPhysics->GetIntegrityJob(), nullptr);
	world.CreateExplosion(glm::vec3(10), 3, 1, 2); // no chunk loaded: nothing to break, no crash
	world.Unload();
	// Unload also clears the world's pointer, so nothing can reach the removed system through it.
	EXPECT_EQ(world.m_pPhysicsSystem, nullptr);
}
