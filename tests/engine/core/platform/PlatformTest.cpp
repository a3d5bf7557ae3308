// Platform start-up and shutdown with the real window, input, render and audio contexts, headless.
#include "core/Application.h"
#include "core/FakeClock.h"
#include "core/TestApplication.h"
#include "core/platform/audio/FMODContext.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/rendering/EGLRenderContext.h"
#include "core/platform/window/windows/WINWindowContext.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <memory>

namespace
{
// Provides an application whose platform is not yet initialized, so each test can adjust the
// settings first and then call Initialize itself. The member order matters: the application takes
// the address of m_Log, and m_Platform refers into the application.
struct PlatformStartUp : ::testing::Test
{
	CallLog m_Log;
	TestApplication m_App{&m_Log};
	Platform& m_Platform = m_App.GetPlatform();

	void SetUp() override
	{
		m_Platform.m_TimerClock = MakeFakeClock(std::make_shared<FakeClockState>());
		m_App.GetLogger().m_pApplication = &m_App;
	}

	// Gives null when there is no window context or it is of another type, so callers check the
	// result. Ask again after each Initialize, since Shutdown clears the platform's pointer.
	WINWindowContext* Window() { return dynamic_cast<WINWindowContext*>(m_Platform.m_pWindowContext); }
};
} // namespace

TEST_F(PlatformStartUp, DefaultSettingsBuildEveryContext)
{
	m_Platform.Initialize();

	WINWindowContext* pWindow = Window();
	ASSERT_NE(pWindow, nullptr);
	EXPECT_STREQ(pWindow->m_pClassName, "TessarynWindow");
	EXPECT_STREQ(w32::GetWindowTitle(pWindow->m_hWnd), "Glimmerdax");
	EXPECT_EQ(pWindow->GetClientSize(), glm::ivec2(1280, 720));
	// Compares the whole 32-bit style, so an additional style bit would fail as well as a missing
	// one.
	EXPECT_EQ(uint32_t(w32::GetWindowLongPtr(pWindow->m_hWnd, w32::GWL_STYLE)), w32::WS_OVERLAPPEDWINDOW);
	// The window procedure finds the application through the window.
	EXPECT_EQ(w32::GetWindowLongPtr(pWindow->m_hWnd, w32::GWLP_USERDATA), reinterpret_cast<intptr_t>(&m_App));

	EXPECT_NE(dynamic_cast<EGLRenderContext*>(m_Platform.m_pRenderContext), nullptr);
	EXPECT_FALSE(m_Platform.m_pRenderContext->Present()) << "the stand-in render context draws nothing";

	FMODContext* pAudio = dynamic_cast<FMODContext*>(m_Platform.m_pAudioContext);
	ASSERT_NE(pAudio, nullptr);
	EXPECT_NE(pAudio->m_pSystem, nullptr) << "the audio context is initialized";
	EXPECT_EQ(pAudio->m_pPlatform, &m_Platform);
	EXPECT_EQ(pAudio->m_pLogger, &m_App.GetLogger());
	EXPECT_FLOAT_EQ(pAudio->m_fMusicVolume, 1.0f);

	InputContextNew* pInput = m_Platform.m_pInputContext;
	ASSERT_NE(pInput, nullptr);
	EXPECT_EQ(pInput->m_pWindowContext, m_Platform.m_pWindowContext);
	EXPECT_EQ(pInput->m_PlayerControllers.size(), 2u);
	EXPECT_EQ(pInput->GetWorldManager(), &m_App.GetWorldManager());

	ASSERT_NE(m_Platform.m_pImguiContext, nullptr);
	EXPECT_EQ(ImGui::GetCurrentContext(), m_Platform.m_pImguiContext);
	const ImGuiIO& io = ImGui::GetIO();
	// With no file name, ImGui neither loads nor saves its window layout on disk.
	EXPECT_EQ(io.IniFilename, nullptr);
	EXPECT_EQ(io.ImeWindowHandle, static_cast<void*>(pWindow->m_hWnd));

	m_Platform.Shutdown();
	// ImGui's current context is a global, so Shutdown has to clear it as well as the platform's
	// own pointer.
	EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
	EXPECT_EQ(m_Platform.m_pImguiContext, nullptr);
	EXPECT_EQ(m_Platform.m_pAudioContext, nullptr);
	EXPECT_EQ(m_Platform.m_pWindowContext, nullptr);
}

TEST_F(PlatformStartUp, OverlayKeyMapUsesTheEngineKeyCodes)
{
	m_Platform.Initialize();
	const ImGuiIO& io = ImGui::GetIO();
	// The codes are written as numbers, so renumbering the engine's keys shows up here. The
	// letters run on from A at 33: C is 33 + 2 = 35 and Z is 33 + 25 = 58.
	const std::pair<ImGuiKey, int> expected[] = {
		{ImGuiKey_Tab, 2}, {ImGuiKey_LeftArrow, 12}, {ImGuiKey_RightArrow, 14}, {ImGuiKey_UpArrow, 13},
		{ImGuiKey_DownArrow, 15}, {ImGuiKey_PageUp, 8}, {ImGuiKey_PageDown, 9}, {ImGuiKey_Home, 11},
		{ImGuiKey_End, 10}, {ImGuiKey_Insert, 20}, {ImGuiKey_Delete, 21}, {ImGuiKey_Backspace, 1},
		{ImGuiKey_Space, 7}, {ImGuiKey_Enter, 3}, {ImGuiKey_Escape, 6}, {ImGuiKey_A, 33}, {ImGuiKey_C, 35},
		{ImGuiKey_V, 54}, {ImGuiKey_X, 56}, {ImGuiKey_Y, 57}, {ImGuiKey_Z, 58},
	};
	for (const auto& [eKey, iCode] : expected)
		EXPECT_EQ(io.KeyMap[eKey], iCode) << "ImGuiKey " << eKey;
	m_Platform.Shutdown();
}

TEST_F(PlatformStartUp, OpenGlKindsAndFullscreen)
{
	// One application per process (the player preferences allow one): start and stop its platform per kind.
	m_App.GetSettings().m_bFullscreen = true;
	for (const E_RenderingAPI eKind : {RA_OPENGL, RA_OPENGLES})
	{
		// Set before Initialize, which picks the render context from the settings; both kinds lead
		// to the same context class.
		m_App.GetSettings().m_eRenderApiType = eKind;
		m_Platform.Initialize();
		EXPECT_NE(dynamic_cast<EGLRenderContext*>(m_Platform.m_pRenderContext), nullptr) << eKind;
		EXPECT_NE(m_Platform.m_pInputContext->m_pWindowContext, nullptr) << eKind;
		WINWindowContext* pWindow = Window();
		ASSERT_NE(pWindow, nullptr);
		// Full screen at start: none of the overlapped-window bits.
		EXPECT_EQ(uint32_t(w32::GetWindowLongPtr(pWindow->m_hWnd, w32::GWL_STYLE)) & w32::WS_OVERLAPPEDWINDOW, 0u);
		// The stored client size stays the configured one although the window is full screen, so
		// there is a size to go back to.
		EXPECT_EQ(pWindow->m_ClientSize, glm::ivec2(1280, 720)) << "leaving full screen restores the configured size";
		m_Platform.Shutdown();
	}
}

TEST_F(PlatformStartUp, UnsupportedKindsStopBeforeAnyWindowOpens)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	struct Case
	{
		E_PlatformType ePlatform;
		E_RenderingAPI eRender;
		E_AudioAPI eAudio;
		const char* pMessage;
	};
	// The last two rows keep PT_WINDOWS, and the last one a render kind that does start, so
	// start-up gets as far as the kind under test. The texts are patterns searched for in the
	// child's error output, so the beginning of a message is enough.
	const Case cases[] = {
		{PT_ORBIS, RA_DIRECTX12, AA_FMOD, "Unsupported PlatformType 2 in Settings.tss; start-up stopped"},
		{PT_ANDROID, RA_DIRECTX12, AA_FMOD, "Unsupported PlatformType 3"},
		{PT_WINDOWS, RA_ORBIS, AA_FMOD, "Unsupported RenderApiType 4"},
		{PT_WINDOWS, RA_OPENGL, static_cast<E_AudioAPI>(-1), "Unsupported AudioApiType -1"},
	};
	for (const Case& c : cases)
	{
		// The statement runs in a child process, so neither the changed settings nor the
		// environment variable carries over to the next case. Exit code 1 is required, so a crash
		// would not pass.
		EXPECT_EXIT(
			{
				m_App.GetSettings().m_ePlatformType = c.ePlatform;
				m_App.GetSettings().m_eRenderApiType = c.eRender;
				m_App.GetSettings().m_eAudioApiType = c.eAudio;
				// No video driver at all: reaching the window would fail with another message.
				setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
				m_Platform.Initialize();
			},
			::testing::ExitedWithCode(1), c.pMessage);
	}
}

TEST_F(PlatformStartUp, AWindowThatCannotBeCreatedStopsStartUp)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The settings keep their defaults, so the checks on the kinds pass and the missing video
	// driver is what stops start-up, with a message of its own.
	EXPECT_EXIT(
		{
			setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
			m_Platform.Initialize();
		},
		::testing::ExitedWithCode(1), "The application window could not be created; start-up stopped");
}
