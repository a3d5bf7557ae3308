#pragma once
// A world of small chunks streamed around its main camera, with real job workers and a fake render grid.
#include "ecs/EcsTestSupport.h"

#include "core/Logger.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/Chunk.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/chunk/RenderGridHalves.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/threading/JobManager.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tes::test
{
// Two halves of plain memory; Flip swaps them when double-buffered.
class FakeRenderGridHalves : public RenderGridHalves
{
public:
	explicit FakeRenderGridHalves(uint64_t uiCells, bool bDouble = true) : m_bDouble(bDouble)
	{
		m_Halves[0].assign(uiCells, 0);
		m_Halves[1].assign(uiCells, 0);
	}
	uint32_t* GetWriteHalf() override { return m_Halves[m_iCurrent].data(); }
	uint32_t* GetNextHalf() override { return m_bDouble ? m_Halves[1 - m_iCurrent].data() : nullptr; }
	uint64_t GetCellCount() const override { return m_Halves[0].size(); }
	void Flip() override
	{
		++m_iFlips;
		if (m_bDouble)
			m_iCurrent = 1 - m_iCurrent;
	}

	std::vector<uint32_t> m_Halves[2];
	int m_iCurrent = 0;
	int m_iFlips = 0;
	bool m_bDouble;
};

inline Voxel MakeVoxel(uint8_t bActive, uint32_t uiColor, uint64_t uiOwner = 0)
{
	Voxel voxel;
	std::memset(&voxel, 0, sizeof(voxel));
	voxel.m_bActive = bActive;
	voxel.m_uiColor = uiColor;
	voxel.m_uiOwnerID = uiOwner;
	return voxel;
}

// The colour that marks cell (1, 1, 1) of the chunk at (x, z).
inline uint32_t MarkOf(int x, int z) { return 0xff000000u | uint32_t(0x100 + x * 16 + z); }

class ChunkTestWorld
{
public:
	ChunkTestWorld(glm::uvec2 chunkGrid, glm::uvec3 chunkSize, glm::vec3 cameraStart, bool bDoubleBuffered = true)
		: m_ChunkGrid(chunkGrid), m_ChunkSize(chunkSize)
	{
		m_App.GetJobManager().Start();
		m_pWorld = std::make_unique<World>(&m_App);
		const glm::vec3 gridSize(float(std::min(chunkGrid.x, 3u) * chunkSize.x), float(chunkSize.y),
		                         float(std::min(chunkGrid.y, 3u) * chunkSize.z));
		m_pWorld->m_pPhysicsSystem = new PhysicsSystem(m_pWorld.get(), gridSize, 1, 100, chunkSize);
		ChunkSystem::ChunkMap chunks;
		const rapidjson::Value noEntities(rapidjson::kArrayType);
		for (uint32_t x = 0; x < chunkGrid.x; ++x)
			for (uint32_t z = 0; z < chunkGrid.y; ++z)
			{
				Chunk* pChunk = new Chunk(&m_App, m_pWorld.get(), glm::ivec2(x, z), chunkSize, noEntities);
				// Unloaded chunks carry runs whose cell (1, 1, 1) names them; their first load decodes them.
				pChunk->CreateCells();
				pChunk->FillGroundLayer();
				pChunk->m_Voxels[Index(1, 1, 1)] = MakeVoxel(1, MarkOf(int(x), int(z)));
				pChunk->EncodeVoxels();
				chunks[int(x + chunkGrid.x * z)] = pChunk;
			}
		m_pChunks = new ChunkSystem(m_pWorld.get(), std::move(chunks), glm::uvec2(chunkSize.x, chunkSize.z),
		                            glm::uvec2(chunkGrid.x * chunkSize.x, chunkGrid.y * chunkSize.z));
		m_pWorld->m_pChunkSystem = m_pChunks;
		m_pHalves = std::make_unique<FakeRenderGridHalves>(Physics()->m_VoxelGrid.m_uiVoxelCount, bDoubleBuffered);
		m_pChunks->SetRenderGridHalves(m_pHalves.get());
		m_pChunks->m_vCameraOffset = cameraStart;
		m_pWorld->PreLoad();
		m_pWorld->Initialize();
		// Chunks loaded synchronously painted only their ground: mark them now as the runs do for the others.
		for (auto& [iKey, pChunk] : m_pChunks->m_Chunks)
			if (pChunk->m_bLoaded)
				pChunk->m_Voxels[Index(1, 1, 1)] = MakeVoxel(1, MarkOf(pChunk->m_vCoordinates.x, pChunk->m_vCoordinates.y));
	}

	~ChunkTestWorld()
	{
		m_pWorld->Unload();
		m_pWorld.reset();
		m_App.GetJobManager().Stop();
	}

	size_t Index(uint32_t x, uint32_t y, uint32_t z) const { return x + m_ChunkSize.x * (y + size_t(m_ChunkSize.y) * z); }
	PhysicsSystem* Physics() const { return m_pWorld->m_pPhysicsSystem; }
	VoxelGrid& Grid() const { return Physics()->m_VoxelGrid; }
	Chunk* At(int x, int z) const { return m_pChunks->GetChunk(x, z); }

	void Frame()
	{
		RunWorldFrame(*m_pWorld, 1.0f / 60.0f, m_Timer);
		m_App.GetJobManager().ProcessFinishedJobs();
	}
	// Frames until no window change is pending (false if that takes more than a few seconds).
	bool Settle()
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		do
		{
			Frame();
			if (m_pChunks->m_UpdateGroups.empty())
				return true;
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		} while (std::chrono::steady_clock::now() < deadline);
		return false;
	}
	void MoveCamera(glm::vec3 position) { m_pChunks->m_vCameraOffset = position; }

	// Colour of render cell (x, y, z) in the half the engine writes now.
	uint32_t RenderCell(uint32_t x, uint32_t y, uint32_t z) const
	{
		const glm::uvec3 size = Grid().m_Size;
		return m_pHalves->m_Halves[m_pHalves->m_iCurrent][x + size.x * (y + size_t(size.y) * z)];
	}
	bool Logged(const std::string& sMessage)
	{
		for (const LogMessage& message : m_App.GetLogger().TakeSnapshot().m_Messages)
			if (message.m_sMessage == sMessage)
				return true;
		return false;
	}

	TestApplication m_App;
	glm::uvec2 m_ChunkGrid;
	glm::uvec3 m_ChunkSize;
	std::unique_ptr<World> m_pWorld;
	ChunkSystem* m_pChunks = nullptr;
	std::unique_ptr<FakeRenderGridHalves> m_pHalves;
	FakeGameTimer m_Timer;
};
}
