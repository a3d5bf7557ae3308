#include "core/ecs/systems/chunk/RenderGridHalves.h"

#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/objects/DXMapper.h"

namespace
{
DXMapper* VoxelMapperOf(RenderContext* pContext)
{
	DX12RenderContext* pDX = dynamic_cast<DX12RenderContext*>(pContext);
	return pDX ? pDX->m_pVoxelDataMapper : nullptr;
}
}

uint32_t* ContextRenderGridHalves::GetWriteHalf()
{
	return m_pContext ? m_pContext->m_pVoxelData : nullptr;
}

uint32_t* ContextRenderGridHalves::GetNextHalf()
{
	DXMapper* pMapper = VoxelMapperOf(m_pContext);
	if (!pMapper || !pMapper->IsDoubleBuffered())
		return nullptr;
	return pMapper->GetCpuAddress(1 - pMapper->GetCurrentHalf());
}

uint64_t ContextRenderGridHalves::GetCellCount() const
{
	if (!m_pContext || !m_pContext->m_pVoxelData)
		return 0;
	if (DXMapper* pMapper = VoxelMapperOf(m_pContext))
		return pMapper->GetElementCount();
	return uint64_t(m_pContext->m_GridSize.x) * m_pContext->m_GridSize.y * m_pContext->m_GridSize.z;
}

void ContextRenderGridHalves::Flip()
{
	if (!m_pContext)
		return;
	m_pContext->m_bVoxelDataDirty = true;
	if (DXMapper* pMapper = VoxelMapperOf(m_pContext))
		pMapper->Flip();
}
