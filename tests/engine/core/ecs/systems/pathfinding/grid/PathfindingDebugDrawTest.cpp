// The grid's debug view on a headless Dear ImGui context: what each mode puts on the background draw list, and
// that nothing is drawn with the mode off, outside an overlay frame or without a main camera.
#include "engine/core/ecs/systems/pathfinding/grid/NavTestWorld.h"

#include "core/ecs/Camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>

using namespace pathfinding;
using tes::test::NavTestWorld;

namespace
{
// Ground under x, z 0..63: only chunk (0, 0) holds nodes. A grid centred at (288, 288) has chunk (0, 0) at
// index 0 and the empty chunk (1, 1) at its centre; centred at (32, 32) chunk (0, 0) is the centre.
class PathfindingDebugDraw : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_pWorld = std::make_unique<NavTestWorld>(glm::uvec3(64, 40, 64));
		m_pWorld->Ground();
		m_pCamera = std::make_unique<Camera>(m_pWorld->m_pWorld.get());
		const glm::mat4 view = glm::lookAt(glm::vec3(32.0f, 300.0f, 32.0f), glm::vec3(32.0f, 0.0f, 32.0f), glm::vec3(0.0f, 0.0f, -1.0f));
		m_pCamera->m_ViewProjection = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 1000.0f) * view;
		m_pWorld->m_pWorld->m_pMainCamera = m_pCamera.get();

		m_pImgui = ImGui::CreateContext();
		ImGuiIO& io = ImGui::GetIO();
		io.IniFilename = nullptr; // no layout file next to the test
		io.DisplaySize = ImVec2(640.0f, 640.0f);
		unsigned char* pPixels = nullptr;
		int iWidth = 0;
		int iHeight = 0;
		io.Fonts->GetTexDataAsRGBA32(&pPixels, &iWidth, &iHeight);
	}
	void TearDown() override
	{
		ImGui::DestroyContext(m_pImgui);
		m_pWorld->m_pWorld->m_pMainCamera = nullptr;
		m_pCamera.reset();
		m_pWorld.reset();
	}

	ChunkGrid& Grid() { return *m_pWorld->m_pGrid; }
	void Build(glm::ivec2 center)
	{
		Grid().m_vCenter = center;
		Grid().RebuildChunks(center);
		ASSERT_GT(m_pWorld->NodeCount(), 0u);
	}
	// Vertices DrawDebug adds to the background list inside one overlay frame.
	int DrawnVertices()
	{
		ImGui::NewFrame();
		const int iBefore = ImGui::GetBackgroundDrawList()->VtxBuffer.Size;
		Grid().DrawDebug();
		const int iDrawn = ImGui::GetBackgroundDrawList()->VtxBuffer.Size - iBefore;
		ImGui::EndFrame();
		return iDrawn;
	}

	std::unique_ptr<NavTestWorld> m_pWorld;
	std::unique_ptr<Camera> m_pCamera;
	ImGuiContext* m_pImgui = nullptr;
};
} // namespace

TEST_F(PathfindingDebugDraw, EachModeDrawsTheNodesOfItsChunks)
{
	struct Case
	{
		glm::ivec2 center;
		ChunkGrid::RenderMode eMode;
		bool bDraws;
	};
	const Case cases[] = {
		{{32, 32}, ChunkGrid::RM_NONE, false},
		{{32, 32}, ChunkGrid::RM_ONLY_CENTER_CHUNK, true},
		{{32, 32}, ChunkGrid::RM_ALL_CHUNKS, true},
		{{288, 288}, ChunkGrid::RM_ONLY_CENTER_CHUNK, false},
		{{288, 288}, ChunkGrid::RM_ALL_CHUNKS, true},
	};
	for (const Case& c : cases)
	{
		Build(c.center);
		Grid().m_eDebugDrawMode = c.eMode;
		EXPECT_EQ(DrawnVertices() > 0, c.bDraws) << "centre " << c.center.x << ", mode " << int(c.eMode);
	}
}

TEST_F(PathfindingDebugDraw, DrawsNothingOutsideAFrameOrWithoutAMainCamera)
{
	Build(glm::ivec2(32, 32));
	Grid().m_eDebugDrawMode = ChunkGrid::RM_ALL_CHUNKS;
	EXPECT_FALSE(ChunkGrid::DebugOverlayOpen());
	Grid().DrawDebug();
	ImGui::NewFrame();
	EXPECT_TRUE(ChunkGrid::DebugOverlayOpen());
	EXPECT_EQ(ImGui::GetBackgroundDrawList()->VtxBuffer.Size, 0) << "nothing was queued before the frame opened";
	ImGui::EndFrame();

	m_pWorld->m_pWorld->m_pMainCamera = nullptr;
	EXPECT_EQ(DrawnVertices(), 0);
	ImGui::SetCurrentContext(nullptr);
	Grid().DrawDebug();
	ImGui::SetCurrentContext(m_pImgui);
}

TEST_F(PathfindingDebugDraw, PointsBehindTheCameraAreSkipped)
{
	Build(glm::ivec2(32, 32));
	Grid().m_eDebugDrawMode = ChunkGrid::RM_ALL_CHUNKS;
	const glm::mat4 view = glm::lookAt(glm::vec3(32.0f, 300.0f, 32.0f), glm::vec3(32.0f, 600.0f, 32.0f), glm::vec3(0.0f, 0.0f, -1.0f));
	m_pCamera->m_ViewProjection = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 1000.0f) * view;
	EXPECT_EQ(DrawnVertices(), 0);
}
