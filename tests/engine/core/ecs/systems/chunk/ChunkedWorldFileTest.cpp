/*
 * Turns world documents into systems through the JSON serializer and checks what hangs off the
 * World afterwards. A test starts from the parsed fixture, edits or replaces that document, calls
 * Parse, and then reads the physics grid, the chunk map or the logged errors. A rejected document
 * must leave the physics and chunk pointers null, since validation comes before construction. The
 * fixture's teardown unloads just the world held at the end, so a test that swaps in another world
 * after a successful parse has to dispose of the first one's systems itself.
 */
#include "ecs/EcsTestSupport.h"

#include "core/Logger.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/chunk/Chunk.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/serialization/JsonSerializer.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace tes::test;

namespace
{
// A file that cannot be opened yields an empty string, which rapidjson reports as a parse error,
// so the assertion in SetUp stops the test there.
std::string ReadFixture(const std::string& sName)
{
	std::ifstream file(std::string(TES_TEST_DATA_DIR) + "/worlds/" + sName);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

class ChunkedWorldFile : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_Document.Parse(ReadFixture("chunked-4x2.wld").c_str());
		ASSERT_FALSE(m_Document.HasParseError());
		m_pWorld = std::make_unique<World>(&m_App);
	}
	void TearDown() override
	{
		// Unload deletes what the loader made (systems and queued entities), once they are the world's.
		if (!m_pWorld->m_bSystemsCreated)
			m_pWorld->PreLoad();
		m_pWorld->Unload();
	}
	bool Parse() { return m_App.GetJsonSerializer().ParseWorld(m_pWorld.get(), m_Document); }
	// Matches the start of an error message: rfind with position 0 can succeed at the first
	// character alone, so the rest of the text, such as counts or limits, is free to vary.
	bool LoggedError(const std::string& sStart)
	{
		for (const LogMessage& message : m_App.GetLogger().TakeSnapshot().m_Messages)
			if (message.m_iLevel == LL_ERROR && message.m_sMessage.rfind(sStart, 0) == 0)
				return true;
		return false;
	}

	// Declared before the world, which keeps a pointer to it: members are destroyed in reverse
	// order, so the application outlives the world.
	TestApplication m_App;
	rapidjson::Document m_Document;
	std::unique_ptr<World> m_pWorld;
};
}

TEST_F(ChunkedWorldFile, BuildsTheSystemsFromTheChunkData)
{
	// An assertion rather than an expectation, because the next line dereferences the physics
	// system that a failed parse leaves null.
	ASSERT_TRUE(Parse());
	const VoxelGrid& grid = m_pWorld->m_pPhysicsSystem->m_VoxelGrid;
	// Four columns and two rows of 16 x 8 x 16 chunks: the grid holds three of them along x and both along z.
	EXPECT_EQ(grid.m_Size, glm::uvec3(48, 8, 32));
	EXPECT_EQ(grid.m_ChunkSize, glm::uvec3(16, 8, 16));
	EXPECT_EQ(grid.GetChunkSlotCount(), 6u);
	ChunkSystem* pChunks = m_pWorld->m_pChunkSystem;
	ASSERT_NE(pChunks, nullptr);
	ASSERT_NE(m_pWorld->m_pAudioSystem, nullptr);
	EXPECT_EQ(pChunks->m_WorldSize, glm::uvec2(64, 32));
	EXPECT_EQ(pChunks->m_uiChunkColumns, 4u);
	EXPECT_EQ(pChunks->m_uiChunkRows, 2u);
	ASSERT_EQ(pChunks->m_Chunks.size(), 8u);
	// Element 5 is the chunk at x = 2, z = 1, stored under key 6; it is the camera chunk, loaded at once.
	Chunk* pCamera = pChunks->m_Chunks.at(6);
	EXPECT_EQ(pCamera->m_vCoordinates, glm::ivec2(2, 1));
	EXPECT_EQ(pCamera->m_RootEntities.Size(), 2u);
	EXPECT_TRUE(pCamera->m_bLoaded);
	EXPECT_TRUE(pCamera->m_bInWindow);
	EXPECT_FALSE(pCamera->m_bFirstLoad);
	EXPECT_EQ(pCamera->m_Voxels.size(), size_t(16) * 8 * 16);
	// Cells are ordered x + 16 * (y + 8 * z), so index 3 is x = 3, y = 0, z = 0: a cell of the
	// bottom layer.
	EXPECT_EQ(pCamera->m_Voxels[3].m_uiColor, 0xff323232u);
	for (const auto& [iKey, pChunk] : pChunks->m_Chunks)
	{
		// Keys run row by row, x + columns * z, while the file lists chunks column by column. For
		// x = 2, z = 1 that gives key 2 + 4 * 1 = 6 but element 2 * 2 + 1 = 5.
		EXPECT_EQ(iKey, pChunk->m_vCoordinates.x + 4 * pChunk->m_vCoordinates.y);
		if (pChunk != pCamera)
		{
			EXPECT_FALSE(pChunk->m_bLoaded);
		}
	}
}

TEST_F(ChunkedWorldFile, OneChunkWorldHasAGridOfOneChunk)
{
	// Grid, camera index and chunk list have to shrink together: the camera chunk at (2, 1) would
	// lie outside a 1 x 1 grid, and the list length must equal columns times rows.
	rapidjson::Pointer("/World/ChunkData/ChunkGrid/0").Set(m_Document, 1);
	rapidjson::Pointer("/World/ChunkData/ChunkGrid/1").Set(m_Document, 1);
	rapidjson::Pointer("/World/ChunkData/CameraChunkIndex/0").Set(m_Document, 0);
	rapidjson::Pointer("/World/ChunkData/CameraChunkIndex/1").Set(m_Document, 0);
	rapidjson::Value& chunks = m_Document["World"]["ChunkData"]["Chunks"];
	while (chunks.Size() > 1)
		chunks.PopBack();
	ASSERT_TRUE(Parse());
	EXPECT_EQ(m_pWorld->m_pPhysicsSystem->m_VoxelGrid.m_Size, glm::uvec3(16, 8, 16));
	EXPECT_EQ(m_pWorld->m_pChunkSystem->m_Chunks.size(), 1u);
}

TEST_F(ChunkedWorldFile, MalformedFilesAreRejectedBeforeAnythingIsBuilt)
{
	using Edit = std::function<void(rapidjson::Document&)>;
	// The C++ type of the value decides the JSON type, which several cases rely on: 8.0 is stored
	// as a double and is refused as a height although it is a whole number.
	auto set = [](const char* szPath, auto value) {
		return Edit([szPath, value](rapidjson::Document& d) { rapidjson::Pointer(szPath).Set(d, value); });
	};
	auto erase = [](const char* szPath) { return Edit([szPath](rapidjson::Document& d) { rapidjson::Pointer(szPath).Erase(d); }); };
	struct Case
	{
		const char* szName;
		Edit edit;
	} cases[] = {
		{"no world", erase("/World")},
		{"ground not a string", set("/World/GroundTexture", 5)},
		{"no physics", erase("/World/Physics")},
		{"voxel size 0", set("/World/Physics/VoxelSize", 0)},
		{"float height", set("/World/Physics/GridSize/1", 8.0)},
		{"short grid size", Edit([](rapidjson::Document& d) { d["World"]["Physics"]["GridSize"].SetArray().PushBack(48, d.GetAllocator()); })},
		{"huge particle pool", set("/World/Physics/MaxParticles", 4000000000u)},
		{"zero columns", set("/World/ChunkData/ChunkGrid/0", 0)},
		{"negative chunk size", set("/World/ChunkData/ChunkSize/1", -16)},
		{"huge chunks", set("/World/ChunkData/ChunkSize/0", 60000)},
		{"one huge chunk", Edit([](rapidjson::Document& d) {
			 // One chunk of 2048 x 8 x 2048 cells: a small window, but too large a chunk.
			 rapidjson::Pointer("/World/ChunkData/ChunkSize/0").Set(d, 2048);
			 rapidjson::Pointer("/World/ChunkData/ChunkSize/1").Set(d, 2048);
			 rapidjson::Pointer("/World/ChunkData/ChunkGrid/0").Set(d, 1);
			 rapidjson::Pointer("/World/ChunkData/ChunkGrid/1").Set(d, 1);
			 // Trimmed to one entry to agree with the 1 x 1 grid, so the chunk count cannot be
			 // what causes the rejection.
			 rapidjson::Value& chunks = d["World"]["ChunkData"]["Chunks"];
			 while (chunks.Size() > 1)
				 chunks.PopBack();
		 })},
		{"huge world", set("/World/ChunkData/ChunkGrid/0", 1000000)},
		{"no camera chunk", erase("/World/ChunkData/CameraChunkIndex")},
		{"too few chunks", erase("/World/ChunkData/Chunks/7")},
		{"chunk not an object", set("/World/ChunkData/Chunks/3", 1)},
		{"entities not an array", set("/World/ChunkData/Chunks/2/RootEntities", "none")},
	};
	const std::string sText = ReadFixture("chunked-4x2.wld");
	for (const Case& c : cases)
	{
		// Parsed afresh for each case, since an edit changes the document in place and would
		// otherwise carry over into the next case.
		m_Document.Parse(sText.c_str());
		c.edit(m_Document);
		// A new world per case keeps the null checks below independent of the cases before it.
		m_pWorld = std::make_unique<World>(&m_App);
		EXPECT_FALSE(Parse()) << c.szName;
		EXPECT_EQ(m_pWorld->m_pPhysicsSystem, nullptr) << c.szName;
		EXPECT_EQ(m_pWorld->m_pChunkSystem, nullptr) << c.szName;
	}
	// The log is searched once after the loop, so it covers the messages of the whole table.
	// Erasing element 7 of the eight chunks is what leaves 7.
	EXPECT_TRUE(LoggedError("Chunked world rejected: \"Chunks\" holds 7 chunks"));
	EXPECT_TRUE(LoggedError("Chunked world rejected: a chunk holds more than"));
}

TEST_F(ChunkedWorldFile, DeeplyNestedEntitiesAreRefused)
{
	// Each pass wraps the previous value in one more array, giving 301 levels with the innermost
	// empty one. PushBack and assignment move rapidjson values, so nothing is copied and deep is
	// null between the two calls.
	rapidjson::Value deep(rapidjson::kArrayType);
	for (int i = 0; i < 300; ++i)
	{
		rapidjson::Value outer(rapidjson::kArrayType);
		outer.PushBack(deep, m_Document.GetAllocator());
		deep = outer;
	}
	m_Document["World"]["ChunkData"]["Chunks"][1]["RootEntities"].PushBack(deep, m_Document.GetAllocator());
	EXPECT_FALSE(Parse());
	EXPECT_EQ(m_pWorld->m_pPhysicsSystem, nullptr);
	EXPECT_TRUE(LoggedError("Chunked world rejected: a chunk's \"RootEntities\" nest deeper"));
}

namespace
{
// The grid size is pasted in as raw JSON text, so a caller can pass fractions. There is no
// "ChunkData" member, which makes the loader derive the chunks from the size.
std::string FlatWorld(const char* szGridSize)
{
	return std::string(R"({"Version": 1.02, "World": {"GroundTexture": "", "Physics": {"MaxParticles": 100, "VoxelSize": 1, "GridSize": )") +
	       szGridSize + R"(}, "RootEntities": []}})";
}
}

TEST_F(ChunkedWorldFile, FlatWorldGetsAWholeNumberOfChunks)
{
	// A flat "GridSize" of 1024 x 64 x 512: four columns and two rows of 256-cell chunks, of which the grid
	// holds the resident three by two.
	m_Document.Parse(FlatWorld("[1024, 64, 512]").c_str());
	ASSERT_TRUE(Parse());
	const VoxelGrid& grid = m_pWorld->m_pPhysicsSystem->m_VoxelGrid;
	// Along x min(4, 3) * 256 = 768, along z 2 * 256 = 512; the height is taken over unchanged.
	EXPECT_EQ(grid.m_Size, glm::uvec3(768, 64, 512));
	EXPECT_EQ(grid.GetChunkSlotCount(), 6u);
	ChunkSystem* pChunks = m_pWorld->m_pChunkSystem;
	ASSERT_NE(pChunks, nullptr);
	EXPECT_EQ(pChunks->m_uiChunkColumns, 4u);
	EXPECT_EQ(pChunks->m_uiChunkRows, 2u);
	EXPECT_EQ(pChunks->m_Chunks.size(), 8u);
	// This world is replaced before PreLoad has made the systems its own, and TearDown will see
	// just its successor, so they are deleted by hand.
	delete m_pWorld->m_pChunkSystem;
	delete m_pWorld->m_pAudioSystem;
	delete m_pWorld->m_pPhysicsSystem;

	// Smaller than one chunk: one chunk of the world's own size, and after initialising its only slot is filled.
	m_pWorld = std::make_unique<World>(&m_App);
	m_Document.Parse(FlatWorld("[100.5, 64, 100]").c_str());
	ASSERT_TRUE(Parse());
	// The fraction is dropped: 100.5 becomes 100 cells.
	EXPECT_EQ(m_pWorld->m_pPhysicsSystem->m_VoxelGrid.m_Size, glm::uvec3(100, 64, 100));
	m_pWorld->PreLoad();
	m_pWorld->Initialize();
	const VoxelGrid& small = m_pWorld->m_pPhysicsSystem->m_VoxelGrid;
	ASSERT_EQ(small.GetChunkSlotCount(), 1u);
	EXPECT_NE(small.m_ChunkSlots[0].load(), nullptr);
	// The last cell in each direction is reachable, and one step past the x edge gives null
	// instead of a neighbouring row's cell.
	EXPECT_NE(small.GetVoxel(99, 63, 99), nullptr);
	EXPECT_EQ(small.GetVoxel(100, 0, 0), nullptr);
}
