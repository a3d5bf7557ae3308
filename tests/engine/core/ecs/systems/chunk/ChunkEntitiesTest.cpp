#include "ecs/EcsTestSupport.h"
#include "reflection/EntityDoubles.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/Chunk.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/serialization/JsonSerializer.h"
#include "core/threading/JobManager.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace tes::test;

namespace
{
// The 4 x 2 world of 16-cell chunks: every chunk (x, z) holds a crate with ID 100 + 2x + z; the camera chunk
// (2, 1) also holds a lamp (ID 200) with two levels of children (201, then 500). Entities are told apart by ID:
// the test registration of Entity has no other property.
uint64_t CrateId(int x, int z) { return uint64_t(100 + 2 * x + z); }

class ChunkEntities : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::ifstream file(std::string(TES_TEST_DATA_DIR) + "/worlds/chunked-4x2.wld");
		std::stringstream text;
		text << file.rdbuf();
		m_Document.Parse(text.str().c_str());
		ASSERT_FALSE(m_Document.HasParseError());
		ForceEntityDoubles();
		m_App.GetJobManager().Start();
		m_pWorld = std::make_unique<World>(&m_App);
	}
	void TearDown() override
	{
		if (m_pWorld->m_bSystemsCreated)
			m_pWorld->Unload();
		m_pWorld.reset();
		m_App.GetJobManager().Stop();
	}

	bool Load()
	{
		if (!m_App.GetJsonSerializer().ParseWorld(m_pWorld.get(), m_Document))
			return false;
		m_pWorld->PreLoad();
		m_pWorld->m_pChunkSystem->m_vCameraOffset = InChunk(2, 1);
		m_pWorld->Initialize();
		return true;
	}
	static glm::vec3 InChunk(int x, int z) { return glm::vec3(float(x) * 16.0f + 8.0f, 0.0f, float(z) * 16.0f + 8.0f); }

	void Frame()
	{
		RunWorldFrame(*m_pWorld, 1.0f / 60.0f, m_Timer);
		m_App.GetJobManager().ProcessFinishedJobs();
	}
	bool MoveAndSettle(glm::vec3 position)
	{
		m_pWorld->m_pChunkSystem->m_vCameraOffset = position;
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		do
		{
			Frame();
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		} while (!m_pWorld->m_pChunkSystem->m_UpdateGroups.empty() && std::chrono::steady_clock::now() < deadline);
		Frame(); // the removed and restored entities settle in the lists
		return m_pWorld->m_pChunkSystem->m_UpdateGroups.empty();
	}
	size_t Count(uint64_t uiId) const
	{
		return size_t(std::count_if(m_pWorld->m_Entities.begin(), m_pWorld->m_Entities.end(),
		                            [uiId](Entity* pEntity) { return pEntity->GetID() == uiId; }));
	}

	TestApplication m_App;
	rapidjson::Document m_Document;
	std::unique_ptr<World> m_pWorld;
	FakeGameTimer m_Timer;
};
}

TEST_F(ChunkEntities, OnlyTheCameraChunksEntitiesEnterTheWorldAtLoad)
{
	ASSERT_TRUE(m_App.GetJsonSerializer().ParseWorld(m_pWorld.get(), m_Document));
	std::vector<uint64_t> ids;
	for (Entity* pEntity : m_pWorld->m_EntitiesToAdd)
		ids.push_back(pEntity->GetID());
	auto has = [&ids](uint64_t uiId) { return std::find(ids.begin(), ids.end(), uiId) != ids.end(); };
	EXPECT_TRUE(has(CrateId(2, 1)));
	EXPECT_TRUE(has(200));
	EXPECT_FALSE(has(CrateId(1, 1)));
	EXPECT_FALSE(has(CrateId(3, 0)));
	// The largest ID of the file sits three levels deep in another chunk's neighbour: new IDs stay clear of it.
	EXPECT_GE(Entity::s_uiNextID.load(), 501u);
	m_pWorld->PreLoad();
}

TEST_F(ChunkEntities, EntitiesLeaveWithTheirChunkAndComeBackOnce)
{
	ASSERT_TRUE(Load());
	Frame();
	// The window around chunk (2, 1) holds columns 1 to 3.
	EXPECT_EQ(Count(CrateId(3, 0)), 1u);
	EXPECT_EQ(Count(CrateId(1, 1)), 1u);
	EXPECT_EQ(Count(CrateId(0, 0)), 0u);
	EXPECT_EQ(Count(500), 1u);

	// Over to column 0: column 3 is saved and leaves the world, column 0 comes in.
	ASSERT_TRUE(MoveAndSettle(InChunk(0, 0)));
	EXPECT_EQ(Count(CrateId(3, 0)), 0u);
	EXPECT_EQ(Count(CrateId(0, 1)), 1u);
	Chunk* pColumn3 = m_pWorld->m_pChunkSystem->GetChunk(3, 0);
	ASSERT_EQ(pColumn3->m_RootEntities.Size(), 1u);
	EXPECT_EQ(pColumn3->m_RootEntities[0]["ID"].GetUint64(), CrateId(3, 0));

	// And back: the crate returns once, as itself, where it was.
	ASSERT_TRUE(MoveAndSettle(InChunk(3, 0)));
	ASSERT_EQ(Count(CrateId(3, 0)), 1u);
	Entity* pCrate = m_pWorld->FindEntity(CrateId(3, 0));
	EXPECT_EQ(pCrate->GetTransform()->GetPosition(), glm::vec3(52.0f, 1.0f, 4.0f));
	EXPECT_EQ(Count(CrateId(0, 1)), 0u);
	EXPECT_EQ(Count(200), 1u);
	EXPECT_EQ(Count(500), 1u);

	// Round and round: still exactly one of each.
	ASSERT_TRUE(MoveAndSettle(InChunk(0, 1)));
	EXPECT_EQ(Count(CrateId(3, 1)), 0u);
	ASSERT_TRUE(MoveAndSettle(InChunk(3, 1)));
	for (int x = 1; x < 4; ++x)
		for (int z = 0; z < 2; ++z)
			EXPECT_EQ(Count(CrateId(x, z)), 1u) << x << " " << z;
	EXPECT_EQ(Count(200), 1u);
	EXPECT_EQ(Count(201), 1u);
	EXPECT_EQ(Count(500), 1u);
}

TEST_F(ChunkEntities, PersistentEntitiesAreSavedButNeverRemoved)
{
	ASSERT_TRUE(Load());
	Frame();
	Entity* pKeeper = m_pWorld->FindEntity(CrateId(3, 1));
	ASSERT_NE(pKeeper, nullptr);
	pKeeper->m_bPersistent = true;

	ASSERT_TRUE(MoveAndSettle(InChunk(0, 0)));
	EXPECT_EQ(m_pWorld->FindEntity(CrateId(3, 1)), pKeeper);
	EXPECT_FALSE(pKeeper->IsDestroyed());
	const Chunk* pChunk = m_pWorld->m_pChunkSystem->GetChunk(3, 1);
	ASSERT_EQ(pChunk->m_RootEntities.Size(), 1u);
	EXPECT_EQ(pChunk->m_RootEntities[0]["ID"].GetUint64(), CrateId(3, 1));
	EXPECT_EQ(Count(CrateId(3, 0)), 0u);
}
