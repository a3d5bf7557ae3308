// Models drawn through the engine: each model frame is placed alone in a voxel world, rendered by the real render
// context on lavapipe and read back. The test checks that a character, a monster and a prop show their own
// colours on screen. With TES_CONTENT_SHEET_DIR set it renders every character, monster and prop frame into that
// folder instead (one PNG per frame and a list per group), which tools/content/make_sheets.sh lays out as the
// committed contact sheets.
#include "content/ContentWalk.h"
#include "d3d12/RenderFixture.h"
#include "ecs/EcsTestSupport.h"

#include "core/WINFileSystem.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/VoxModel.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr glm::uvec3 kGrid{64, 48, 64};
constexpr uint32_t kView = 160;

class ModelStage : public rendertest::RenderTest
{
protected:
	void StartStage()
	{
		m_Settings.m_bShadowsEnabled = true;
		StartContext(kView, kView);
		m_App.GetPlatform().m_pRenderContext = m_pContext.get();
		m_pFiles = std::make_unique<WINFileSystem>(&m_App);
		m_pFiles->Initialize();
		m_App.m_pFileSystem = m_pFiles.get();
		m_Cells.assign(size_t(kGrid.x) * kGrid.y * kGrid.z, Voxel{});
		m_pWorld = std::make_unique<World>(&m_App);
		m_pPhysics = new PhysicsSystem(m_pWorld.get(), glm::vec3(kGrid), 1, 1000, kGrid);
		m_pPhysics->m_VoxelGrid.SetChunkSlot(0, &m_Cells);
		m_pWorld->m_pPhysicsSystem = m_pPhysics;
		m_pWorld->PreLoad();
		m_pWorld->Initialize();
		m_pEntity = new Entity(m_pWorld.get());
		m_pWorld->AddEntity(m_pEntity);
		m_pRenderer = m_pEntity->AddComponent<VoxRenderer>();
	}

	void TearDown() override
	{
		if (m_pWorld)
		{
			m_pWorld->Unload();
			m_pWorld.reset();
		}
		m_App.GetResourceManager().ClearCache(m_App.GetResourceManager().m_VoxModels);
		m_App.GetResourceManager().ClearCache(m_App.GetResourceManager().m_Sounds);
		if (m_pFiles)
		{
			m_App.m_pFileSystem = nullptr;
			m_pFiles->Deinitialize();
		}
		m_App.GetPlatform().m_pRenderContext = nullptr;
		RenderTest::TearDown();
	}

	// Shows one frame of the shown model standing on the ground in the middle of the grid, seen from the front and above, and
	// returns the screen (kView x kView texels, red in the lowest byte).
	// The camera keeps one distance for all frames of the model, so the motion shows.
	std::vector<uint8_t> Shoot(VoxModel& model, size_t uiFrame)
	{
		const glm::vec3 size = model.m_Frames[0].m_Size;
		// Bottom layer on y = 1, just above the ground layer.
		const glm::vec3 centre(float(kGrid.x) / 2.0f, 1.0f + std::ceil(size.y / 2.0f), float(kGrid.z) / 2.0f);
		m_pEntity->GetTransform()->SetPosition(centre, false);
		m_pRenderer->SetFrame(&model.m_Frames[uiFrame], false);
		float fReach = 10.0f;
		float fTallest = size.y;
		for (const VoxFrame& frame : model.m_Frames)
		{
			fReach = std::max({fReach, frame.m_Size.x, frame.m_Size.y, frame.m_Size.z});
			fTallest = std::max(fTallest, frame.m_Size.y);
		}
		// Aimed at the middle of the tallest frame, so a frame that rises stays in view.
		const glm::vec3 target(centre.x, 1.0f + fTallest / 2.0f, centre.z);
		const glm::vec3 eye = target + glm::normalize(glm::vec3(0.4f, 0.45f, 1.0f)) * (fReach * 1.6f + 5.0f);
		for (int i = 0; i < 3; ++i)
		{
			LookAt(eye, target);
			Frame();
		}
		return Read(LastBackBuffer());
	}

	void Frame()
	{
		m_pContext->Clear();
		tes::test::RunWorldFrame(*m_pWorld, 1.0f / 60.0f, m_Timer);
		m_pWorld->Render(m_Timer);
		m_pContext->m_fFade = 1.0f;
		PresentAndWait();
	}

	void LookAt(const glm::vec3& eye, const glm::vec3& target)
	{
		CameraData& camera = m_pContext->m_CameraData;
		const float fFov = glm::radians(45.0f);
		camera.m_Projection = glm::perspectiveLH_NO(fFov, 1.0f, 0.1f, 1000.0f);
		camera.m_View = glm::lookAtLH(eye, target, glm::vec3(0, 1, 0));
		camera.m_ViewProjection = camera.m_Projection * camera.m_View;
		camera.m_Orientation = glm::inverse(camera.m_View);
		camera.m_fInvTanHalfFov = 1.0f / std::tan(fFov / 2.0f);
		camera.m_fAspectRatio = 1.0f;
		camera.m_vPosition = glm::vec4(eye, 1.0f);
		camera.m_vGridOrigin = glm::vec4(0, 0, 0, 1);
	}

	class StageApplication : public tes::test::TestApplication
	{
	public:
		using Application::m_pFileSystem;
	};

	StageApplication m_App;
	std::unique_ptr<WINFileSystem> m_pFiles;
	tes::test::FakeGameTimer m_Timer;
	std::vector<Voxel> m_Cells;
	std::unique_ptr<World> m_pWorld;
	PhysicsSystem* m_pPhysics = nullptr;
	Entity* m_pEntity = nullptr;
	VoxRenderer* m_pRenderer = nullptr;
};

// How many screen texels are close to one of the model's own palette colours (not ground, not sky).
int TexelsOfModelColours(const std::vector<uint8_t>& screen, const VoxFrame& frame, int iMinDistance = 40)
{
	int iCount = 0;
	for (size_t t = 0; t + 3 < screen.size(); t += 4)
	{
		const int r = screen[t], g = screen[t + 1], b = screen[t + 2];
		for (uint32_t i = 0; i < frame.m_uiVisibleCount; i += 7)
		{
			const uint32_t c = frame.m_pColors[i];
			const int dr = r - int(c & 0xFF), dg = g - int(c >> 8 & 0xFF), db = b - int(c >> 16 & 0xFF);
			if (std::abs(dr) + std::abs(dg) + std::abs(db) < iMinDistance)
			{
				++iCount;
				break;
			}
		}
	}
	return iCount;
}

struct SheetGroup
{
	std::string m_sName;
	std::vector<std::string> m_Paths;
};

std::vector<SheetGroup> SheetGroups(const fs::path& root)
{
	SheetGroup characters{"characters", {}}, monsters{"monsters", {}}, props{"props", {}};
	for (const std::string& sPath : content::FilesUnderContent(root, ".vox"))
	{
		if (sPath.rfind("Content/Character_Models/Player/", 0) == 0)
			characters.m_Paths.push_back(sPath);
		else if (sPath.rfind("Content/Character_Models/", 0) == 0 || sPath.rfind("Content/Ogre/", 0) == 0)
			monsters.m_Paths.push_back(sPath);
		else
			props.m_Paths.push_back(sPath);
	}
	return {characters, monsters, props};
}
} // namespace

TEST_F(ModelStage, ACharacterAMonsterAndAPropShowTheirOwnColoursOnScreen)
{
	StartStage();
	for (const char* szPath : {"Content/Character_Models/Player/Main_Char_Female_Walk_FastPaced.anim.vox",
			 "Content/Character_Models/Spider/Spider_Attack.anim.vox", "Content/Models/Props/Barrel.vox"})
	{
		VoxModel* pModel = m_App.GetResourceManager().GetVoxModel(szPath);
		ASSERT_TRUE(pModel->m_bLoaded) << szPath;
		m_pRenderer->SetModel(pModel); // adopts the reference GetVoxModel gave
		const VoxFrame& frame = pModel->m_Frames.back();
		const std::vector<uint8_t> screen = Shoot(*pModel, pModel->m_Frames.size() - 1);
		// At least one texel in a hundred shows one of the model's own colours (not ground, not sky).
		EXPECT_GT(TexelsOfModelColours(screen, frame), int(kView * kView / 100)) << szPath;
		// Showing nothing gives the model's reference back.
		m_pRenderer->SetFrame(nullptr, false);
	}
}

TEST_F(ModelStage, WritesContactSheetFramesWhenAskedTo)
{
	const char* szDir = std::getenv("TES_CONTENT_SHEET_DIR");
	if (!szDir)
		GTEST_SKIP() << "TES_CONTENT_SHEET_DIR is not set; tools/content/make_sheets.sh sets it";
	const fs::path out = fs::absolute(szDir);
	StartStage();
	for (const SheetGroup& group : SheetGroups(TES_SOURCE_DIR))
	{
		fs::create_directories(out / group.m_sName);
		std::ofstream list(out / (group.m_sName + ".txt"));
		int iShot = 0;
		for (const std::string& sPath : group.m_Paths)
		{
			VoxModel* pModel = m_App.GetResourceManager().GetVoxModel(sPath);
			ASSERT_TRUE(pModel->m_bLoaded) << sPath;
			m_pRenderer->SetModel(pModel);
			for (size_t i = 0; i < pModel->m_Frames.size() && i < 8; ++i)
			{
				std::vector<uint8_t> screen = Shoot(*pModel, i);
				for (size_t t = 3; t < screen.size(); t += 4)
					screen[t] = 255;
				const std::string sFile = group.m_sName + "/" + std::to_string(iShot++) + ".png";
				ASSERT_NE(stbi_write_png((out / sFile).string().c_str(), int(kView), int(kView), 4, screen.data(),
							  int(kView) * 4),
					0);
				list << sPath << ";" << i << ";" << pModel->m_Frames.size() << ";" << sFile << "\n";
			}
			m_pRenderer->SetFrame(nullptr, false);
		}
	}
}
