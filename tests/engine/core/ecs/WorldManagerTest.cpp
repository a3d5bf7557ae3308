/*
 * Drives a WorldManager through replace, push, pop and clear requests and judges the outcome from
 * one ordered string log. TracedWorld writes its own initialize, unload and destruction entries,
 * while the fixture subscribes to the manager's added and removed events and writes those into the
 * same vector, so the order between world and manager can be checked in a single comparison.
 * Requests only take effect inside SwapWorlds, which is why the tests queue first and swap before
 * they expect the stack to change.
 */
#include "ecs/EcsTestSupport.h"

#include "core/ecs/Camera.h"
#include "core/ecs/WorldManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tes::test;

namespace
{
// A world that reports its lifecycle into a shared log under its path.
class TracedWorld : public World
{
public:
	TracedWorld(Application* pApplication, std::string sPath, std::vector<std::string>* pLog)
		: World(pApplication), m_pLog(pLog)
	{
		// The path is a member of World, so it cannot go in this constructor's initializer list.
		m_sPath = std::move(sPath);
	}
	~TracedWorld() override { m_pLog->push_back(m_sPath + ".Deleted"); }
	void Initialize() override
	{
		World::Initialize();
		// Logged after the base call, so the entry means the world is fully initialized; the hook
		// comes last and may use the manager while the swap is still running.
		m_pLog->push_back(m_sPath + ".Initialize");
		if (m_OnInitialize)
			m_OnInitialize();
	}
	void Unload() override
	{
		// Logged before the base call, so the entry marks the start of unloading, not its end.
		m_pLog->push_back(m_sPath + ".Unload");
		World::Unload();
	}

	std::vector<std::string>* m_pLog;
	std::function<void()> m_OnInitialize;
};

class WorldManagerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_Manager.m_OnWorldAdded.Subscribe(this, [this](World* pWorld) { m_Log.push_back(pWorld->m_sPath + ".Added"); });
		m_Manager.m_OnWorldRemoved.Subscribe(this, [this](World* pWorld) { m_Log.push_back(pWorld->m_sPath + ".Removed"); });
	}
	TracedWorld* Make(const std::string& sPath) { return new TracedWorld(&m_App, sPath, &m_Log); }
	// Returns the paths from bottom to top; the last one is the top world.
	std::vector<std::string> Stack() const
	{
		std::vector<std::string> paths;
		for (World* pWorld : m_Manager.m_Worlds)
			paths.push_back(pWorld->m_sPath);
		return paths;
	}
	// Pausing and resuming are events of the single world, not of the manager, so a test must call
	// this for each world it wants to follow, before the swap that pauses it.
	void Track(World* pWorld)
	{
		pWorld->m_OnPaused.Subscribe(this, [this](World* p) { m_Log.push_back(p->m_sPath + ".Paused"); });
		pWorld->m_OnResumed.Subscribe(this, [this](World* p) { m_Log.push_back(p->m_sPath + ".Resumed"); });
	}

	// Declared before m_App and therefore destroyed after it, so a world that dies together with
	// the application still has a live vector to write to.
	std::vector<std::string> m_Log;
	TestApplication m_App;
	WorldManager& m_Manager = m_App.GetWorldManager();
};
} // namespace

TEST_F(WorldManagerTest, RequestsOnlyQueueAndRunInOrderAtTheNextSwap)
{
	m_Manager.ReplaceWorld(Make("A"));
	m_Manager.PushWorld(Make("B"));
	EXPECT_TRUE(m_Manager.m_Worlds.empty());
	EXPECT_TRUE(m_Log.empty());
	m_Manager.SwapWorlds();
	EXPECT_EQ(Stack(), (std::vector<std::string>{"A", "B"}));
	EXPECT_FALSE(m_Manager.HasPendingOperations());
	EXPECT_EQ(m_Log, (std::vector<std::string>{"A.Initialize", "A.Added", "B.Initialize", "B.Added"}));
	EXPECT_EQ(m_Manager.m_sPreviousWorldPath, "A");
}

TEST_F(WorldManagerTest, ReplaceAnnouncesRemovalBeforeUnloadingAndAdditionAfterInitializing)
{
	m_Manager.ReplaceWorld(Make("A"));
	m_Manager.SwapWorlds();
	// Listeners can still read the leaving world, and the arriving one already has its camera.
	Camera* pCameraSeenOnRemoval = nullptr;
	Camera* pCameraSeenOnAdd = nullptr;
	// The address of a local serves as the subscriber key, which keeps these subscriptions apart
	// from the fixture's own, keyed by this.
	m_Manager.m_OnWorldRemoved.Subscribe(&pCameraSeenOnRemoval, [&](World* p) { pCameraSeenOnRemoval = p->m_pMainCamera; });
	m_Manager.m_OnWorldAdded.Subscribe(&pCameraSeenOnAdd, [&](World* p) { pCameraSeenOnAdd = p->m_pMainCamera; });
	m_Log.clear();
	m_Manager.ReplaceWorld(Make("B"));
	m_Manager.SwapWorlds();
	EXPECT_EQ(m_Log, (std::vector<std::string>{"A.Removed", "A.Unload", "A.Deleted", "B.Initialize", "B.Added"}));
	EXPECT_NE(pCameraSeenOnRemoval, nullptr);
	EXPECT_NE(pCameraSeenOnAdd, nullptr);
	EXPECT_EQ(m_Manager.m_sPreviousWorldPath, "A");
	// The lambdas write to locals of this test, so they must be detached before those go out of
	// scope; the manager lives on until the fixture is destroyed.
	m_Manager.m_OnWorldRemoved.Unsubscribe(&pCameraSeenOnRemoval);
	m_Manager.m_OnWorldAdded.Unsubscribe(&pCameraSeenOnAdd);
}

TEST_F(WorldManagerTest, PoppingACoveringWorldResumesTheOneBelowWithoutInitializingIt)
{
	TracedWorld* pA = Make("A");
	Track(pA);
	m_Manager.ReplaceWorld(pA);
	m_Manager.PushWorld(Make("B"));
	m_Manager.SwapWorlds();
	m_Manager.PopWorld();
	m_Manager.SwapWorlds();
	EXPECT_EQ(Stack(), (std::vector<std::string>{"A"}));
	// A is paused before B initializes and resumed only once B is deleted. A.Initialize appears
	// once, so returning to A does not set it up again.
	EXPECT_EQ(m_Log, (std::vector<std::string>{"A.Initialize", "A.Added", "A.Paused", "B.Initialize", "B.Added",
						 "B.Removed", "B.Unload", "B.Deleted", "A.Resumed"}));
	EXPECT_EQ(m_Manager.m_sPreviousWorldPath, "B");
}

TEST_F(WorldManagerTest, PopOfTheLastWorldEmptiesTheStackAndPopOnAnEmptyStackQueuesNothing)
{
	m_Manager.PopWorld();
	EXPECT_FALSE(m_Manager.HasPendingOperations());

	m_Manager.ReplaceWorld(Make("A"));
	m_Manager.SwapWorlds();
	m_Manager.PopWorld();
	m_Manager.SwapWorlds();
	EXPECT_TRUE(m_Manager.m_Worlds.empty());
	EXPECT_EQ(m_Manager.GetTopWorld(), nullptr);
	EXPECT_EQ(m_Log.back(), "A.Deleted");
}

TEST_F(WorldManagerTest, OperationQueuedDuringTheSwapRunsInTheSameSwap)
{
	TracedWorld* pA = Make("A");
	// The hook fires in the middle of the swap, when the push of B is already waiting in the
	// queue.
	pA->m_OnInitialize = [this]() { m_Manager.PushWorld(Make("Overlay")); };
	m_Manager.ReplaceWorld(pA);
	m_Manager.PushWorld(Make("B"));
	m_Manager.SwapWorlds();
	// Queued behind B, so it lands on top of B.
	EXPECT_EQ(Stack(), (std::vector<std::string>{"A", "B", "Overlay"}));
	EXPECT_FALSE(m_Manager.HasPendingOperations());
}

TEST_F(WorldManagerTest, ClearUnloadsFromTheTopDownAndLeavesQueuedOperations)
{
	m_Manager.ReplaceWorld(Make("A"));
	m_Manager.PushWorld(Make("B"));
	m_Manager.SwapWorlds();
	// Left unswapped on purpose, so that Clear meets two worlds on the stack and one in the queue.
	m_Manager.PushWorld(Make("Queued"));
	m_Log.clear();
	m_Manager.Clear();
	EXPECT_EQ(m_Log, (std::vector<std::string>{"B.Removed", "B.Unload", "B.Deleted", "A.Removed", "A.Unload", "A.Deleted"}));
	EXPECT_TRUE(m_Manager.HasPendingOperations());
	// A queued world belongs to its operation: dropping the operation unrun frees the world, so none leaks at exit.
	m_Log.clear();
	m_Manager.DropPendingOperations();
	// The world never entered the stack, so there is no Removed entry, yet it is still unloaded
	// before it is deleted.
	EXPECT_EQ(m_Log, (std::vector<std::string>{"Queued.Unload", "Queued.Deleted"}));
}
