// The overlay driver and the platform back end without a GPU: display size, frames that were never drawn,
// the style, the mouse outside the window and cursor changes.
#include "core/platform/rendering/RenderContext.h"
#include "editor/imgui/GLImContext.h"
#include "editor/imgui/ImguiSystem.h"
#include "editor/imgui/W32ImPlatform.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <fstream>

namespace
{
// Runs the overlay's frame logic on a render context and back end that are constructed but never
// given a device. Tests set the render size directly and read the results from ImGui's own state.
class ImguiSystemTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_pImgui = ImGui::CreateContext();
		// With no ini file name ImGui neither loads nor saves window settings, so one test cannot
		// influence another through the disk.
		ImGui::GetIO().IniFilename = nullptr;
		m_System.m_pRenderContext = &m_Render;
		m_System.m_pContext = &m_BackEnd;
	}
	void TearDown() override
	{
		// Update leaves its frame open for a renderer to finish, and here nothing does, so the
		// frame is closed before the context goes away.
		if (GImGui->WithinFrameScope)
			ImGui::EndFrame();
		ImGui::DestroyContext(m_pImgui);
	}

	ImGuiContext* m_pImgui = nullptr;
	RenderContext m_Render;
	GLImContext m_BackEnd{&m_Render};
	ImguiSystem m_System;
};
} // namespace

TEST_F(ImguiSystemTest, FramesTakeTheScaledRenderSizeAndAnUndrawnFrameIsEnded)
{
	m_Render.m_uiRenderWidth = 641;
	m_Render.m_uiRenderHeight = 480;
	m_Render.m_fRenderScale = 0.5f;
	m_System.Update();
	EXPECT_TRUE(GImGui->WithinFrameScope);
	// 641 * 0.5 is 320.5, and the fraction is dropped.
	EXPECT_EQ(ImGui::GetIO().DisplaySize.x, 320.0f) << "whole pixels";
	EXPECT_EQ(ImGui::GetIO().DisplaySize.y, 240.0f);
	EXPECT_NE(ImGui::FindWindowByName("gizmo"), nullptr);
	const int iFrame = ImGui::GetFrameCount();
	// Nothing drew the frame: the next one still starts.
	m_System.Update();
	EXPECT_EQ(ImGui::GetFrameCount(), iFrame + 1);
}

TEST_F(ImguiSystemTest, StyleSetsTheOverlaysLook)
{
	m_System.SetupStyle();
	const ImGuiStyle& style = ImGui::GetStyle();
	EXPECT_EQ(style.WindowRounding, 0.0f);
	EXPECT_EQ(style.WindowBorderSize, 4.0f);
	EXPECT_EQ(style.ScrollbarSize, 10.0f);
	EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_WindowBg].w, 0.9f);
	EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_TitleBgActive].x, 0.145f);
	EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_ButtonActive].z, 0.658f);
}

TEST_F(ImguiSystemTest, WithoutAContextNothingHappens)
{
	// Both calls have to return early, since ImGui works through the current context. It is
	// restored before GetFrameCount, which reads that context too.
	ImGui::SetCurrentContext(nullptr);
	m_System.Update();
	m_System.SetupStyle();
	ImGui::SetCurrentContext(m_pImgui);
	EXPECT_EQ(ImGui::GetFrameCount(), 0);
}

TEST_F(ImguiSystemTest, ThePlatformBackEndReportsNoMouseOutsideItsWindowAndTracksTheWantedCursor)
{
	W32ImPlatform platform;
	W32ImPlatform::SetWindow(nullptr);
	W32ImPlatform::SetTiming(10000000, 0);
	m_System.m_pPlatform = &platform;
	platform.Init();
	// 27 is the Windows virtual key code for Escape.
	EXPECT_EQ(ImGui::GetIO().KeyMap[ImGuiKey_Escape], 27);
	m_System.Update();
	// ImGui uses -FLT_MAX to mean that no mouse position is available.
	EXPECT_EQ(ImGui::GetIO().MousePos.x, -FLT_MAX);
	// ImGui requires a positive time step on every frame after the first.
	EXPECT_GT(ImGui::GetIO().DeltaTime, 0.0f);
	EXPECT_EQ(W32ImPlatform::GetLastCursor(), ImGuiMouseCursor_Arrow) << "the first frame applies a shape";
	ImGui::GetIO().MouseDrawCursor = true;
	m_System.Update();
	EXPECT_EQ(W32ImPlatform::GetLastCursor(), ImGuiMouseCursor_None) << "the library draws the cursor: none";
}

TEST_F(ImguiSystemTest, TheTextFontComesFromItsFontFileBeforeTheAtlasIsBuilt)
{
	// A missing file leaves the built-in font.
	EXPECT_FALSE(m_System.LoadTextFont("/nonexistent/Font.ttf"));
	// A failed load adds no entry; ImGui supplies its default font when an empty atlas is built.
	EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 0);
	if (!std::ifstream(ImguiSystem::kTextFontPath).good())
		GTEST_SKIP() << "fonts-dejavu-core is not installed";
	ASSERT_TRUE(m_System.LoadTextFont());
	ImFontAtlas* pAtlas = ImGui::GetIO().Fonts;
	ASSERT_EQ(pAtlas->Fonts.Size, 1);
	EXPECT_FLOAT_EQ(pAtlas->ConfigData[0].SizePixels, ImguiSystem::kTextFontPixels);
	// The frame builds the atlas with it; afterwards no font is added.
	m_System.Update();
	EXPECT_TRUE(pAtlas->IsBuilt());
	EXPECT_EQ(ImGui::GetFont(), pAtlas->Fonts[0]);
	// Once the atlas is built, a further font would not be in its texture, so the load is refused.
	EXPECT_FALSE(m_System.LoadTextFont());
}
