#include "PhysicsTestWorld.h"

#include "core/ecs/systems/physics/DebrisParticle.h"
#include "core/ecs/systems/physics/IntegrityJob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace tes::test;

namespace
{
int Live(PhysicsTestWorld& w) { return static_cast<int>(w.m_pPhysics->m_DebrisPool.GetLiveCount()); }

// Runs the integrity job on the calling thread until it has nothing left to do (no worker runs it here).
void DrainJob(PhysicsTestWorld& w)
{
	IntegrityJob* pJob = w.m_pPhysics->GetIntegrityJob();
	ASSERT_NE(pJob, nullptr);
	while (pJob->RunOnce())
	{
	}
}

// Steps physics until no debris is live (or the limit is hit).
void SettleDebris(PhysicsTestWorld& w, int iMaxSteps = 600)
{
	for (int i = 0; i < iMaxSteps && Live(w) > 0; ++i)
		w.m_pPhysics->FixedTick(w.m_Timer);
}
}

TEST(ExplosionTest, RemovesTheCellsInItsRadiusAndThrowsOneDebrisPerFour)
{
	PhysicsTestWorld w(glm::uvec3(16));
	w.Fill(glm::uvec3(0), glm::uvec3(16));
	std::srand(7);
	w.m_pPhysics->CreateExplosion(glm::vec3(8.2f, 8.7f, 8.4f), 3.0f, 10.0f, 20.0f);
	int iRemoved = 0;
	for (int z = 0; z < 16; ++z)
		for (int y = 0; y < 16; ++y)
			for (int x = 0; x < 16; ++x)
			{
				const glm::vec3 q(x, y, z);
				const glm::vec3 c(8, 8, 8);
				const bool bInBox = glm::all(glm::greaterThanEqual(q, c - 3.0f)) && glm::all(glm::lessThan(q, c + 3.0f));
				const bool bExpected = bInBox && glm::dot(q - c, q - c) <= 9.0f;
				EXPECT_EQ(w.Cell(x, y, z).m_bActive == 0, bExpected) << x << "," << y << "," << z;
				iRemoved += bExpected;
			}
	EXPECT_EQ(Live(w), (iRemoved + 3) / 4);
	const DebrisParticle* pFirst = w.m_pPhysics->m_DebrisPool.m_pLiveHead;
	ASSERT_NE(pFirst, nullptr);
	const float fSpeed = glm::length(pFirst->m_vVelocity);
	EXPECT_GE(fSpeed, 10.0f - 1e-3f);
	EXPECT_LE(fSpeed, 20.0f + 1e-3f);
	EXPECT_EQ(pFirst->m_uiColor, 0xff00ff00u);
	const Voxel& linked = w.Cell(static_cast<uint32_t>(pFirst->m_vGridPosition.x), static_cast<uint32_t>(pFirst->m_vGridPosition.y),
	                             static_cast<uint32_t>(pFirst->m_vGridPosition.z));
	EXPECT_EQ(linked.m_pDebris, pFirst);
	EXPECT_EQ(linked.m_uiColor, 0u);
}

TEST(ExplosionTest, BordersRadiiAndOwnersBehave)
{
	struct Case
	{
		const char* szName;
		glm::vec3 position;
		float fRadius;
		size_t uiRemoved;
	};
	const Case cases[] = {
		{"radius 0", glm::vec3(8), 0.0f, 0},
		{"negative radius", glm::vec3(8), -4.0f, 0},
		{"NaN radius", glm::vec3(8), NAN, 0},
		{"far outside", glm::vec3(500, 8, 8), 3.0f, 0},
		{"huge radius: all but the ground layer", glm::vec3(8), 1e30f, 16 * 15 * 16},
		// Centred just past the x = 0 border: the 3 x 3 cells of column x = 0 within 2 of (-1, 4, 4).
		{"just past the border", glm::vec3(-0.5f, 4.5f, 4.5f), 2.0f, 9},
		// The box of radius 1 around a ground cell spans y = -1..0 only.
		{"at the ground layer", glm::vec3(8, 0.5f, 8), 1.0f, 0},
	};
	for (const Case& c : cases)
	{
		PhysicsTestWorld w(glm::uvec3(16));
		w.Fill(glm::uvec3(0), glm::uvec3(16));
		w.m_pPhysics->CreateExplosion(c.position, c.fRadius, 1.0f, 2.0f);
		EXPECT_EQ(16u * 16 * 16 - w.SolidCount(), c.uiRemoved) << c.szName;
		for (uint32_t z = 0; z < 16; ++z)
			for (uint32_t x = 0; x < 16; ++x)
				ASSERT_TRUE(w.Cell(x, 0, z).m_bActive) << c.szName << ": the ground layer never breaks";
	}

	// A cell of an entity that is not destructible survives; one of a destructible or unknown owner breaks.
	PhysicsTestWorld w(glm::uvec3(16));
	w.Fill(glm::uvec3(0), glm::uvec3(16));
	Entity* pSolid = w.AddBox("solid", glm::vec3(20), glm::vec3(1), false);
	Entity* pBreakable = w.AddBox("breakable", glm::vec3(20), glm::vec3(1), false);
	w.m_pWorld->PreTick();
	pBreakable->SetDestructible(true);
	w.Cell(8, 8, 8).m_uiOwnerID = pSolid->GetID();
	w.Cell(9, 8, 8).m_uiOwnerID = pBreakable->GetID();
	w.Cell(7, 8, 8).m_uiOwnerID = 999999;
	w.m_pPhysics->CreateExplosion(glm::vec3(8.5f), 2.0f, 1.0f, 2.0f);
	EXPECT_TRUE(w.Cell(8, 8, 8).m_bActive);
	EXPECT_FALSE(w.Cell(9, 8, 8).m_bActive);
	EXPECT_FALSE(w.Cell(7, 8, 8).m_bActive);
}

TEST(ExplosionTest, DebrisLandsAndSettlesBackIntoCells)
{
	PhysicsTestWorld w(glm::uvec3(16));
	w.Fill(glm::uvec3(0), glm::uvec3(16, 2, 16));
	DebrisParticle* p = w.m_pPhysics->m_DebrisPool.Allocate();
	p->m_vPosition = glm::vec3(5.5f, 9.5f, 5.5f);
	p->m_vGridPosition = glm::vec3(5, 9, 5);
	p->m_uiColor = 0xff0000ffu;
	SettleDebris(w);
	EXPECT_EQ(Live(w), 0);
	EXPECT_TRUE(w.Cell(5, 2, 5).m_bActive) << "on top of the floor cell it hit";
	EXPECT_EQ(w.Cell(5, 2, 5).m_uiColor, 0xff0000ffu);
	EXPECT_EQ(w.Cell(5, 2, 5).m_uiOwnerID, 0u);

	// Where the cell above is taken it fills a free neighbour of the two layers around it.
	w.Cell(5, 3, 5).m_bActive = 1;
	w.Cell(5, 4, 5).m_bActive = 1;
	p = w.m_pPhysics->m_DebrisPool.Allocate();
	p->m_vPosition = glm::vec3(5.5f, 5.2f, 5.5f);
	p->m_vGridPosition = glm::vec3(5, 5, 5);
	const size_t uiBefore = w.SolidCount();
	w.m_pPhysics->m_DebrisPool.m_pLiveHead->m_vVelocity = glm::vec3(0, -0.5f, 0);
	w.Cell(5, 5, 5).m_bActive = 0;
	w.m_pPhysics->SimulateParticles(0.05f);
	SettleDebris(w);
	EXPECT_EQ(w.SolidCount(), uiBefore + 1);

	// A particle leaving the grid is freed in that step.
	p = w.m_pPhysics->m_DebrisPool.Allocate();
	p->m_vPosition = glm::vec3(15.9f, 8.5f, 8.5f);
	p->m_vGridPosition = glm::vec3(15, 8, 8);
	p->m_vVelocity = glm::vec3(100, 0, 0);
	w.m_pPhysics->SimulateParticles(0.05f);
	EXPECT_EQ(Live(w), 0);
}

TEST(ExplosionTest, ABouncingParticleHalvesItsWallNormalSpeed)
{
	PhysicsTestWorld w(glm::uvec3(16));
	w.Fill(glm::uvec3(0), glm::uvec3(16, 1, 16));
	w.Fill(glm::uvec3(10, 1, 0), glm::uvec3(11, 16, 16));
	DebrisParticle* p = w.m_pPhysics->m_DebrisPool.Allocate();
	p->m_vPosition = glm::vec3(9.9f, 8.5f, 8.5f);
	p->m_vGridPosition = glm::vec3(9, 8, 8);
	p->m_vVelocity = glm::vec3(10, 0, 0);
	w.m_pPhysics->SimulateParticles(0.02f);
	EXPECT_NEAR(p->m_vVelocity.x, -5.0f, 1e-4f);
	EXPECT_EQ(p->m_vGridPosition, glm::vec3(9, 8, 8));
}

TEST(IntegrityTest, AnOverhangCutOffFromTheGroundFallsAsDebrisAndSettles)
{
	PhysicsTestWorld w(glm::uvec3(24), 5000);
	w.Fill(glm::uvec3(0), glm::uvec3(24, 1, 24));      // ground layer
	w.Fill(glm::uvec3(2, 1, 8), glm::uvec3(5, 12, 12)); // a pillar
	w.Fill(glm::uvec3(5, 9, 8), glm::uvec3(14, 12, 12)); // an arm off its top, 9 long
	const size_t uiSolidBefore = w.SolidCount();
	const size_t uiArm = 5 * 3 * 4; // the part beyond the blast (x = 9..13)

	// Blast through the arm's root: the outer part no longer reaches the ground.
	w.m_pPhysics->CreateExplosion(glm::vec3(6.5f, 10.5f, 10.5f), 3.0f, 0.0f, 0.0f);
	const size_t uiBlasted = uiSolidBefore - w.SolidCount();
	ASSERT_GT(uiBlasted, 0u);
	DrainJob(w);
	w.m_pPhysics->SyncIntegrityJob();
	size_t uiArmLeft = 0;
	for (uint32_t x = 9; x < 14; ++x)
		for (uint32_t y = 9; y < 12; ++y)
			for (uint32_t z = 8; z < 12; ++z)
				uiArmLeft += w.Cell(x, y, z).m_bActive;
	EXPECT_EQ(uiArmLeft, 0u) << "the cut-off arm became debris";
	EXPECT_TRUE(w.Cell(3, 5, 10).m_bActive) << "the pillar still stands";
	EXPECT_EQ(w.SolidCount(), uiSolidBefore - uiBlasted - 5 * 3 * 4) << "exactly the arm past the cut";

	// A second report of the same island converts nothing twice.
	const int iLive = Live(w);
	w.m_pPhysics->SyncIntegrityJob();
	EXPECT_EQ(Live(w), iLive);

	SettleDebris(w, 2000);
	EXPECT_EQ(Live(w), 0);
	size_t uiOnGround = 0;
	for (uint32_t x = 5; x < 16; ++x)
		for (uint32_t z = 6; z < 14; ++z)
			for (uint32_t y = 1; y < 6; ++y)
				uiOnGround += w.Cell(x, y, z).m_bActive;
	EXPECT_GT(uiOnGround, uiArm / 2) << "the fallen cells settled on the ground";
	(void)uiArm;
}

TEST(IntegrityTest, ARestingPillarIsNotReported)
{
	PhysicsTestWorld w(glm::uvec3(16));
	w.Fill(glm::uvec3(0), glm::uvec3(16, 1, 16));
	w.Fill(glm::uvec3(5, 1, 5), glm::uvec3(8, 12, 8));
	IntegrityJob job(&w.m_pPhysics->m_VoxelGrid);
	auto check = [&job](IntegrityPosition start) {
		job.m_InputQueue.enqueue(std::vector<IntegrityPosition>{start, start});
		while (job.RunOnce())
		{
		}
	};
	check(IntegrityPosition{6, 10, 6, 0});
	std::vector<IntegrityPosition> island;
	EXPECT_FALSE(job.m_OutputQueue.try_dequeue(island));
	// Cut the pillar at heights 4..5: the top part is an island of 3 x 6 x 3 cells.
	for (uint32_t x = 5; x < 8; ++x)
		for (uint32_t z = 5; z < 8; ++z)
			for (uint32_t y = 4; y < 6; ++y)
				w.Cell(x, y, z).m_bActive = 0;
	check(IntegrityPosition{6, 10, 6, 0});
	ASSERT_TRUE(job.m_OutputQueue.try_dequeue(island));
	EXPECT_EQ(island.size(), 3u * 6 * 3);
	EXPECT_FALSE(job.m_OutputQueue.try_dequeue(island)) << "a start listed twice is filled once";
	EXPECT_TRUE(std::is_sorted(island.begin(), island.end(),
	                           [](const IntegrityPosition& a, const IntegrityPosition& b) { return a.Packed() < b.Packed(); }));
}

TEST(IntegrityTest, TheJobRunsOnTheWorkerAndStopsWhenTheWorldPauses)
{
	PhysicsTestWorld w(glm::uvec3(24), 5000);
	w.Fill(glm::uvec3(0), glm::uvec3(24, 1, 24));
	w.Fill(glm::uvec3(2, 1, 8), glm::uvec3(5, 12, 12));
	w.Fill(glm::uvec3(5, 9, 8), glm::uvec3(14, 12, 12));
	JobManager& jobs = w.m_App.GetJobManager();
	jobs.Start();

	// Blasts and steps on the main thread while the job fills on the physics worker.
	w.m_pPhysics->CreateExplosion(glm::vec3(6.5f, 10.5f, 10.5f), 3.0f, 0.0f, 5.0f);
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	bool bConverted = false;
	while (!bConverted && std::chrono::steady_clock::now() < deadline)
	{
		w.m_pPhysics->FixedTick(w.m_Timer);
		bConverted = !w.Cell(12, 10, 10).m_bActive;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_TRUE(bConverted) << "the island came back from the worker";

	const auto before = std::chrono::steady_clock::now();
	w.m_pWorld->Pause();
	EXPECT_EQ(w.m_pPhysics->GetIntegrityJob(), nullptr) << "the stopped job finished and was forgotten";
	EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
	w.m_pWorld->Resume();
	EXPECT_NE(w.m_pPhysics->GetIntegrityJob(), nullptr);
	for (int i = 0; i < 20; ++i)
		w.m_pPhysics->FixedTick(w.m_Timer);
	jobs.Stop();
	EXPECT_EQ(w.m_pPhysics->GetIntegrityJob(), nullptr) << "the job system's stop ends the job";
}

TEST(IntegrityTest, AJobOfAPausedGroupDeletedUnrunIsForgotten)
{
	PhysicsTestWorld w(glm::uvec3(16));
	ASSERT_NE(w.m_pPhysics->GetIntegrityJob(), nullptr);
	// The job waits in the group's queue (no worker runs); removing the group deletes it unrun.
	w.m_App.GetJobManager().RemoveJobGroup(w.m_pWorld->m_iJobGroupId);
	EXPECT_EQ(w.m_pPhysics->GetIntegrityJob(), nullptr);
	w.m_pPhysics->CreateExplosion(glm::vec3(8), 2, 1, 2); // queues nothing, touches no freed job
}
