// The entity side of a chunk: which root entities belong to it, saving them when it unloads and reading them
// back when it loads.
#include "core/ecs/systems/chunk/Chunk.h"

#include "core/ecs/Camera.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/serialization/JsonSerializer.h"

#include <algorithm>
#include <cmath>

void Chunk::FindEntitiesInChunk(const std::vector<Entity*>& candidates, EntityList& found) const
{
	const ChunkSystem* pSystem = m_pWorld ? m_pWorld->m_pChunkSystem : nullptr;
	const uint32_t uiColumns = pSystem ? pSystem->m_uiChunkColumns : 1;
	const uint32_t uiRows = pSystem ? pSystem->m_uiChunkRows : 1;
	const float fGridY = m_pWorld && m_pWorld->m_pPhysicsSystem ? float(m_pWorld->m_pPhysicsSystem->m_VoxelGrid.m_Size.y) : float(m_Size.y);
	const float W = float(m_Size.x);
	const float D = float(m_Size.z);
	for (Entity* pEntity : candidates)
	{
		// The main camera anchors the window (offset or not): it never leaves the world with a chunk.
		if (!pEntity || pEntity->GetParent() || pEntity == static_cast<Entity*>(m_pWorld->m_pMainCamera))
			continue;
		const glm::vec3 p = pEntity->GetTransform()->GetPosition();
		const glm::ivec2 c(ChunkSystem::ClampChunkCoordinate(p.x, m_Size.x, uiColumns), ChunkSystem::ClampChunkCoordinate(p.z, m_Size.z, uiRows));
		bool bBelongs = c == m_vCoordinates;
		bool bMayDelete = true;
		if (pEntity->IsStatic())
		{
			// The model's world box, widened along x and z by a box collider.
			glm::vec3 boxMin(0.0f);
			glm::vec3 boxMax(0.0f);
			if (VoxRenderer* pRenderer = pEntity->GetComponent<VoxRenderer>())
			{
				const AABB bounds = pRenderer->GetWorldBounds();
				boxMin = bounds.m_Min;
				boxMax = bounds.m_Max;
			}
			if (BoxCollider* pCollider = pEntity->GetComponent<BoxCollider>())
			{
				const glm::vec3 colliderMin = pCollider->GetMin();
				const glm::vec3 colliderMax = pCollider->GetMax();
				boxMin.x = std::min(boxMin.x, colliderMin.x);
				boxMin.z = std::min(boxMin.z, colliderMin.z);
				boxMax.x = std::max(boxMax.x, colliderMax.x);
				boxMax.z = std::max(boxMax.z, colliderMax.z);
			}
			const int ex = int(std::min(std::floor((boxMax.x - boxMin.x) / W), float(uiColumns))) + 1;
			const int ez = int(std::min(std::floor((boxMax.z - boxMin.z) / D), float(uiRows))) + 1;
			bool bStop = false;
			for (int i = -ex; i <= ex && !bStop; ++i)
			{
				for (int j = -ez; j <= ez && !bStop; ++j)
				{
					const int x = c.x + i;
					const int z = c.y + j;
					if (x < 0 || z < 0 || x >= int(uiColumns) || z >= int(uiRows))
						continue;
					const bool bOverlaps = boxMax.x > float(x) * W && boxMin.x < float(x + 1) * W && boxMax.y > 0.0f &&
					                       boxMin.y < fGridY && boxMax.z > float(z) * D && boxMin.z < float(z + 1) * D;
					if (!bOverlaps)
						continue;
					if (glm::ivec2(x, z) == m_vCoordinates)
						bBelongs = true;
					else if (const Chunk* pOther = pSystem ? pSystem->GetChunk(x, z) : nullptr;
					         pOther && pOther->m_bLoaded && !pOther->m_bUnloading)
						bMayDelete = false;
					bStop = bBelongs && !bMayDelete;
				}
			}
		}
		if (bBelongs)
			found.emplace_back(pEntity, bMayDelete);
	}
}

void Chunk::SaveAndDeleteEntities(const EntityList& entities)
{
	// Written into a scratch document first: the chunk's pool is then emptied before the new list is copied
	// in, so repeated unloads do not pile up old lists in a pool that never frees single values.
	rapidjson::Document saved(rapidjson::kArrayType);
	for (const auto& [pEntity, bMayDelete] : entities)
	{
		rapidjson::Value entity(rapidjson::kObjectType);
		if (m_pSerializer)
			m_pSerializer->WriteEntity(pEntity, entity, saved.GetAllocator());
		saved.PushBack(entity, saved.GetAllocator());
		if (bMayDelete && !pEntity->m_bPersistent && !pEntity->m_bDestroyed)
			m_pWorld->RemoveEntity(pEntity);
	}
	m_RootEntities.SetArray();
	m_Allocator.Clear();
	m_RootEntities.CopyFrom(saved, m_Allocator);
}

void Chunk::LoadEntities()
{
	if (!m_pSerializer || !m_pWorld)
		return;
	for (const rapidjson::Value& value : m_RootEntities.GetArray())
	{
		Entity* pEntity = m_pSerializer->ReadEntity(value, m_pWorld, nullptr);
		if (!pEntity)
			continue;
		if (!pEntity->m_bPersistent || m_bFirstLoad)
		{
			if (!pEntity->IsStatic())
			{
				m_pSerializer->RegisterEntityTree(m_pWorld, pEntity);
				MarkForceRebake(pEntity, true);
			}
			else if (Entity* pLiving = m_pWorld->FindEntityAll(pEntity->GetID()))
			{
				// Another loaded chunk kept it in the world: the living one stays, the copy goes.
				MarkForceRebake(pLiving, m_bFirstLoad);
				DestroyEntityTree(pEntity);
				continue;
			}
			else
			{
				m_pSerializer->RegisterEntityTree(m_pWorld, pEntity);
			}
			if (!m_bFirstLoad)
				MarkChunkOwned(pEntity);
		}
		else
		{
			// A persistent entity never left the world: refresh the living one, drop the copy.
			if (!pEntity->IsStatic())
			{
				if (Entity* pLiving = m_pWorld->FindEntity(pEntity->GetID()))
					MarkForceRebake(pLiving, true);
			}
			DestroyEntityTree(pEntity);
		}
	}
}

void Chunk::UpdateEntities()
{
	if (!m_pWorld)
		return;
	EntityList found;
	FindEntitiesInChunk(m_pWorld->m_Entities, found);
	for (const auto& [pEntity, bMayDelete] : found)
	{
		if (!pEntity->IsStatic())
			MarkForceRebake(pEntity, true);
	}
}

void Chunk::MarkForceRebake(Entity* pEntity, bool bFlag)
{
	if (!pEntity)
		return;
	if (bFlag)
	{
		if (VoxRenderer* pRenderer = pEntity->GetComponent<VoxRenderer>())
			pRenderer->m_bForceRebake = true;
	}
	for (Entity* pChild : pEntity->m_Children)
		MarkForceRebake(pChild, bFlag);
}

void Chunk::MarkChunkOwned(Entity* pEntity)
{
	if (!pEntity)
		return;
	// The first component whose type is exactly VoxRenderer: its model comes back with the chunk's cells.
	const rttr::type renderer = rttr::type::get<VoxRenderer>();
	bool bMarked = false;
	for (const std::vector<Component*>* pList : {&pEntity->m_Components, &pEntity->m_ComponentsToAdd})
	{
		for (Component* pComponent : *pList)
		{
			if (!bMarked && pComponent && rttr::type::get(*pComponent) == renderer)
			{
				static_cast<VoxRenderer*>(pComponent)->m_bChunkOwned = true;
				bMarked = true;
			}
		}
	}
	for (Entity* pChild : pEntity->m_Children)
		MarkChunkOwned(pChild);
}

void Chunk::DestroyEntityTree(Entity* pEntity)
{
	if (!pEntity)
		return;
	std::vector<Entity*> children;
	children.swap(pEntity->m_Children);
	for (Entity* pChild : children)
		DestroyEntityTree(pChild);
	delete pEntity;
}
