// World files: reading the file, choosing the layout by "Version", and building the flat layout.
//
// A world file is outside input. The flat layout is checked whole before anything is made (members, kinds,
// sizes, nesting, counts), so a rejected file leaves the world as it was; every rejection of a malformed
// file is logged under "JsonSerializer". A wrong extension, a missing file, a missing "Version" and a
// version between the two layouts are refused without a line here (World::OpenWorld logs the path).
#include "core/serialization/JsonSerializer.h"

#include "core/FileSystem.h"
#include "core/Settings.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include <rapidjson/error/en.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double s_dFlatVersionMax = 1.02;
constexpr double s_dChunkedVersionMin = 1.1;

const rapidjson::Value* FindMember(const rapidjson::Value& object, const char* szName)
{
	if (!object.IsObject())
		return nullptr;
	const auto it = object.FindMember(szName);
	return it != object.MemberEnd() ? &it->value : nullptr;
}

// Walks entity trees without recursion and checks what reading them relies on: objects with a string
// "EntityType", a non-negative integer "ID" when present, a "Components" array of objects with a string
// "ComponentType", and a "Children" array of the same; at most the given depth and entity count.
bool CheckEntityTrees(const rapidjson::Value& roots, unsigned uiMaxDepth, size_t uiMaxEntities, std::string& sError)
{
	struct Level
	{
		const rapidjson::Value* m_pArray;
		unsigned m_uiDepth;
	};
	std::vector<Level> stack{{&roots, 0}};
	size_t uiEntities = 0;
	while (!stack.empty())
	{
		const Level level = stack.back();
		stack.pop_back();
		if (level.m_uiDepth >= uiMaxDepth)
		{
			if (!level.m_pArray->Empty())
			{
				sError = "entities are nested too deeply";
				return false;
			}
			continue;
		}
		for (const rapidjson::Value& entity : level.m_pArray->GetArray())
		{
			if (++uiEntities > uiMaxEntities)
			{
				sError = "too many entities";
				return false;
			}
			if (!entity.IsObject())
			{
				sError = "an entity is not an object";
				return false;
			}
			const rapidjson::Value* pType = FindMember(entity, "EntityType");
			if (!pType || !pType->IsString())
			{
				sError = "an entity has no \"EntityType\" string";
				return false;
			}
			const rapidjson::Value* pId = FindMember(entity, "ID");
			if (pId && !pId->IsUint64())
			{
				sError = "an entity \"ID\" is not a non-negative integer";
				return false;
			}
			const rapidjson::Value* pComponents = FindMember(entity, "Components");
			if (!pComponents || !pComponents->IsArray())
			{
				sError = "an entity has no \"Components\" array";
				return false;
			}
			for (const rapidjson::Value& component : pComponents->GetArray())
			{
				const rapidjson::Value* pComponentType = FindMember(component, "ComponentType");
				if (!pComponentType || !pComponentType->IsString())
				{
					sError = "a component has no \"ComponentType\" string";
					return false;
				}
			}
			const rapidjson::Value* pChildren = FindMember(entity, "Children");
			if (!pChildren || !pChildren->IsArray())
			{
				sError = "an entity has no \"Children\" array";
				return false;
			}
			stack.push_back({pChildren, level.m_uiDepth + 1});
		}
	}
	return true;
}

// A grid size element: any number, finite, not negative and not above the limit.
bool ReadGridElement(const rapidjson::Value& json, double dMax, double& dOut)
{
	if (!json.IsNumber())
		return false;
	dOut = json.GetDouble();
	return std::isfinite(dOut) && dOut >= 0.0 && dOut <= dMax;
}

// Raises the entity ID counter above uiMaxId; never lowers it. Other threads may be taking IDs meanwhile.
void RaiseNextEntityId(uint64_t uiMaxId)
{
	if (uiMaxId == std::numeric_limits<uint64_t>::max())
		return;
	uint64_t uiNext = Entity::s_uiNextID.load(std::memory_order_relaxed);
	while (uiNext <= uiMaxId &&
		!Entity::s_uiNextID.compare_exchange_weak(uiNext, uiMaxId + 1, std::memory_order_relaxed))
	{
	}
}
} // namespace

bool JsonSerializer::LoadWorld(World* pWorld, const std::string& sPath)
{
	if (!pWorld)
		return false;
	const size_t uiDot = sPath.rfind('.');
	const std::string sExtension = uiDot == std::string::npos ? sPath : sPath.substr(uiDot + 1);
	const std::string sWanted = m_pSettings ? m_pSettings->m_sWorldFileExtension : std::string("wld");
	if (sExtension != sWanted)
		return false;

	std::string sText;
	int iError = 0;
	switch (GetFiles().ReadWholeFile(sPath, sText, s_uiMaxWorldFileBytes, 0, &iError))
	{
	case E_FileRead::FR_MISSING:
		return false;
	case E_FileRead::FR_UNREADABLE:
		LogError("Failed to read world file: " + sPath + " (" + FileSystem::DescribeOpenError(iError) + ")");
		return false;
	case E_FileRead::FR_TOO_LARGE:
		LogError("World file is too large or has no size: " + sPath);
		return false;
	case E_FileRead::FR_OK:
		break;
	}

	// The iterative parser keeps deeply nested input off the call stack.
	rapidjson::Document document;
	document.Parse<rapidjson::kParseIterativeFlag>(sText.data(), sText.size());
	if (document.HasParseError())
	{
		char szOffset[32];
		std::snprintf(szOffset, sizeof(szOffset), "%zu", document.GetErrorOffset());
		LogError("Failed to parse world file: " + sPath + " (" + rapidjson::GetParseError_En(document.GetParseError()) +
			" at offset " + szOffset + ")");
		return false;
	}
	return ParseWorld(pWorld, document);
}

bool JsonSerializer::ParseWorld(World* pWorld, const rapidjson::Value& root)
{
	if (!pWorld)
		return false;
	if (!root.IsObject())
	{
		LogError("Failed to load world: the root is not an object");
		return false;
	}
	const rapidjson::Value* pVersion = FindMember(root, "Version");
	if (!pVersion)
		return false;
	if (!pVersion->IsNumber())
	{
		LogError("Failed to load world: \"Version\" is not a number");
		return false;
	}
	const double dVersion = pVersion->GetDouble();
	if (dVersion >= s_dChunkedVersionMin)
		return ParseChunkedWorld(pWorld, root);
	if (dVersion > s_dFlatVersionMax)
		return false;
	return ParseFlatWorld(pWorld, root);
}

bool JsonSerializer::ParseFlatWorld(World* pWorld, const rapidjson::Value& root)
{
	// Everything is checked before the first thing is made.
	auto reject = [this](const std::string& sWhy) {
		LogError("Failed to load world: " + sWhy);
		return false;
	};
	const rapidjson::Value* pWorldJson = FindMember(root, "World");
	if (!pWorldJson || !pWorldJson->IsObject())
		return reject("no \"World\" object");
	const rapidjson::Value* pGround = FindMember(*pWorldJson, "GroundTexture");
	if (!pGround || !pGround->IsString())
		return reject("no \"GroundTexture\" string");
	const rapidjson::Value* pPhysics = FindMember(*pWorldJson, "Physics");
	if (!pPhysics || !pPhysics->IsObject())
		return reject("no \"Physics\" object");
	const rapidjson::Value* pMaxParticles = FindMember(*pPhysics, "MaxParticles");
	if (!pMaxParticles || !pMaxParticles->IsUint() || pMaxParticles->GetUint() > s_uiMaxWorldParticles)
		return reject("\"MaxParticles\" is not an unsigned integer within limits");
	const rapidjson::Value* pVoxelSize = FindMember(*pPhysics, "VoxelSize");
	if (!pVoxelSize || !pVoxelSize->IsUint())
		return reject("\"VoxelSize\" is not an unsigned integer");
	const rapidjson::Value* pGridSize = FindMember(*pPhysics, "GridSize");
	if (!pGridSize || !pGridSize->IsArray() || pGridSize->Size() < 3)
		return reject("\"GridSize\" is not an array of three numbers");
	double gridSize[3] = {};
	for (rapidjson::SizeType i = 0; i < 3; ++i)
	{
		if (!ReadGridElement((*pGridSize)[i], s_dMaxWorldGridSize, gridSize[i]))
			return reject("\"GridSize\" holds a number that is not a size within limits");
	}
	const rapidjson::Value* pRoots = FindMember(*pWorldJson, "RootEntities");
	if (!pRoots || !pRoots->IsArray())
		return reject("no \"RootEntities\" array");
	std::string sError;
	if (!CheckEntityTrees(*pRoots, s_uiMaxEntityDepth, s_uiMaxWorldEntities, sError))
		return reject(sError);

	pWorld->m_sGroundTexture.assign(pGround->GetString(), pGround->GetStringLength());
	const glm::vec3 grid{float(gridSize[0]), float(gridSize[1]), float(gridSize[2])};
	pWorld->m_pPhysicsSystem =
		new PhysicsSystem(pWorld, grid, pVoxelSize->GetUint(), pMaxParticles->GetUint(), glm::uvec3(256, 128, 256));
	pWorld->m_pAudioSystem = new AudioSystem(pWorld);

	RaiseNextEntityId(GetMaxEntityId(*pRoots));
	for (const rapidjson::Value& element : pRoots->GetArray())
		RegisterEntityTree(pWorld, ReadEntity(element, pWorld, nullptr));

	CreateFlatChunkSystem(pWorld, glm::uvec2(unsigned(gridSize[0]), unsigned(gridSize[2])));
	return true;
}
