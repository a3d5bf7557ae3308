// World files: the chunked layout (entities stored per chunk, streamed in with their chunk) and the chunk
// system of a flat world.
//
// A world file is outside input. Every member the chunked layout reads is checked for its kind and range
// before anything is built, so a rejected file leaves the world as it was and logs one error line. The
// physics grid spans the resident window: min(chunks, 3) chunks along each axis, so no grid slot is ever left
// without a chunk.
#include "core/serialization/JsonSerializer.h"

#include "core/Application.h"
#include "core/Logger.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/chunk/Chunk.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Bounds that keep a hostile file from making us allocate without limit.
constexpr uint64_t s_uiMaxGridCells = uint64_t(1) << 27;     // resident physics grid (2 GiB of cells)
constexpr uint64_t s_uiMaxChunkCells = uint64_t(1) << 24;    // one chunk (256 MiB of cells)
constexpr uint64_t s_uiMaxChunkCount = uint64_t(1) << 16;    // chunks in one world
constexpr uint32_t s_uiMaxGridAxis = 65535;                  // integrity positions are 16-bit per axis
constexpr uint32_t s_uiMaxParticles = JsonSerializer::s_uiMaxWorldParticles;
// Chunks copy their entity arrays recursively: deeper nesting than this is refused before any copy.
constexpr size_t s_uiMaxChunkJsonDepth = 256;
constexpr uint32_t s_uiFlatChunk = 256;

const rapidjson::Value* Member(const rapidjson::Value& object, const char* szName)
{
	if (!object.IsObject())
		return nullptr;
	auto found = object.FindMember(szName);
	return found != object.MemberEnd() ? &found->value : nullptr;
}

bool ReadUint(const rapidjson::Value* pValue, uint32_t& uiOut)
{
	if (!pValue || !pValue->IsUint())
		return false;
	uiOut = pValue->GetUint();
	return true;
}

bool ReadUintPair(const rapidjson::Value* pValue, glm::uvec2& out)
{
	if (!pValue || !pValue->IsArray() || pValue->Size() < 2)
		return false;
	return ReadUint(&(*pValue)[0], out.x) && ReadUint(&(*pValue)[1], out.y);
}

void RaiseNextEntityId(uint64_t uiMaxId)
{
	// Never lowered; a load on a worker races only with other raises and fetch_adds, which the CAS tolerates.
	uint64_t uiCurrent = Entity::s_uiNextID.load();
	while (uiCurrent <= uiMaxId && !Entity::s_uiNextID.compare_exchange_weak(uiCurrent, uiMaxId + 1))
	{
	}
}

// Nesting depth of a JSON value, found without recursion (the file's nesting is only bounded by its size).
size_t JsonDepth(const rapidjson::Value& root, size_t uiLimit)
{
	std::vector<std::pair<const rapidjson::Value*, size_t>> pending{{&root, 1}};
	size_t uiDeepest = 0;
	while (!pending.empty())
	{
		const auto [pValue, uiDepth] = pending.back();
		pending.pop_back();
		uiDeepest = std::max(uiDeepest, uiDepth);
		if (uiDeepest > uiLimit)
			return uiDeepest;
		if (pValue->IsArray())
			for (const rapidjson::Value& element : pValue->GetArray())
				pending.emplace_back(&element, uiDepth + 1);
		else if (pValue->IsObject())
			for (const auto& member : pValue->GetObject())
				pending.emplace_back(&member.value, uiDepth + 1);
	}
	return uiDeepest;
}

struct ChunkedLayout
{
	std::string sGroundTexture;
	uint32_t uiMaxParticles = 0;
	uint32_t uiVoxelSize = 0;
	uint32_t uiHeight = 0;
	glm::uvec2 chunkGrid{0};
	glm::uvec2 chunkSize{0};
	glm::uvec2 cameraChunk{0};
	const rapidjson::Value* pChunks = nullptr;
};

// Empty when the layout is usable, else what is wrong with it.
std::string CheckChunkedLayout(const rapidjson::Value& root, ChunkedLayout& layout)
{
	const rapidjson::Value* pWorld = Member(root, "World");
	if (!pWorld || !pWorld->IsObject())
		return "no \"World\" object";
	const rapidjson::Value* pGround = Member(*pWorld, "GroundTexture");
	if (!pGround || !pGround->IsString())
		return "\"GroundTexture\" is not a string";
	layout.sGroundTexture = pGround->GetString();

	const rapidjson::Value* pPhysics = Member(*pWorld, "Physics");
	if (!ReadUint(pPhysics ? Member(*pPhysics, "MaxParticles") : nullptr, layout.uiMaxParticles) ||
	    layout.uiMaxParticles > s_uiMaxParticles)
		return "\"MaxParticles\" is not an unsigned integer up to " + std::to_string(s_uiMaxParticles);
	if (!ReadUint(pPhysics ? Member(*pPhysics, "VoxelSize") : nullptr, layout.uiVoxelSize) || layout.uiVoxelSize == 0)
		return "\"VoxelSize\" is not a positive integer";
	const rapidjson::Value* pGridSize = pPhysics ? Member(*pPhysics, "GridSize") : nullptr;
	if (!pGridSize || !pGridSize->IsArray() || pGridSize->Size() < 2 || !ReadUint(&(*pGridSize)[1], layout.uiHeight) ||
	    layout.uiHeight == 0 || layout.uiHeight > s_uiMaxGridAxis)
		return "\"GridSize\" has no usable height";

	const rapidjson::Value* pChunkData = Member(*pWorld, "ChunkData");
	if (!pChunkData || !pChunkData->IsObject())
		return "no \"ChunkData\" object";
	if (!ReadUintPair(Member(*pChunkData, "ChunkGrid"), layout.chunkGrid) || layout.chunkGrid.x == 0 || layout.chunkGrid.y == 0)
		return "\"ChunkGrid\" is not two positive integers";
	if (!ReadUintPair(Member(*pChunkData, "ChunkSize"), layout.chunkSize) || layout.chunkSize.x == 0 || layout.chunkSize.y == 0)
		return "\"ChunkSize\" is not two positive integers";
	if (!ReadUintPair(Member(*pChunkData, "CameraChunkIndex"), layout.cameraChunk))
		return "\"CameraChunkIndex\" is not two unsigned integers";

	const uint64_t uiChunkCount = uint64_t(layout.chunkGrid.x) * layout.chunkGrid.y;
	if (uiChunkCount > s_uiMaxChunkCount)
		return "\"ChunkGrid\" holds more than " + std::to_string(s_uiMaxChunkCount) + " chunks";
	const uint64_t uiGridX = uint64_t(std::min(layout.chunkGrid.x, 3u)) * layout.chunkSize.x;
	const uint64_t uiGridZ = uint64_t(std::min(layout.chunkGrid.y, 3u)) * layout.chunkSize.y;
	if (uint64_t(layout.chunkSize.x) * layout.uiHeight * layout.chunkSize.y > s_uiMaxChunkCells)
		return "a chunk holds more than " + std::to_string(s_uiMaxChunkCells) + " cells";
	if (uiGridX > s_uiMaxGridAxis || uiGridZ > s_uiMaxGridAxis || uiGridX * layout.uiHeight * uiGridZ > s_uiMaxGridCells)
		return "the resident chunk window is too large";
	if (uint64_t(layout.chunkGrid.x) * layout.chunkSize.x > 0xffffffffu || uint64_t(layout.chunkGrid.y) * layout.chunkSize.y > 0xffffffffu)
		return "the world is too large";

	layout.pChunks = Member(*pChunkData, "Chunks");
	if (!layout.pChunks || !layout.pChunks->IsArray())
		return "\"Chunks\" is not an array";
	if (layout.pChunks->Size() != uiChunkCount)
		return "\"Chunks\" holds " + std::to_string(layout.pChunks->Size()) + " chunks, \"ChunkGrid\" names " +
		       std::to_string(uiChunkCount);
	for (const rapidjson::Value& chunk : layout.pChunks->GetArray())
	{
		const rapidjson::Value* pRoots = Member(chunk, "RootEntities");
		if (!pRoots || !pRoots->IsArray())
			return "a chunk has no \"RootEntities\" array";
		if (JsonDepth(*pRoots, s_uiMaxChunkJsonDepth) > s_uiMaxChunkJsonDepth)
			return "a chunk's \"RootEntities\" nest deeper than " + std::to_string(s_uiMaxChunkJsonDepth) + " levels";
	}
	return std::string();
}
}

bool JsonSerializer::ParseChunkedWorld(World* pWorld, const rapidjson::Value& root)
{
	ChunkedLayout layout;
	const std::string sProblem = CheckChunkedLayout(root, layout);
	if (!sProblem.empty())
	{
		LogError("Chunked world rejected: " + sProblem);
		return false;
	}

	pWorld->m_sGroundTexture = layout.sGroundTexture;
	const uint32_t nx = layout.chunkGrid.x;
	const uint32_t nz = layout.chunkGrid.y;
	const glm::uvec3 chunkSize(layout.chunkSize.x, layout.uiHeight, layout.chunkSize.y);
	const glm::vec3 gridSize(float(std::min(nx, 3u) * chunkSize.x), float(chunkSize.y), float(std::min(nz, 3u) * chunkSize.z));
	pWorld->m_pPhysicsSystem = new PhysicsSystem(pWorld, gridSize, layout.uiVoxelSize, layout.uiMaxParticles, chunkSize);
	pWorld->m_pAudioSystem = new AudioSystem(pWorld);

	ChunkSystem::ChunkMap chunks;
	chunks.reserve(size_t(nx) * nz);
	uint64_t uiMaxId = 0;
	Application* pApplication = pWorld->GetApplication();
	const rapidjson::Value& list = *layout.pChunks;
	for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
	{
		const rapidjson::Value& roots = list[i]["RootEntities"];
		uiMaxId = std::max(uiMaxId, GetMaxEntityId(roots));
		const glm::ivec2 coordinates(int(i / nz), int(i % nz));
		Chunk* pChunk = new Chunk(pApplication, pWorld, coordinates, chunkSize, roots);
		if (uint32_t(coordinates.x) == layout.cameraChunk.x && uint32_t(coordinates.y) == layout.cameraChunk.y)
			pChunk->LoadNow();
		chunks[coordinates.x + coordinates.y * int(nx)] = pChunk;
	}
	RaiseNextEntityId(uiMaxId);

	pWorld->m_pChunkSystem = new ChunkSystem(pWorld, std::move(chunks), layout.chunkSize,
	                                         glm::uvec2(nx * layout.chunkSize.x, nz * layout.chunkSize.y));
	return true;
}

void JsonSerializer::CreateFlatChunkSystem(World* pWorld, const glm::uvec2& worldSize)
{
	PhysicsSystem* pPhysics = pWorld->m_pPhysicsSystem;
	if (!pPhysics)
	{
		LogError("Flat world has no physics system for its chunks");
		return;
	}
	// Whole 256-cell chunks, at least one and at most 256 along each axis; a world narrower than one chunk on an
	// axis is one chunk of its own width there, so small scenes keep their small grids. Chunks are as high as the
	// grid, so no cell of the grid lies past its chunk.
	const VoxelGrid& grid = pPhysics->m_VoxelGrid;
	const uint32_t uiChunkX = std::clamp(worldSize.x, 1u, s_uiFlatChunk);
	const uint32_t uiChunkZ = std::clamp(worldSize.y, 1u, s_uiFlatChunk);
	const uint32_t uiColumns = std::clamp(worldSize.x / uiChunkX, 1u, 256u);
	const uint32_t uiRows = std::clamp(worldSize.y / uiChunkZ, 1u, 256u);
	const glm::uvec3 chunkSize(uiChunkX, std::max(grid.m_Size.y, 1u), uiChunkZ);

	// The grid must be exactly the resident window of chunks; a "GridSize" that is not gets a grid that is
	// (its height is kept). Not an error: flat worlds were made before chunks existed.
	const uint32_t uiWindowX = std::min(uiColumns, 3u);
	const uint32_t uiWindowZ = std::min(uiRows, 3u);
	if (grid.m_ChunkSize != chunkSize || grid.m_uiChunksX != uiWindowX || grid.m_uiChunksZ != uiWindowZ ||
	    grid.m_Size.x != uiWindowX * uiChunkX || grid.m_Size.z != uiWindowZ * uiChunkZ)
	{
		const glm::vec3 gridSize(float(uiWindowX * uiChunkX), float(chunkSize.y), float(uiWindowZ * uiChunkZ));
		PhysicsSystem* pResized = new PhysicsSystem(pWorld, gridSize, grid.m_uiVoxelSize, pPhysics->m_uiMaxParticles, chunkSize);
		delete pPhysics;
		pWorld->m_pPhysicsSystem = pResized;
	}

	ChunkSystem::ChunkMap chunks;
	const rapidjson::Value noEntities(rapidjson::kArrayType);
	for (uint32_t z = 0; z < uiRows; ++z)
	{
		for (uint32_t x = 0; x < uiColumns; ++x)
			chunks[int(x + uiColumns * z)] = new Chunk(pWorld->GetApplication(), pWorld, glm::ivec2(x, z), chunkSize, noEntities);
	}
	pWorld->m_pChunkSystem = new ChunkSystem(pWorld, std::move(chunks), glm::uvec2(uiChunkX, uiChunkZ),
	                                         glm::uvec2(uiColumns * uiChunkX, uiRows * uiChunkZ));
}
