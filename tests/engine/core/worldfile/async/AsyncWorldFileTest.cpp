#include "core/FileSystem.h"
#include "core/WINFileSystem.h"
#include "core/ecs/WorldManager.h"
#include "core/serialization/JsonSerializer.h"
#include "ecs/EcsTestSupport.h"
#include "reflection/EntityDoubles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace tes::test;

namespace
{
const std::string s_sFlatWorld = std::string(TES_TEST_DATA_DIR) + "/worlds/Flat.wld";

// Opens a world through the real loader on a worker while the main thread keeps doing what frames do:
// making entities (the ID counter), logging, opening files (the file-system table) and running completions.
TEST(AsyncWorldFile, OpenWorldAsyncLoadsTheFileOnAWorkerAlongsideMainThreadWork)
{
	ForceEntityDoubles();
	tes::test::TestApplication app;
	app.GetJobManager().Start();
	WINFileSystem fileSystem(&app.GetJobManager());
	fileSystem.Initialize();
	app.GetJsonSerializer().m_pFileSystem = &fileSystem;

	auto* pCurrent = new World(&app);
	app.GetWorldManager().PushWorld(pCurrent);
	app.GetWorldManager().SwapWorlds();

	pCurrent->OpenWorldAsync(s_sFlatWorld);
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	int iFrames = 0;
	while (!app.GetWorldManager().HasPendingOperations() && std::chrono::steady_clock::now() < deadline)
	{
		pCurrent->AddEntity(new Entity(pCurrent));
		app.GetLogger().Log(LL_INFO, "Test", "frame");
		const int iHandle = fileSystem.Open(s_sFlatWorld.c_str(), FSO_READ);
		EXPECT_NE(iHandle, 0);
		fileSystem.Close(iHandle);
		pCurrent->PreTick();
		app.GetJobManager().ProcessFinishedJobs();
		++iFrames;
	}
	ASSERT_TRUE(app.GetWorldManager().HasPendingOperations()) << "the load did not finish";

	app.GetWorldManager().SwapWorlds();
	World* pLoaded = app.GetWorldManager().GetTopWorld();
	ASSERT_NE(pLoaded, pCurrent);
	EXPECT_EQ(pLoaded->m_sPath, s_sFlatWorld);
	pLoaded->PreTick();
	auto* pA = dynamic_cast<RefTest*>(pLoaded->FindEntity(uint64_t(20)));
	ASSERT_NE(pA, nullptr);
	EXPECT_EQ(pA->m_pOther, pLoaded->FindEntity(uint64_t(21)));
	EXPECT_GT(iFrames, 0);

	// Entities made on either thread never share an ID with the file's.
	Entity fresh(pLoaded);
	EXPECT_GE(fresh.GetID(), 501u);

	app.GetWorldManager().Clear();
	app.GetJobManager().Stop();
	fileSystem.Deinitialize();
}
} // namespace
