/*
 * Checks how Platform turns the application settings into a frame timer and a fixed timer, refuses
 * kinds it does not support, and releases what it holds. The tests put settings and a fake clock
 * in place before Initialize, then read the platform's members and the logger's messages. Shutdown
 * follows Initialize except where start-up is expected to end the process. Periods are set in
 * seconds and stored in ticks of 100 nanoseconds, so 0.005 becomes 50000.
 */
#include "core/Application.h"
#include "core/FakeClock.h"
#include "core/TestApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace
{
struct PlatformFixture : ::testing::Test
{
	// Declared before m_App, which is given its address: members are destroyed in reverse order,
	// so the log still exists while the application is being destroyed.
	CallLog m_Log;
	TestApplication m_App{&m_Log};
	Platform& m_Platform = m_App.GetPlatform();

	void SetUp() override
	{
		// Has to happen before Initialize, which creates the timers; the tests make that call
		// themselves so that they can change settings first.
		m_Platform.m_TimerClock = MakeFakeClock(std::make_shared<FakeClockState>());
		m_App.GetLogger().m_pApplication = &m_App;
	}
};
} // namespace

TEST_F(PlatformFixture, DefaultSettingsGiveTheDefaultPeriods)
{
	m_Platform.Initialize();
	ASSERT_NE(m_Platform.m_pFrameTimer, nullptr);
	ASSERT_NE(m_Platform.m_pFixedTimer, nullptr);
	EXPECT_FALSE(m_Platform.m_pFrameTimer->m_bIsFixedTimeStep);
	EXPECT_EQ(m_Platform.m_pFrameTimer->m_uiFrameLimitTicks, 50000u);
	EXPECT_TRUE(m_Platform.m_pFixedTimer->m_bIsFixedTimeStep);
	EXPECT_EQ(m_Platform.m_pFixedTimer->m_uiTargetElapsedTicks, 166666u);
	EXPECT_NE(m_Platform.m_pInputContext, nullptr);
	EXPECT_EQ(m_Platform.m_sWorkingDirectory, std::filesystem::current_path().string() + "/");
	EXPECT_EQ(m_App.GetLogger().GetMessageCount(), 0u);
	m_Platform.Shutdown();
}

// One application at a time: the player preferences are a single instance.
// Periods that make no sense for a frame or a step are clamped, each with a warning: a fixed step of 0 or of
// minutes would never render, a frame limit of minutes would stop the loop answering the window.
TEST(Platform, PeriodsAreClampedToWhatAFrameCanTake)
{
	CallLog callLog;
	const auto clock = MakeFakeClock(std::make_shared<FakeClockState>());
	struct Case
	{
		double dFrameLimit;
		double dFixedTimeStep;
		uint64_t uiFrameLimitTicks;
		uint64_t uiFixedTicks;
		size_t uiWarnings;
	};
	// Both periods are capped at 2500000 ticks (0.25 seconds), and the fixed step also has a floor
	// of 10000 ticks (1 millisecond). A negative or NaN frame limit becomes 0, and a NaN fixed
	// step becomes the floor. For example, {-1.0, 1e-9} gives 0 and 10000 with two warnings, while
	// 0.25 is exactly on the cap and gives none.
	const Case cases[] = {
		{0.0, 1.0 / 60.0, 0, 166666, 0}, // frame limit 0: every frame-timer Tick runs a frame
		{0.005, 0.0, 50000, 10000, 1},
		{-1.0, 1e-9, 0, 10000, 2},
		{std::nan(""), std::nan(""), 0, 10000, 2},
		{1000.0, 1000.0, 2500000, 2500000, 2},
		{0.25, 0.25, 2500000, 2500000, 0},
	};
	for (const Case& c : cases)
	{
		TestApplication app(&callLog);
		app.GetLogger().m_pApplication = &app;
		app.GetPlatform().m_TimerClock = clock;
		app.GetSettings().m_dFrameLimit = c.dFrameLimit;
		app.GetSettings().m_dFixedTimeStep = c.dFixedTimeStep;
		app.GetPlatform().Initialize();
		EXPECT_EQ(app.GetPlatform().m_pFrameTimer->m_uiFrameLimitTicks, c.uiFrameLimitTicks) << c.dFrameLimit;
		EXPECT_EQ(app.GetPlatform().m_pFixedTimer->m_uiTargetElapsedTicks, c.uiFixedTicks) << c.dFixedTimeStep;
		const LogSnapshot log = app.GetLogger().TakeSnapshot();
		// ASSERT leaves the test on a wrong count, so m_Messages[0] below is not read from an
		// empty list.
		ASSERT_EQ(log.m_Messages.size(), c.uiWarnings);
		if (c.uiWarnings)
		{
			EXPECT_EQ(log.m_Messages[0].m_iLevel, LL_WARNING);
			EXPECT_EQ(log.m_Messages[0].m_sCategory, "Platform");
		}
		app.GetPlatform().Shutdown();
	}
}

TEST_F(PlatformFixture, UnsupportedKindsStopStartUp)
{
	// In this style GoogleTest runs the test binary again for each EXPECT_EXIT and executes the
	// block in that child process. Settings changed in one block therefore never reach the next,
	// and each block meets one unsupported kind among otherwise default settings.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			m_App.GetSettings().m_ePlatformType = PT_SWITCH;
			m_Platform.Initialize();
		},
		::testing::ExitedWithCode(1), "Unsupported PlatformType 1");
	EXPECT_EXIT(
		{
			m_App.GetSettings().m_eRenderApiType = RA_VULKAN;
			m_Platform.Initialize();
		},
		::testing::ExitedWithCode(1), "Unsupported RenderApiType 3");
	EXPECT_EXIT(
		{
			m_App.GetSettings().m_eRenderApiType = static_cast<E_RenderingAPI>(99);
			m_Platform.Initialize();
		},
		::testing::ExitedWithCode(1), "Unsupported RenderApiType 99");
	EXPECT_EXIT(
		{
			m_App.GetSettings().m_eAudioApiType = AA_OPENAL;
			m_Platform.Initialize();
		},
		::testing::ExitedWithCode(1), "Unsupported AudioApiType 1");
}

TEST_F(PlatformFixture, OpenGlKindsStartHeadless)
{
	m_App.GetSettings().m_eRenderApiType = RA_OPENGLES;
	m_Platform.Initialize();
	EXPECT_NE(m_Platform.m_pFrameTimer, nullptr);
	m_Platform.Shutdown();
}

TEST_F(PlatformFixture, ShutdownDeletesEverythingAndResetsThePointers)
{
	m_Platform.Initialize();
	m_App.InstallFakes();
	m_Platform.Shutdown();
	// The exact list also fixes the order: the render context is shut down before it is deleted.
	EXPECT_EQ(m_Log.m_Calls, (std::vector<std::string>{"RenderShutdown", "~RenderContext"}));
	EXPECT_EQ(m_Platform.m_pRenderContext, nullptr);
	EXPECT_EQ(m_Platform.m_pWindowContext, nullptr);
	EXPECT_EQ(m_Platform.m_pInputContext, nullptr);
	EXPECT_EQ(m_Platform.m_pFrameTimer, nullptr);
	EXPECT_EQ(m_Platform.m_pFixedTimer, nullptr);
	// Logging after shutdown falls back to the system clock instead of the deleted frame timer.
	m_App.GetLogger().Log(LL_INFO, "Unknown", "after shutdown");
	// One message in total, so Initialize and Shutdown logged nothing themselves.
	EXPECT_EQ(m_App.GetLogger().GetMessageCount(), 1u);
}

TEST(Platform, WorkingDirectoryUsesForwardSlashesAndATrailingSlash)
{
	EXPECT_EQ(Platform::NormalizeWorkingDirectory("D:\\a\\b"), "D:/a/b/");
	EXPECT_EQ(Platform::NormalizeWorkingDirectory("C:\\Games\\X"), "C:/Games/X/");
	EXPECT_EQ(Platform::NormalizeWorkingDirectory("/home/user"), "/home/user/");
}
