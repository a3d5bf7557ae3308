/*
 * Loads world files through JsonSerializer and World, then checks either the finished entity graph
 * or that a refused file left no trace. Tests take the shared flat world or write a small document
 * to the scratch folder, load it, and inspect the world's own fields. A load only queues its
 * entities, so a test must run PreTick, or swap the world in and run frames, before it looks
 * entities up. The entity ID counter is shared by all worlds, so its value is captured before a
 * load and compared afterwards.
 */
#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/ecs/WorldManager.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/ScriptSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/serialization/JsonSerializer.h"
#include "ecs/EcsTestSupport.h"
#include "reflection/EntityDoubles.h"
#include "serialization/SerializationHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace tes::test;

namespace
{
const std::string s_sFlatWorld = std::string(TES_TEST_DATA_DIR) + "/worlds/Flat.wld";

// A flat world with one root entity; the version and the "World" members are filled in.
std::string FlatWorld(const std::string& sVersion, const std::string& sRoots = "[]")
{
	// Both arguments are pasted in as raw JSON: "1.02" becomes a number, not a string, and sRoots
	// can be something other than an array, such as "{}", to provoke a refusal.
	return R"({"Version": )" + sVersion + R"(, "World": {"GroundTexture": "g.png",
		"Physics": {"MaxParticles": 10, "VoxelSize": 1, "GridSize": [64, 32, 64]}, "RootEntities": )" +
		sRoots + "}}";
}

class WorldFile : public testing::Test
{
protected:
	void SetUp() override
	{
		ForceEntityDoubles();
		// m_World and the other members are built before SetUp runs, so any IDs taken while
		// constructing them are already counted here.
		m_uiNextIdBefore = Entity::s_uiNextID.load();
	}
	void TearDown() override
	{
		m_World.Unload();
		// Tests that push worlds made with new do not delete them; they rely on this call instead.
		m_App.GetWorldManager().Clear();
	}

	JsonSerializer& Serializer() { return m_App.GetJsonSerializer(); }

	std::string Write(const std::string& sName, const std::string& sText)
	{
		const std::filesystem::path path = m_Dir / sName;
		WriteText(path, sText);
		return path.string();
	}

	// Nothing of a rejected file may stay in the world.
	void ExpectUntouched(const std::string& sWhat)
	{
		EXPECT_EQ(m_World.m_pPhysicsSystem, nullptr) << sWhat;
		EXPECT_EQ(m_World.m_pAudioSystem, nullptr) << sWhat;
		EXPECT_TRUE(m_World.m_EntitiesToAdd.empty()) << sWhat;
		EXPECT_TRUE(m_World.m_PendingReferences.empty()) << sWhat;
		EXPECT_TRUE(m_World.m_sGroundTexture.empty()) << sWhat;
		EXPECT_EQ(m_World.m_pMainCamera, nullptr) << sWhat;
		// IDs read from a rejected file must not move the counter either. A test that loads
		// something successfully first has to refresh m_uiNextIdBefore, or this compares against a
		// stale value.
		EXPECT_EQ(Entity::s_uiNextID.load(), m_uiNextIdBefore) << sWhat;
	}

	// The order of these members matters: the recorder takes the application's logger and the
	// world takes its address, so the application must be built first and destroyed last.
	tes::test::TestApplication m_App;
	LogRecorder m_Log{m_App.GetLogger()};
	World m_World{&m_App};
	std::filesystem::path m_Dir = ScratchDir();
	uint64_t m_uiNextIdBefore = 0;
};

// Tools, benchmarks and fuzz targets load worlds with no application and never start them.
TEST_F(WorldFile, AWorldLoadedWithoutAnApplicationUnloadsWhatItsLoaderMade)
{
	World world(nullptr);
	ASSERT_TRUE(Serializer().LoadWorld(&world, s_sFlatWorld));
	// This world is never swapped in or run in a frame loop, so the test performs these two steps
	// by hand: queued entities join the world, then references are settled.
	world.PreTick();
	Serializer().ResolveReferences(&world);
	ASSERT_FALSE(world.m_Entities.empty());
	ASSERT_NE(world.m_pPhysicsSystem, nullptr);
	// The pointer checks below matter as much as the empty lists: the systems and the main camera
	// came from the loader, and no stale pointer to them may remain after unloading.
	world.Unload();
	EXPECT_TRUE(world.m_Entities.empty());
	EXPECT_TRUE(world.m_EntitiesToAdd.empty());
	EXPECT_TRUE(world.m_EntitiesToDelete.empty());
	EXPECT_EQ(world.m_pPhysicsSystem, nullptr);
	EXPECT_EQ(world.m_pAudioSystem, nullptr);
	EXPECT_EQ(world.m_pMainCamera, nullptr);
}

TEST_F(WorldFile, AFlatWorldOpensAndItsEntitiesTick)
{
	auto* pWorld = new World(&m_App);
	ASSERT_TRUE(pWorld->PreLoad(s_sFlatWorld));
	EXPECT_EQ(pWorld->m_sPath, s_sFlatWorld);
	EXPECT_EQ(pWorld->m_sGroundTexture, "Content/Textures/Ground.png");
	ASSERT_NE(pWorld->m_pPhysicsSystem, nullptr);
	EXPECT_EQ(pWorld->m_pPhysicsSystem->m_VoxelGrid.m_Size, glm::uvec3(512, 128, 256));
	EXPECT_EQ(pWorld->m_pPhysicsSystem->m_VoxelGrid.m_ChunkSize, glm::uvec3(256, 128, 256));
	EXPECT_EQ(pWorld->m_pPhysicsSystem->m_uiMaxParticles, 1000u);
	ASSERT_NE(pWorld->m_pAudioSystem, nullptr);
	EXPECT_NE(pWorld->GetSystem<ScriptSystem>(), nullptr);
	EXPECT_NE(pWorld->GetSystem<PhysicsSystem>(), nullptr);
	ASSERT_NE(pWorld->m_pMainCamera, nullptr);
	EXPECT_EQ(pWorld->m_pMainCamera->GetID(), 7u);

	// The largest ID of the file is 500, three levels down: new IDs start above it.
	EXPECT_GE(Entity::s_uiNextID.load(), 501u);
	Entity fresh(pWorld);
	EXPECT_GE(fresh.GetID(), 501u);

	m_App.GetWorldManager().PushWorld(pWorld);
	m_App.GetWorldManager().SwapWorlds(); // initializes it
	EXPECT_EQ(pWorld->m_pMainCamera->GetID(), 7u);
	tes::test::FakeGameTimer timer;
	// Three frames are run so that the tick counts below must be exactly 3, both for a shallow
	// entity and for the one nested three levels down.
	for (int i = 0; i < 3; ++i)
		tes::test::RunWorldFrame(*pWorld, 1.0f / 60.0f, timer);

	auto* pA = dynamic_cast<RefTest*>(pWorld->FindEntity(uint64_t(20)));
	auto* pB = dynamic_cast<RefTest*>(pWorld->FindEntity(uint64_t(21)));
	auto* pDeep = dynamic_cast<RefTest*>(pWorld->FindEntity(uint64_t(500)));
	ASSERT_TRUE(pA && pB && pDeep);
	EXPECT_EQ(pA->m_iTicks, 3);
	EXPECT_EQ(pDeep->m_iTicks, 3);
	// Entities 20 and 21 point at each other, so whichever is read first names one that does not
	// exist yet. Both pointers being set shows that references are resolved after the entities are
	// made, not while reading.
	EXPECT_EQ(pA->m_pOther, pB);
	EXPECT_EQ(pB->m_pOther, pA);
	EXPECT_EQ(pDeep->m_pOther, pA);
	EXPECT_EQ(pA->m_Friends, (std::vector<Entity*>{pDeep, pWorld->m_pMainCamera}));
	// References can also lead to a component of another entity, or from a component back to an
	// entity, as the next two checks show.
	EXPECT_EQ(pB->m_pMover, pA->GetComponent<MoverComponent>());
	EXPECT_EQ(pA->GetComponent<MoverComponent>()->m_pGoal, pWorld->m_pMainCamera);
	EXPECT_EQ(pA->GetComponent<ArmorComponent>()->m_iArmor, 3);
	EXPECT_EQ(pWorld->m_pMainCamera->m_pTransform->GetPosition(), glm::vec3(128.0f, 40.0f, 64.0f));
	EXPECT_FLOAT_EQ(pWorld->m_pMainCamera->m_fFieldOfView, 70.0f);
	EXPECT_EQ(pWorld->FindEntity(uint64_t(40)), nullptr); // its class is not registered
	EXPECT_EQ(pWorld->FindEntitiesOfType<Camera>().size(), 1u);
	// Skipping the entity whose class is not registered is not an error: it leaves no log line,
	// unlike an entity with no "EntityType", which fails the whole file.
	EXPECT_TRUE(m_Log.m_Messages.empty());
}

TEST_F(WorldFile, OpenWorldQueuesTheLoadedWorldOrLogsThePath)
{
	auto* pCurrent = new World(&m_App);
	m_App.GetWorldManager().PushWorld(pCurrent);
	m_App.GetWorldManager().SwapWorlds();

	// Version 1.02 is accepted for the flat layout, so this file fails for its missing "World"
	// member. A failed load must queue nothing, leaving the current world in place.
	pCurrent->OpenWorld(Write("Broken.wld", "{\"Version\": 1.02}"), true);
	EXPECT_FALSE(m_App.GetWorldManager().HasPendingOperations());
	EXPECT_TRUE(m_Log.HasPrefix("Couldn't open world with path: "));

	pCurrent->OpenWorld(s_sFlatWorld, true);
	ASSERT_TRUE(m_App.GetWorldManager().HasPendingOperations());
	m_App.GetWorldManager().SwapWorlds();
	World* pTop = m_App.GetWorldManager().GetTopWorld();
	ASSERT_NE(pTop, pCurrent);
	EXPECT_EQ(pTop->m_sPath, s_sFlatWorld);
	EXPECT_EQ(pTop->m_pMainCamera->GetID(), 7u);
}

TEST_F(WorldFile, OnlyTheSettingsExtensionIsAccepted)
{
	const std::string sText = FlatWorld("1");
	// The comparison is exact and case-sensitive, looks only at the end of the name, and follows
	// the setting: "Level.wld" is refused once the extension is "lvl".
	const struct
	{
		const char* szExtension;
		const char* szName;
		bool bAccepted;
	} cases[] = {
		{"wld", "Level.wld", true},
		{"wld", "Level.json", false},
		{"wld", "Level.WLD", false},
		{"wld", "Level.wld.bak", false},
		{"lvl", "Level.lvl", true},
		{"lvl", "Level.wld", false},
	};
	for (const auto& entry : cases)
	{
		m_App.GetSettings().m_sWorldFileExtension = entry.szExtension;
		World world(&m_App);
		EXPECT_EQ(Serializer().LoadWorld(&world, Write(entry.szName, sText)), entry.bAccepted) << entry.szName;
		world.Unload();
	}
	// A wrong extension is refused without a log line, whereas malformed contents log exactly one
	// error.
	EXPECT_TRUE(m_Log.m_Messages.empty());
}

TEST_F(WorldFile, VersionsChooseTheLayout)
{
	// The flat layout takes 1.02 but not 1.05, so its upper bound lies between them. The 0.5 case
	// shows that 1 is not a lower bound.
	const struct
	{
		const char* szVersion;
		bool bFlatLoads;
	} cases[] = {
		{"1", true}, {"1.0", true}, {"1.02", true}, {"0.5", true},
		{"1.05", false}, {"1.0999", false},
		// The chunked layout reads "ChunkData", which a flat document does not have.
		{"1.1", false}, {"2", false},
	};
	for (const auto& entry : cases)
	{
		World world(&m_App);
		EXPECT_EQ(Serializer().LoadWorld(&world, Write("Level.wld", FlatWorld(entry.szVersion))), entry.bFlatLoads)
			<< entry.szVersion;
		// The physics system serves as a second witness: it must exist exactly when the load
		// succeeded.
		EXPECT_EQ(world.m_pPhysicsSystem != nullptr, entry.bFlatLoads) << entry.szVersion;
		world.Unload();
	}
	// The loop above loaded several worlds, which may have moved the counter, so the baseline is
	// taken again before ExpectUntouched uses it.
	m_uiNextIdBefore = Entity::s_uiNextID.load();
	EXPECT_FALSE(Serializer().LoadWorld(&m_World, Write("NoVersion.wld", R"({"World": {}})")));
	ExpectUntouched("no version");
}

TEST_F(WorldFile, MissingFilesAreRefusedQuietly)
{
	EXPECT_FALSE(Serializer().LoadWorld(&m_World, (m_Dir / "Missing.wld").string()));
	// The name here is nothing but the extension. std::filesystem treats such a leading dot as
	// part of the stem, so it reports no extension for it.
	EXPECT_FALSE(Serializer().LoadWorld(&m_World, m_Dir.string() + "/.wld"));
	ExpectUntouched("missing");
}

// Builds a single chain from the inside out, wrapping the innermost entity iDepth times. The chain
// therefore holds iDepth + 1 entities: Nested(2) gives a root, its child and a grandchild.
std::string Nested(int iDepth)
{
	std::string sTree = R"({"EntityType": "Entity", "Components": [], "Children": []})";
	for (int i = 0; i < iDepth; ++i)
		sTree = R"({"EntityType": "Entity", "Components": [], "Children": [)" + sTree + "]}";
	return "[" + sTree + "]";
}

TEST_F(WorldFile, MalformedFilesFailWithALogLineAndLeaveTheWorldAlone)
{
	const std::string sGood = ReadText(s_sFlatWorld);
	// A valid entity that refers to itself. Placed before a broken sibling, it gives the loader an
	// entity, an ID and a reference that must all be gone once the sibling is rejected.
	const std::string sEntity = R"({"EntityType": "RefTest", "ID": 3, "Other": 3, "Components": [], "Children": []})";
	// The cases go from broken syntax through version, world members and physics values to
	// entities. The 100,000 open brackets must end in an error instead of exhausting the stack,
	// and 4294967295 is refused as a particle count although it fits in 32 unsigned bits. The last
	// case is one entity deeper than the limit.
	const std::string cases[] = {
		"",
		"not json",
		sGood.substr(0, sGood.size() / 2),
		"[]",
		std::string(100000, '['),
		R"({"Version": "1"})",
		R"({"Version": 1})",
		R"({"Version": 1, "World": []})",
		R"({"Version": 1, "World": {"Physics": {}, "RootEntities": []}})",
		R"({"Version": 1, "World": {"GroundTexture": 5, "Physics": {}, "RootEntities": []}})",
		R"({"Version": 1, "World": {"GroundTexture": "", "RootEntities": []}})",
		R"({"Version": 1, "World": {"GroundTexture": "", "Physics": {"MaxParticles": -1, "VoxelSize": 1,
			"GridSize": [1, 1, 1]}, "RootEntities": []}})",
		R"({"Version": 1, "World": {"GroundTexture": "", "Physics": {"MaxParticles": 1.5, "VoxelSize": 1,
			"GridSize": [1, 1, 1]}, "RootEntities": []}})",
		R"({"Version": 1, "World": {"GroundTexture": "", "Physics": {"MaxParticles": 4294967295, "VoxelSize": 1,
			"GridSize": [1, 1, 1]}, "RootEntities": []}})",
		R"({"Version": 1, "World": {"GroundTexture": "", "Physics": {"MaxParticles": 1, "GridSize": [1, 1, 1]},
			"RootEntities": []}})",
		R"({"Version": 1, "World": {"GroundTexture": "", "Physics": {"MaxParticles": 1, "VoxelSize": 1,
			"GridSize": [1, 1]}, "RootEntities": []}})",
		R"({"Version": 1, "World": {"GroundTexture": "", "Physics": {"MaxParticles": 1, "VoxelSize": 1,
			"GridSize": [1, "1", 1]}, "RootEntities": []}})",
		R"({"Version": 1, "World": {"GroundTexture": "", "Physics": {"MaxParticles": 1, "VoxelSize": 1,
			"GridSize": [-256, 1, 1]}, "RootEntities": []}})",
		R"({"Version": 1, "World": {"GroundTexture": "", "Physics": {"MaxParticles": 1, "VoxelSize": 1,
			"GridSize": [1e12, 1, 1]}, "RootEntities": []}})",
		FlatWorld("1", "{}"),
		FlatWorld("1", "[" + sEntity + ", 7]"),
		FlatWorld("1", "[" + sEntity + R"(, {"ID": 4, "Components": [], "Children": []}])"),
		FlatWorld("1", R"([{"EntityType": 5, "Components": [], "Children": []}])"),
		FlatWorld("1", R"([{"EntityType": "Entity", "Children": []}])"),
		FlatWorld("1", R"([{"EntityType": "Entity", "Components": []}])"),
		FlatWorld("1", R"([{"EntityType": "Entity", "Components": {}, "Children": []}])"),
		FlatWorld("1", R"([{"EntityType": "Entity", "Components": [5], "Children": []}])"),
		FlatWorld("1", R"([{"EntityType": "Entity", "Components": [{"Speed": 1.0}], "Children": []}])"),
		FlatWorld("1", R"([{"EntityType": "Entity", "Components": [], "Children": [{"EntityType": "Entity"}]}])"),
		FlatWorld("1", R"([{"EntityType": "Entity", "ID": -1, "Components": [], "Children": []}])"),
		FlatWorld("1", R"([{"EntityType": "Entity", "ID": "9", "Components": [], "Children": []}])"),
		FlatWorld("1", Nested(int(JsonSerializer::s_uiMaxEntityDepth))),
	};
	for (const std::string& sText : cases)
	{
		// Cut short so that a failure on the 100,000-character case stays readable.
		const std::string sWhat = sText.substr(0, 120);
		// Cleared for each case so that the count of one below belongs to this file alone. The
		// world is not replaced between cases, so anything a case left behind would show up.
		m_Log.m_Messages.clear();
		EXPECT_FALSE(Serializer().LoadWorld(&m_World, Write("Bad.wld", sText))) << sWhat;
		// This has to be an ASSERT, because the next lines read element 0.
		ASSERT_EQ(m_Log.m_Messages.size(), 1u) << sWhat;
		EXPECT_EQ(m_Log.m_Messages[0].m_iLevel, int32_t(LL_ERROR)) << sWhat;
		EXPECT_EQ(m_Log.m_Messages[0].m_sCategory, "JsonSerializer") << sWhat;
		ExpectUntouched(sWhat);
	}

	// One level less than the limit still loads.
	EXPECT_TRUE(Serializer().LoadWorld(&m_World,
		Write("Deep.wld", FlatWorld("1", Nested(int(JsonSerializer::s_uiMaxEntityDepth) - 1)))));
	// Nested(limit - 1) holds exactly as many entities as the limit, and children are queued in
	// the same list as roots. With a limit of 4, for example, Nested(3) would queue 4 entities,
	// while Nested(4) would be refused.
	EXPECT_EQ(m_World.m_EntitiesToAdd.size(), size_t(JsonSerializer::s_uiMaxEntityDepth));
}
} // namespace
