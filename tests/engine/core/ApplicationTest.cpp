/*
 * Checks the order of work inside an application frame, when frames and fixed steps come due, and
 * how a full run starts and ends. Each fake writes its name to a shared call log, so a test reads
 * the order of steps straight from a list of strings. The FrameLoop tests skip the main loop: they
 * move a fake counter, tick the frame timer, and let it decide whether a frame runs. The
 * ApplicationRun tests go through Run itself and quit from the update callback.
 */
#include "core/Application.h"
#include "core/FakeClock.h"
#include "core/TestApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;

constexpr int64_t kPeriod = 166666; // default fixed step at 10,000,000 counts per second

// Drives frames by hand: both timers read one fake counter, which the test advances.
struct FrameLoop : ::testing::Test
{
	CallLog m_Log;
	std::shared_ptr<FakeClockState> m_pClock = std::make_shared<FakeClockState>();
	// Declared after m_Log because it holds a pointer to it. Members are destroyed in reverse
	// order, so the log is still there when worlds and fakes write their last entries.
	TestApplication m_App{&m_Log};

	void SetUp() override
	{
		// The clock must be in place before Platform::Initialize, so that the timers Frame relies
		// on read the fake counter and not the machine's.
		m_App.GetPlatform().m_TimerClock = MakeFakeClock(m_pClock);
		m_App.GetLogger().m_pApplication = &m_App;
		m_App.GetPlatform().Initialize();
		m_App.InstallFakes();
	}
	void TearDown() override { m_App.GetPlatform().Shutdown(); }

	// Advances the clock and ticks the frame timer; true when a frame ran.
	bool Frame(int64_t iCounts)
	{
		// The counter moves before the tick, so iCounts is the time this tick sees. The callback
		// runs inside Tick, which is why bRan can be returned straight after it; it stays false
		// while the frame limit isn't reached.
		m_pClock->m_iCounter += iCounts;
		bool bRan = false;
		m_App.GetPlatform().m_pFrameTimer->Tick([&] {
			bRan = true;
			m_App.RunFrame();
		});
		return bRan;
	}
	void Queue(std::function<void()> operation)
	{
		m_App.GetWorldManager().m_PendingOperations.push_back(std::move(operation));
	}
};
} // namespace

TEST_F(FrameLoop, FrameRunsEveryStepInOrder)
{
	static char cameraMarker;
	// Only the address counts: it is compared with the last camera the render context received. No
	// Camera lives there, so it must not be dereferenced.
	Camera* pCamera = reinterpret_cast<Camera*>(&cameraMarker);
	FakeWorld* pWorld = nullptr;
	Queue([&] {
		m_Log.Add("operation");
		pWorld = m_App.PushWorldNow("A");
		pWorld->m_pMainCamera = pCamera;
	});

	ASSERT_TRUE(Frame(kPeriod));
	// The queued operation runs between the GPU wait and input polling, so the world it pushes
	// already ticks and renders in this frame. A delta of exactly one period also brings the fixed
	// steps and the render into the list.
	const Calls expected = {"WaitForGpu", "operation", "Poll", "InputUpdate", "Clear", "OnUpdate", "A.PreTick",
							"A.Tick", "A.FixedTick", "A.PostFixedTick", "A.PostTick", "SetCameraData", "A.Render",
							"A.OnDrawGizmos", "OnRender", "Present"};
	EXPECT_EQ(m_Log.m_Calls, expected);
	EXPECT_FLOAT_EQ(pWorld->m_fLastDeltaTime, kPeriod / 1e7f);
	EXPECT_EQ(pWorld->m_pFixedTimer, m_App.GetPlatform().m_pFixedTimer);
	EXPECT_DOUBLE_EQ(pWorld->m_pFixedTimer->GetElapsedSeconds(), kPeriod / 1e7);
	EXPECT_EQ(m_App.m_pRenderContext->m_pLastCamera, pCamera);
}

TEST_F(FrameLoop, FramesFasterThanTheFrameLimitDoNothing)
{
	// Time from refused ticks is kept: 10,000 + 39,999 = 49,999 falls one short, and a single
	// further count makes the frame due.
	EXPECT_FALSE(Frame(10000));
	EXPECT_FALSE(Frame(39999));
	EXPECT_TRUE(m_Log.m_Calls.empty());
	EXPECT_TRUE(Frame(1)); // 50,000 ticks accumulated
}

TEST_F(FrameLoop, AtMostOneFixedStepPerFrameAndRenderOnlyWithIt)
{
	m_App.PushWorldNow("A");
	struct Step
	{
		int64_t iCounts;
		bool bFrameRuns;
		int iFixedSteps;
	};
	const Step steps[] = {
		{60000, true, 0},              // less than a period accumulated
		{60000, true, 0},              //
		{60000, true, 1},              // 180,000: one period
		{3 * kPeriod + 1000, true, 1}, // a slow frame: three periods, still one fixed step
		{10000, false, 0},             // faster than the frame limit: no frame at all
		{45000, true, 0},              // the fixed timer sees 55,000 more ticks: not a period yet
		{120000, true, 1},
	};
	// The fixed timer carries its remainder between frames. After step 2 it holds 180,000 -
	// 166,666 = 13,334 ticks, and the slow frame leaves 14,334. Adding 55,000 gives 69,334, still
	// no period, and the last 120,000 reaches 189,334, which is one more step.
	int iStep = 0;
	for (const Step& step : steps)
	{
		m_Log.Clear();
		EXPECT_EQ(Frame(step.iCounts), step.bFrameRuns) << "step " << iStep;
		EXPECT_EQ(m_Log.Count("A.FixedTick"), step.iFixedSteps) << "step " << iStep;
		EXPECT_EQ(m_Log.Count("A.PostFixedTick"), step.iFixedSteps) << "step " << iStep;
		EXPECT_EQ(m_Log.Count("A.Render"), step.iFixedSteps) << "step " << iStep;
		const int iFrames = step.bFrameRuns ? 1 : 0;
		EXPECT_EQ(m_Log.Count("A.Tick"), iFrames) << "step " << iStep;
		EXPECT_EQ(m_Log.Count("A.OnDrawGizmos"), iFrames) << "step " << iStep;
		EXPECT_EQ(m_Log.Count("Present"), iFrames) << "step " << iStep;
		++iStep;
	}
	EXPECT_EQ(m_App.GetPlatform().m_pFixedTimer->m_uiFrameCount, 5u) << "1 + 3 + 1 periods stepped";
}

TEST_F(FrameLoop, EmptyWorldStackStillRunsTheFrame)
{
	ASSERT_TRUE(Frame(kPeriod));
	// Nothing was queued, so there is no WaitForGpu either.
	const Calls expected = {"Poll", "InputUpdate", "Clear", "OnUpdate", "OnRender", "Present"};
	EXPECT_EQ(m_Log.m_Calls, expected);
	EXPECT_EQ(m_App.GetPlatform().m_pFixedTimer->m_uiFrameCount, 1u) << "the fixed-step timer still ticks";
}

TEST_F(FrameLoop, WorldOperationsQueuedDuringTheSwapRunInTheSamePass)
{
	Queue([&] {
		m_Log.Add("first");
		m_App.PushWorldNow("A");
		// Goes to the end of the queue, behind "second", which is already waiting. The pass keeps
		// going until the queue is empty, after a single GPU wait.
		Queue([&] {
			m_Log.Add("queued by first");
			m_App.PushWorldNow("B");
		});
	});
	Queue([&] { m_Log.Add("second"); });

	ASSERT_TRUE(Frame(kPeriod));
	const Calls head(m_Log.m_Calls.begin(), m_Log.m_Calls.begin() + 5);
	EXPECT_EQ(head, (Calls{"WaitForGpu", "first", "second", "queued by first", "Poll"}));
	EXPECT_EQ(m_Log.Count("WaitForGpu"), 1);
	EXPECT_EQ(m_Log.Count("B.Tick"), 1) << "the top world runs in the frame that pushed it";
	EXPECT_EQ(m_Log.Count("A.Tick"), 0);
	EXPECT_FALSE(m_App.GetWorldManager().HasPendingOperations());
}

TEST_F(FrameLoop, WorldOperationsQueuedInAFrameWaitForTheNextFrame)
{
	// OnUpdate comes after the point where operations are run, so what it queues has to wait a
	// frame. The check on the first update keeps the second frame from queuing again.
	m_App.m_OnUpdate = [&](TestApplication& app) {
		if (app.m_iUpdates == 1)
			Queue([&] { m_Log.Add("operation"); });
	};
	ASSERT_TRUE(Frame(kPeriod));
	EXPECT_EQ(m_Log.Count("operation"), 0);
	EXPECT_EQ(m_Log.Count("WaitForGpu"), 0);
	m_Log.Clear();
	ASSERT_TRUE(Frame(kPeriod));
	ASSERT_GE(m_Log.m_Calls.size(), 2u);
	EXPECT_EQ(m_Log.m_Calls[0], "WaitForGpu");
	EXPECT_EQ(m_Log.m_Calls[1], "operation");
}

TEST(ApplicationRun, QuitDuringAFrameFinishesItThenShutsDown)
{
	CallLog log;
	auto pClock = std::make_shared<FakeClockState>();
	// 60,000 is above the 50,000 tick frame limit, so one read between two ticks is enough.
	pClock->m_iAutoAdvance = 60000; // every counter read moves time on, so the loop's frames come due
	TestApplication app(&log);
	app.GetPlatform().m_TimerClock = MakeFakeClock(pClock);
	app.m_OnInitialize = [](TestApplication& a) {
		a.InstallFakes();
		a.PushWorldNow("A");
	};
	app.m_OnUpdate = [](TestApplication& a) {
		if (a.m_iUpdates == 3)
			a.RequestQuit();
	};

	app.Run();

	EXPECT_EQ(log.m_Calls.front(), "OnInitialize");
	EXPECT_EQ(log.Count("OnUpdate"), 3);
	EXPECT_EQ(log.Count("OnRender"), 3);
	EXPECT_EQ(log.Count("Present"), 3);
	EXPECT_EQ(log.Count("A.PostTick"), 3) << "the quitting frame runs to its end";
	// Worlds are unloaded and destroyed while the render context still exists; the context is shut
	// down and freed last.
	const Calls tail(log.m_Calls.end() - 6, log.m_Calls.end());
	EXPECT_EQ(tail, (Calls{"Present", "OnShutdown", "A.Unload", "A.~World", "RenderShutdown", "~RenderContext"}));

	EXPECT_TRUE(app.GetWorldManager().m_Worlds.empty());
	EXPECT_EQ(app.GetFileSystem(), nullptr);
	EXPECT_EQ(app.GetPlatform().m_pFrameTimer, nullptr);
	EXPECT_EQ(app.GetPlatform().m_pFixedTimer, nullptr);
	EXPECT_EQ(app.GetPlatform().m_pRenderContext, nullptr);
}

TEST(ApplicationRun, RunsWithoutRenderWindowOrWorld)
{
	CallLog log;
	TestApplication app(&log);
	app.m_OnUpdate = [](TestApplication& a) { a.RequestQuit(); };
	app.Run();
	// No fakes are installed, so the polling, clearing and presenting steps leave no entries.
	// Quitting in the first update limits the run to one frame on the real clock.
	EXPECT_EQ(log.m_Calls, (Calls{"OnInitialize", "OnUpdate", "OnRender", "OnShutdown"}));
	EXPECT_EQ(app.GetLogger().m_pApplication, &app);
}
