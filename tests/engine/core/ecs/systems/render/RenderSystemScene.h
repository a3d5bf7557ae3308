#pragma once
// A world with its own physics grid drawn by a Direct3D 12 render context on lavapipe: voxel models built in
// code, frames run in the frame loop's order, the debug overlay on top, and pixels read back.
#include "d3d12/RenderFixture.h"
#include "ecs/EcsTestSupport.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/platform/rendering/dx12/objects/DXMapper.h"
#include "core/resources/VoxModel.h"
#include "editor/imgui/DXImContext.h"
#include "editor/imgui/ImguiSystem.h"

#include <glm/gtc/matrix_transform.hpp>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace rendertest
{
constexpr uint32_t kRed = 0xFF2020E0u;  // red in the lowest byte
constexpr uint32_t kBlue = 0xFFE02020u;

// A model of one frame: an n x n x n cube of one colour.
inline std::unique_ptr<VoxModel> CubeModel(const char* pPath, uint32_t n, uint32_t uiColour)
{
	auto pModel = std::make_unique<VoxModel>(pPath);
	pModel->m_Frames.resize(1);
	VoxFrame& frame = pModel->m_Frames[0];
	frame.m_Size = glm::vec3(float(n));
	frame.m_uiVoxelCount = frame.m_uiVisibleCount = n * n * n;
	frame.m_pModel = pModel.get();
	frame.m_pColors = std::make_unique<uint32_t[]>(frame.m_uiVisibleCount);
	frame.m_pPositions = std::make_unique<uint32_t[]>(frame.m_uiVisibleCount);
	uint32_t i = 0;
	for (uint32_t z = 0; z < n; ++z)
		for (uint32_t y = 0; y < n; ++y)
			for (uint32_t x = 0; x < n; ++x, ++i)
			{
				frame.m_pColors[i] = uiColour;
				frame.m_pPositions[i] = x | (y << 8) | (z << 16);
			}
	pModel->m_bLoaded = true;
	return pModel;
}

// Which colour dominates a texel: 0 red, 2 blue, -1 neither (grey, black, sky).
inline int Dominant(uint32_t uiTexel)
{
	const int r = Channel(uiTexel, 0), g = Channel(uiTexel, 1), b = Channel(uiTexel, 2);
	if (r > 2 * g && r > 2 * b && r > 40)
		return 0;
	if (b > 2 * r && b > 2 * g && b > 40)
		return 2;
	return -1;
}

class RenderSceneTest : public RenderTest
{
protected:
	static constexpr glm::uvec3 kGrid{16, 8, 16};

	void StartScene(uint32_t uiSize = 64)
	{
		m_Settings.m_bShadowsEnabled = false;
		StartContext(uiSize, uiSize);
		m_App.GetPlatform().m_pRenderContext = m_pContext.get();
		m_Cells.assign(size_t(kGrid.x) * kGrid.y * kGrid.z, Voxel{});
		m_pWorld = std::make_unique<World>(&m_App);
		m_pPhysics = new PhysicsSystem(m_pWorld.get(), glm::vec3(kGrid), 1, 1000, kGrid);
		m_pPhysics->m_VoxelGrid.SetChunkSlot(0, &m_Cells);
		m_pWorld->m_pPhysicsSystem = m_pPhysics;
		m_pWorld->PreLoad();
		m_pWorld->Initialize();
		m_pRenderSystem = dynamic_cast<RenderSystem*>(m_pWorld->m_pRenderSystem);
		ASSERT_NE(m_pRenderSystem, nullptr);
		// Looking down at the grid from the front; the grid starts at the world origin.
		LookAt(glm::vec3(8.0f, 14.0f, -6.0f), glm::vec3(8.0f, 0.0f, 8.0f));
	}

	void StartOverlay()
	{
		IMGUI_CHECKVERSION();
		m_pImgui = ImGui::CreateContext();
		ImGui::GetIO().IniFilename = nullptr;
		m_Overlay.SetupStyle();
		m_pImContext = std::make_unique<DXImContext>(m_pContext.get());
		m_pImContext->Setup(m_pContext->m_pDevice, d3d12::DXGI_FORMAT_R8G8B8A8_UNORM, 2, 5000, 10000);
		m_pImContext->AttachTo(m_pContext.get());
		m_Overlay.m_pRenderContext = m_pContext.get();
		m_Overlay.m_pContext = m_pImContext.get();
	}

	void TearDown() override
	{
		if (m_pWorld)
		{
			m_pWorld->Unload();
			m_pWorld.reset();
		}
		m_Models.clear();
		if (m_pImContext)
		{
			m_pImContext->Shutdown();
			m_pImContext.reset();
		}
		if (m_pImgui)
			ImGui::DestroyContext(m_pImgui);
		m_App.GetPlatform().m_pRenderContext = nullptr;
		RenderTest::TearDown();
	}

	Entity* AddModel(VoxModel* pModel, const glm::vec3& position, bool bStatic)
	{
		Entity* pEntity = new Entity(m_pWorld.get());
		pEntity->GetTransform()->SetPosition(position, false);
		pEntity->SetStatic(bStatic);
		VoxRenderer* pRenderer = pEntity->AddComponent<VoxRenderer>();
		pRenderer->SetFrame(&pModel->m_Frames[0], false);
		m_pWorld->AddEntity(pEntity);
		return pEntity;
	}

	// One frame in the frame loop's order: overlay start, world ticks with a fixed step, the render step and a
	// present. A display frame shows the voxel image of the frame before it, so Settle runs two.
	void Frame(const std::function<void()>& overlayCode = nullptr)
	{
		m_Overlay.Update();
		m_pContext->Clear();
		m_pWorld->PreTick();
		m_pWorld->Tick(m_fDelta);
		m_pWorld->FixedTick(m_Timer);
		m_pWorld->PostFixedTick(m_Timer);
		if (overlayCode)
			overlayCode();
		m_pWorld->PostTick(m_fDelta);
		m_pWorld->Render(m_Timer);
		// The screen is fully visible: the fade-in is not under test here.
		m_pContext->m_fFade = 1.0f;
		PresentAndWait();
	}
	void Settle(const std::function<void()>& overlayCode = nullptr)
	{
		Frame(overlayCode);
		Frame(overlayCode);
	}

	void LookAt(const glm::vec3& eye, const glm::vec3& target)
	{
		CameraData& camera = m_pContext->m_CameraData;
		const float fAspect = float(m_pContext->m_uiRenderWidth) / float(m_pContext->m_uiRenderHeight);
		const float fFov = glm::radians(60.0f);
		camera.m_Projection = glm::perspectiveLH_NO(fFov, fAspect, 0.1f, 1000.0f);
		camera.m_View = glm::lookAtLH(eye, target, glm::vec3(0, 1, 0));
		camera.m_ViewProjection = camera.m_Projection * camera.m_View;
		camera.m_Orientation = glm::inverse(camera.m_View);
		camera.m_fInvTanHalfFov = 1.0f / std::tan(fFov / 2.0f);
		camera.m_fAspectRatio = fAspect;
		camera.m_vPosition = glm::vec4(eye, 1.0f);
		camera.m_vGridOrigin = glm::vec4(0, 0, 0, 1);
	}

	glm::ivec2 ProjectToPixel(const glm::vec3& point) const
	{
		const glm::vec4 clip = m_pContext->m_CameraData.m_ViewProjection * glm::vec4(point, 1.0f);
		const glm::vec2 ndc = glm::vec2(clip) / clip.w;
		return glm::ivec2(int((ndc.x * 0.5f + 0.5f) * float(m_pContext->m_uiRenderWidth)),
						  int((0.5f - ndc.y * 0.5f) * float(m_pContext->m_uiRenderHeight)));
	}

	std::vector<uint8_t> Screen() { return Read(LastBackBuffer()); }
	uint32_t ScreenAt(const std::vector<uint8_t>& screen, glm::ivec2 pixel) const
	{
		return Texel(screen, m_pContext->m_uiRenderWidth, uint32_t(pixel.x), uint32_t(pixel.y));
	}
	// The render grid as the GPU reads it.
	uint32_t GpuCell(uint32_t x, uint32_t y, uint32_t z) const
	{
		DXMapper* pMapper = m_pContext->m_pVoxelDataMapper;
		return pMapper->GetCpuAddress(pMapper->GetGpuHalf())[x + kGrid.x * (y + kGrid.y * z)];
	}

	tes::test::TestApplication m_App;
	tes::test::FakeGameTimer m_Timer;
	float m_fDelta = 1.0f / 60.0f;
	std::vector<Voxel> m_Cells;
	std::unique_ptr<World> m_pWorld;
	PhysicsSystem* m_pPhysics = nullptr;
	RenderSystem* m_pRenderSystem = nullptr;
	std::vector<std::unique_ptr<VoxModel>> m_Models;
	ImGuiContext* m_pImgui = nullptr;
	ImguiSystem m_Overlay;
	std::unique_ptr<DXImContext> m_pImContext;
};
} // namespace rendertest
