// Placeholder baker: unrotated, unsnapped bakes of the current frame (static models claim free physics
// voxels); enough for the render system to show models until the real baker lands.
#include "core/ecs/systems/render/VoxelBaker.h"

#include "core/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/platform/rendering/RenderContext.h"

#include <cmath>

namespace
{
bool Quitting(const RenderSystem* pSystem)
{
	const World* pWorld = pSystem->m_pWorld;
	return pWorld && pWorld->m_pApplication && pWorld->m_pApplication->IsQuitRequested();
}
} // namespace

void VoxelBaker::Update()
{
	for (VoxRenderer* pRenderer : m_pRenderSystem->m_VoxRenderers)
	{
		VoxBakeState& state = pRenderer->m_BakeState;
		Entity* pOwner = pRenderer->GetOwner();
		const bool bVisible = RenderSystem::IsVisible(pRenderer);
		const bool bLocked = pRenderer->m_bChunkOwned && pOwner->IsStatic();
		if (!m_pRenderSystem->m_bDirty && bVisible && !pRenderer->m_bForceRebake && !(state.m_bNeedsRebake && !bLocked))
			continue;
		Unbake(pRenderer);
		if (!bVisible)
			continue;
		const Transform* pTransform = pRenderer->m_pTransform;
		state.m_vPosition = glm::floor(pTransform->m_Position);
		state.m_qRotation = pTransform->m_Rotation;
		state.m_vScale = pTransform->m_Scale;
		state.m_vGridOrigin = m_pPhysicsSystem->m_VoxelGrid.m_vOrigin;
		state.m_bNeedsRebake = false;
		pRenderer->m_bForceRebake = false;
		Bake(pRenderer);
	}
}

uint32_t* VoxelBaker::Bake(VoxRenderer* pRenderer, VoxBakeState* pState)
{
	VoxBakeState& state = pState ? *pState : pRenderer->m_BakeState;
	const VoxFrame* pFrame = pRenderer->m_pFrame;
	uint32_t* pGrid = m_pRenderContext->m_pVoxelData;
	if (!pFrame || !pGrid || Quitting(m_pRenderSystem))
		return nullptr;
	const VoxelGrid& grid = m_pPhysicsSystem->m_VoxelGrid;
	const glm::uvec3 size = m_pRenderSystem->m_GridSize;
	const Transform* pTransform = pRenderer->m_pTransform;
	Entity* pOwner = pRenderer->GetOwner();
	const bool bStatic = pOwner->IsStatic();
	const glm::vec3 s = pTransform->m_Scale;
	const glm::vec3 origin = glm::floor((pTransform->m_Position + s * glm::floor(-pFrame->m_Size * 0.5f) - grid.m_vOrigin) * grid.m_fInvVoxelSize);
	const glm::uvec3 n = glm::uvec3(glm::max(glm::ceil(glm::abs(s)), glm::vec3(1.0f)));
	uint32_t* pCells = new uint32_t[size_t(pFrame->m_uiVisibleCount) * n.x * n.y * n.z + 1];
	uint32_t uiCount = 0;
	const uint32_t uiTop = ((pRenderer->m_uiLayer + 1) % 256) << 24;
	const bool bOverride = (pRenderer->m_uiColorOverride >> 24) != 0;
	glm::ivec3 last(0);
	for (uint32_t i = 0; i < pFrame->m_uiVisibleCount; ++i)
	{
		const uint32_t uiPacked = pFrame->m_pPositions[i];
		const glm::vec3 local(float(uiPacked & 0xFF), float((uiPacked >> 8) & 0xFF), float((uiPacked >> 16) & 0xFF));
		for (uint32_t sx = 0; sx < n.x; ++sx)
			for (uint32_t sy = 0; sy < n.y; ++sy)
				for (uint32_t sz = 0; sz < n.z; ++sz)
				{
					const glm::ivec3 cell = glm::ivec3(glm::round(origin + local * s + glm::vec3(sx, sy, sz)));
					if (cell == last)
						continue;
					last = cell;
					if (cell.x < 0 || cell.y < 0 || cell.z < 0 || uint32_t(cell.x) >= size.x || uint32_t(cell.y) >= size.y ||
						uint32_t(cell.z) >= size.z)
						continue;
					const uint32_t uiIndex = uint32_t(cell.x) + size.x * (uint32_t(cell.y) + size.y * uint32_t(cell.z));
					const uint32_t uiValue = uiTop | (bOverride ? pRenderer->m_uiColorOverride : pFrame->m_pColors[i]);
					if (bStatic)
					{
						Voxel* pVoxel = grid.GetVoxel(uint32_t(cell.x), uint32_t(cell.y), uint32_t(cell.z));
						if (!pVoxel)
							continue;
						if ((pVoxel->m_uiOwnerID == 0 && !pVoxel->IsActive()) || pVoxel->m_uiOwnerID == pOwner->m_uiID)
						{
							pVoxel->SetActive(true);
							pVoxel->m_uiColor = uiValue;
							pVoxel->m_uiOwnerID = pOwner->m_uiID;
							pGrid[uiIndex] = uiValue;
							m_pRenderContext->m_bVoxelDataDirty = true;
							pCells[uiCount++] = uiIndex;
							continue;
						}
					}
					if (pGrid[uiIndex] == 0 && uiValue != 0)
					{
						pGrid[uiIndex] = uiValue;
						m_pRenderContext->m_bVoxelDataDirty = true;
						pCells[uiCount++] = uiIndex;
					}
				}
	}
	delete[] state.m_pCells;
	state.m_pCells = pCells;
	state.m_uiCellCount = uiCount;
	state.m_bStatic = bStatic;
	return pCells;
}

void VoxelBaker::Unbake(VoxRenderer* pRenderer, VoxBakeState* pState)
{
	VoxBakeState& state = pState ? *pState : pRenderer->m_BakeState;
	uint32_t* pGrid = m_pRenderContext->m_pVoxelData;
	if (Quitting(m_pRenderSystem) || !state.m_pCells)
		return;
	const VoxelGrid& grid = m_pPhysicsSystem->m_VoxelGrid;
	const glm::uvec3 size = m_pRenderSystem->m_GridSize;
	for (uint32_t i = 0; i < state.m_uiCellCount && pGrid; ++i)
	{
		const uint32_t uiIndex = state.m_pCells[i];
		if (uiIndex >= m_pRenderSystem->m_uiCellCount)
			continue;
		pGrid[uiIndex] = 0;
		m_pRenderContext->m_bVoxelDataDirty = true;
		if (state.m_bStatic)
		{
			if (Voxel* pVoxel = grid.GetVoxel(uiIndex % size.x, (uiIndex / size.x) % size.y, uiIndex / (size.x * size.y)))
			{
				pVoxel->SetActive(false);
				pVoxel->m_uiOwnerID = 0;
				pVoxel->m_uiColor = 0;
			}
		}
	}
	delete[] state.m_pCells;
	state.m_pCells = nullptr;
	state.m_bStatic = false;
}
