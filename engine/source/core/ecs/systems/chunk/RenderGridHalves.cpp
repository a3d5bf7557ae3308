/*
 * Forwards to the render context's voxel buffer; without a context the pointers are null, the cell
 * count is 0 and a flip does nothing.
 */
#include "core/ecs/systems/chunk/RenderGridHalves.h"

#include "core/platform/rendering/RenderContext.h"

uint32_t* ContextRenderGridHalves::GetWriteHalf()
{
	return m_pContext ? m_pContext->m_pVoxelData : nullptr;
}

uint32_t* ContextRenderGridHalves::GetNextHalf()
{
	return m_pContext ? m_pContext->GetNextVoxelHalf() : nullptr;
}

uint64_t ContextRenderGridHalves::GetCellCount() const
{
	return m_pContext ? m_pContext->GetVoxelCellCount() : 0;
}

void ContextRenderGridHalves::Flip()
{
	if (m_pContext)
		m_pContext->FlipVoxelData();
}
