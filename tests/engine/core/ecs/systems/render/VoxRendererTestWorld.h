#pragma once
// A world with a physics grid of test-owned cells, a plain CPU render grid (guarded by sentinel cells on both
// sides), a baker over them, and helpers that build voxel models in code or as .vox files in memory.
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/VoxAnimator.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/ecs/systems/render/VoxelBaker.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/resources/ResourceManager.h"
#include "core/resources/SoundReference.h"
#include "core/resources/VoxModel.h"
#include "ecs/EcsTestSupport.h"
#include "resources/ResourceFakes.h"
#include "resources/VoxFileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace voxtest
{
struct ModelVoxel
{
	uint8_t x, y, z;
	uint32_t uiColor;
};

// Counts the sounds the audio system starts, by path.
class PlayCountingAudio : public tes::test::FakeAudioContext
{
public:
	void Play(FMODSoundReference* pSound, AudioChannel*& pChannel, const glm::vec3&, float, bool) override
	{
		m_Played.push_back(pSound ? pSound->m_sPath : std::string());
	}
	std::vector<std::string> m_Played;
};

class VoxWorld
{
public:
	static constexpr size_t kGuard = 64;
	static constexpr uint32_t kSentinel = 0xdeadbeefu;

	explicit VoxWorld(glm::uvec3 size = glm::uvec3(16, 8, 16))
		: m_Size(size), m_Cells(size_t(size.x) * size.y * size.z), m_Storage(CellCount() + 2 * kGuard, kSentinel)
	{
		std::fill(m_Storage.begin() + kGuard, m_Storage.end() - kGuard, 0u);
		m_Render.m_pVoxelData = m_Storage.data() + kGuard;
		m_Render.m_GridSize = size;
		m_Render.ClearVoxelDataDirty();
		m_App.GetPlatform().m_pAudioContext = &m_Audio;
		m_pWorld = std::make_unique<World>(&m_App);
		m_pPhysics = new PhysicsSystem(m_pWorld.get(), glm::vec3(size), 1, 100, size);
		m_pPhysics->m_VoxelGrid.SetChunkSlot(0, &m_Cells);
		m_pWorld->m_pPhysicsSystem = m_pPhysics;
		m_pAudioSystem = new AudioSystem(m_pWorld.get());
		m_pWorld->m_pAudioSystem = m_pAudioSystem;
		m_pWorld->PreLoad();
		m_pWorld->Initialize();
		m_pBaker = std::make_unique<VoxelBaker>(&m_Render, nullptr, m_pPhysics);
	}

	~VoxWorld()
	{
		m_pWorld->Unload();
		m_pWorld.reset();
		m_App.GetPlatform().m_pAudioContext = nullptr;
		for (VoxModel* pModel : m_OwnModels)
			delete pModel;
	}

	size_t CellCount() const { return size_t(m_Size.x) * m_Size.y * m_Size.z; }
	uint32_t* Grid() { return m_Render.m_pVoxelData; }
	uint32_t& At(uint32_t x, uint32_t y, uint32_t z) { return Grid()[x + m_Size.x * (y + m_Size.y * z)]; }
	Voxel& Cell(uint32_t x, uint32_t y, uint32_t z) { return *m_pPhysics->m_VoxelGrid.GetVoxel(x, y, z); }
	std::vector<uint32_t> Snapshot() const { return m_Storage; }
	bool GuardsIntact() const
	{
		for (size_t i = 0; i < kGuard; ++i)
			if (m_Storage[i] != kSentinel || m_Storage[m_Storage.size() - 1 - i] != kSentinel)
				return false;
		return true;
	}
	// Non-empty cells as (x, y, z) -> value.
	std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> Filled()
	{
		std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> cells;
		for (uint32_t z = 0; z < m_Size.z; ++z)
			for (uint32_t y = 0; y < m_Size.y; ++y)
				for (uint32_t x = 0; x < m_Size.x; ++x)
					if (At(x, y, z) != 0)
						cells[{x, y, z}] = At(x, y, z);
		return cells;
	}

	// A model built in code, owned by the test (never cached). Each frame: its size and voxels.
	VoxModel* MakeModel(const std::vector<std::pair<glm::vec3, std::vector<ModelVoxel>>>& frames,
	                    const std::vector<glm::vec3>& minCorners = {})
	{
		VoxModel* pModel = new VoxModel("code-model-" + std::to_string(m_OwnModels.size()));
		pModel->m_bLoaded = true;
		pModel->m_Frames.resize(frames.size());
		for (size_t f = 0; f < frames.size(); ++f)
		{
			VoxFrame& frame = pModel->m_Frames[f];
			frame.m_pModel = pModel;
			frame.m_Size = frames[f].first;
			frame.m_MinCorner = f < minCorners.size() ? minCorners[f] : glm::vec3(0.0f);
			const auto& voxels = frames[f].second;
			frame.m_uiVoxelCount = frame.m_uiVisibleCount = uint32_t(voxels.size());
			frame.m_pColors = std::make_unique<uint32_t[]>(voxels.size());
			frame.m_pPositions = std::make_unique<uint32_t[]>(voxels.size());
			for (size_t i = 0; i < voxels.size(); ++i)
			{
				frame.m_pColors[i] = voxels[i].uiColor;
				frame.m_pPositions[i] = uint32_t(voxels[i].x) | uint32_t(voxels[i].y) << 8 | uint32_t(voxels[i].z) << 16;
			}
		}
		m_OwnModels.push_back(pModel);
		return pModel;
	}
	// A solid box of one colour, as a one-frame model.
	VoxModel* MakeBox(glm::uvec3 size, uint32_t uiColor)
	{
		std::vector<ModelVoxel> voxels;
		for (uint32_t z = 0; z < size.z; ++z)
			for (uint32_t y = 0; y < size.y; ++y)
				for (uint32_t x = 0; x < size.x; ++x)
					voxels.push_back({uint8_t(x), uint8_t(y), uint8_t(z), uiColor});
		return MakeModel({{glm::vec3(size), voxels}});
	}

	// An entity with a renderer showing the frame (no reference taken: the test owns the model).
	VoxRenderer* AddRenderer(glm::vec3 position, VoxFrame* pFrame, bool bStatic = false)
	{
		Entity* pEntity = new Entity(m_pWorld.get());
		pEntity->SetStatic(bStatic);
		pEntity->GetTransform()->SetPosition(position, false);
		m_pWorld->AddEntity(pEntity);
		VoxRenderer* pRenderer = pEntity->AddComponent<VoxRenderer>();
		pRenderer->m_pFrame = pFrame;
		return pRenderer;
	}

	void Frame() { tes::test::RunWorldFrame(*m_pWorld, 1.0f / 60.0f, m_Timer); }

	// Writes a .vox file of the frames into memory (palette index i + 1 for frame i's voxels).
	void AddVoxFile(const std::string& sPath, const std::vector<std::vector<tes::test::VoxVoxel>>& frames, int iSize = 4)
	{
		tes::test::VoxFileBuilder builder;
		for (const auto& voxels : frames)
			builder.Model(iSize, iSize, iSize, voxels);
		m_App.m_Files.AddFile(sPath, builder.Build());
	}
	int RefCount(const std::string& sPath)
	{
		auto it = m_App.GetResourceManager().m_VoxModels.find(sPath);
		return it == m_App.GetResourceManager().m_VoxModels.end() ? 0 : it->second->m_iRefCount;
	}

	glm::uvec3 m_Size;
	PlayCountingAudio m_Audio; // outlives the application, whose sound cache releases through it
	tes::test::ResourceTestApp m_App;
	RenderContext m_Render;
	std::vector<Voxel> m_Cells;
	std::vector<uint32_t> m_Storage;
	std::vector<VoxModel*> m_OwnModels;
	std::unique_ptr<World> m_pWorld;
	PhysicsSystem* m_pPhysics = nullptr;
	AudioSystem* m_pAudioSystem = nullptr;
	std::unique_ptr<VoxelBaker> m_pBaker;
	tes::test::FakeGameTimer m_Timer;
};
} // namespace voxtest
