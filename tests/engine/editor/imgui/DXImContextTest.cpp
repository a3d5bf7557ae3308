// The overlay's Direct3D 12 back end on lavapipe: draw data recorded over the finished frame and read back.
#include "d3d12/RenderFixture.h"

#include "core/platform/rendering/managers/TextureManager.h"
#include "editor/imgui/DXImContext.h"
#include "editor/imgui/ImguiSystem.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <memory>
#include <string>

using namespace rendertest;

namespace
{
class DXImContextTest : public RenderTest
{
protected:
	void Start()
	{
		StartContext(64, 64);
		m_pImgui = ImGui::CreateContext();
		ImGui::GetIO().IniFilename = nullptr;
		m_Overlay.SetupStyle();
		m_pBackEnd = std::make_unique<DXImContext>(m_pContext.get());
		m_pBackEnd->Setup(m_pContext->m_pDevice, d3d12::DXGI_FORMAT_R8G8B8A8_UNORM, 2, 5000, 10000);
		m_pBackEnd->AttachTo(m_pContext.get());
		m_Overlay.m_pRenderContext = m_pContext.get();
		m_Overlay.m_pContext = m_pBackEnd.get();
	}
	void TearDown() override
	{
		if (m_pBackEnd)
			m_pBackEnd->Shutdown();
		m_pBackEnd.reset();
		if (m_pImgui)
			ImGui::DestroyContext(m_pImgui);
		RenderTest::TearDown();
	}
	std::vector<uint8_t> FrameWith(const std::function<void()>& draw)
	{
		m_Overlay.Update();
		draw();
		m_pContext->m_fFade = 1.0f;
		PresentAndWait();
		return Read(LastBackBuffer());
	}

	// Colour without alpha: the overlay's blend writes the target's alpha as 1 - source alpha.
	static uint32_t Rgb(const std::vector<uint8_t>& screen, uint32_t x, uint32_t y) { return Texel(screen, 64, x, y) & 0x00FFFFFFu; }

	ImGuiContext* m_pImgui = nullptr;
	ImguiSystem m_Overlay;
	std::unique_ptr<DXImContext> m_pBackEnd;
};
} // namespace

TEST_F(DXImContextTest, FilledRectanglesCoverTheFinishedImageInsideTheirClipRectangle)
{
	Start();
	const std::vector<uint8_t> screen = FrameWith([] {
		ImDrawList* pList = ImGui::GetForegroundDrawList();
		pList->AddRectFilled(ImVec2(0, 0), ImVec2(12, 12), IM_COL32(0, 255, 0, 255));
		pList->PushClipRect(ImVec2(40, 40), ImVec2(48, 48));
		pList->AddRectFilled(ImVec2(32, 32), ImVec2(64, 64), IM_COL32(255, 0, 255, 255));
		pList->PopClipRect();
	});
	EXPECT_TRUE(m_pBackEnd->HasDeviceObjects());
	EXPECT_EQ(Rgb(screen, 4, 4), 0x00FF00u);
	EXPECT_EQ(Rgb(screen, 44, 44), 0xFF00FFu);
	EXPECT_NE(Rgb(screen, 36, 36), 0xFF00FFu) << "outside the clip rectangle";
	EXPECT_NE(Rgb(screen, 20, 20), 0x00FF00u);
}

TEST_F(DXImContextTest, BuffersStartWithSpareRoomGrowToTheFramesTotalsAndNeverShrink)
{
	Start();
	auto rects = [](int n) {
		return [n] {
			for (int i = 0; i < n; ++i)
				ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(2, 2), IM_COL32(255, 255, 255, 255));
		};
	};
	FrameWith(rects(1)); // 4 vertices, 6 indices, in frame 0's buffers
	EXPECT_EQ(m_pBackEnd->GetFrameIndex(), 0u);
	// No buffer existed yet: it is made with room for the frame's count and the spare.
	EXPECT_EQ(m_pBackEnd->GetVertexCapacity(0), 4u + 5000u);
	EXPECT_EQ(m_pBackEnd->GetIndexCapacity(0), 6u + 10000u);
	FrameWith(rects(2000)); // 8,000 vertices and 12,000 indices in frame 1's buffers
	EXPECT_EQ(m_pBackEnd->GetVertexCapacity(1), 8000u + 5000u);
	EXPECT_EQ(m_pBackEnd->GetIndexCapacity(1), 12000u + 10000u);
	FrameWith(rects(3000)); // frame 0 again: 12,000 vertices outgrow its 5,004
	EXPECT_EQ(m_pBackEnd->GetVertexCapacity(0), 12000u + 5000u);
	FrameWith(rects(1)); // frame 1: small again, the buffers stay
	EXPECT_EQ(m_pBackEnd->GetVertexCapacity(1), 13000u);
	const std::vector<uint8_t> screen = FrameWith(rects(1));
	EXPECT_EQ(Rgb(screen, 1, 1), 0xFFFFFFu) << "large frames still draw";
}

TEST_F(DXImContextTest, MissingShadersLeaveNoPipelineAndTheOverlayIsSkipped)
{
	m_Settings.m_sEngineAssetsPath = "No/Such/Folder";
	Start();
	testing::internal::CaptureStdout();
	const std::vector<uint8_t> screen = FrameWith([] {
		ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(12, 12), IM_COL32(0, 255, 0, 255));
	});
	const std::string sOut = testing::internal::GetCapturedStdout();
	EXPECT_NE(sOut.find("Failed compiling vertex shader "), std::string::npos) << sOut;
	EXPECT_FALSE(m_pBackEnd->HasDeviceObjects());
	EXPECT_NE(Rgb(screen, 4, 4), 0x00FF00u);
	// The next frame tries again: with the right folder the overlay appears.
	m_Settings.m_sEngineAssetsPath = "Engine/Assets";
	const std::vector<uint8_t> again = FrameWith([] {
		ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(12, 12), IM_COL32(0, 255, 0, 255));
	});
	EXPECT_TRUE(m_pBackEnd->HasDeviceObjects());
	EXPECT_EQ(Rgb(again, 4, 4), 0x00FF00u);
}

