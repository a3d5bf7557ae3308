/*
 * Fixes the state of the voxel and post-processing passes when they are built, and works out how
 * many instances to draw each time a pass begins. Each Begin here stores m_uiInstanceCount in
 * m_Data before it calls DXRenderPass::Begin, and stores zero when the mapper or buffer it counts
 * from is absent. The UI pass also replaces Draw, which loops over the count its Begin has stored.
 * Mappers and buffers are found by their position in m_Data, so their order matters.
 */
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXMapper.h"
#include "core/platform/rendering/dx12/passes/ParticlePass.h"
#include "core/platform/rendering/dx12/passes/PostProcessingPass.h"
#include "core/platform/rendering/dx12/passes/UIPass.h"
#include "core/platform/rendering/dx12/passes/VoxelPass.h"
#include "core/platform/rendering/managers/ModelManager.h"
#include "core/platform/rendering/managers/TextureManager.h"

#include <algorithm>
#include "core/platform/rendering/GpuRecords.h"

using namespace d3d12;

void ParticlePass::Begin( CommandEngine* pEngine ) {
	// Never more particles than the mapper holds: the shader would read past its records.
	const DXMapper* pParticles = m_Data.m_Mappers.empty() ? nullptr : m_Data.m_Mappers.front();
	// A missing mapper, or one without a resource, counts as capacity 0. With 5000 particles and
	// 4096 records, 4096 are drawn.
	const uint32_t uiCapacity = pParticles && pParticles->GetResource( 0 ) ? pParticles->GetElementCount() : 0;
	m_Data.m_uiInstanceCount = std::min( m_pContext->GetParticleCount(), uiCapacity );
	DXRenderPass::Begin( pEngine );
}

VoxelPass::VoxelPass( DX12RenderContext* pContext, DXShader* pVertexShader, DXShader* pPixelShader, Sampler* pSampler, DXMapper* pMapper,
	DXBuffer* pCameraData, DXBuffer* pAABBData, DXView* pParticleColour, DXView* pParticleDepth, float fResolutionScale )
	: DXRenderPass( pContext ) {
	RenderPassData data;
	data.m_sName = "Voxel";
	data.m_Topology = D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
	data.m_pVertexShader = pVertexShader;
	data.m_pPixelShader = pPixelShader;
	data.m_Samplers = { pSampler };
	data.m_Mappers = { pMapper };
	// Begin takes the instance count from the last buffer, so pAABBData has to stay at the end.
	data.m_Buffers = { pCameraData, pAABBData };
	data.m_InputViews = { pParticleColour, pParticleDepth };
	// A strip of 14 vertices gives 14 - 2 = 12 triangles, two for each face of a cube.
	data.m_uiVertexCount = 14;
	data.m_uiInstanceCount = 0;
	data.m_bUseDepth = true;
	// Boxes are drawn by their back faces, which stay in view when the camera is inside one.
	data.m_CullMode = D3D12_CULL_MODE_FRONT;
	data.m_fResolutionScale = fResolutionScale;
	data.m_uiExtraViewSets = 1;
	if ( pContext->m_pModelManager ) m_pSrvHeap = pContext->m_pModelManager->GetHeap();
	Create( data );
}

void VoxelPass::Begin( CommandEngine* pEngine ) {
	const DXMapper* pGrid = m_Data.m_Mappers.empty() ? nullptr : m_Data.m_Mappers.front();
	const bool bGridReady = pGrid && pGrid->GetElementCount() > 0;
	m_Data.m_uiInstanceCount = bGridReady && !m_Data.m_Buffers.empty() ? m_Data.m_Buffers.back()->m_uiInstanceCount : 0;
	DXRenderPass::Begin( pEngine );
}

void UIPass::Begin( CommandEngine* pEngine ) {
	m_Data.m_uiInstanceCount = m_Data.m_Buffers.size() > 1 ? m_Data.m_Buffers[1]->m_uiInstanceCount : 0;
	DXRenderPass::Begin( pEngine );
}

void UIPass::Draw( GraphicsCommandList* pList ) {
	DXBuffer* pSprites = m_Data.m_Buffers[1];
	const auto* pRecords = static_cast<const SpriteData*>( pSprites->GetData() );
	const uint32_t uiSpriteParameter = RootParameterIndex( pSprites->GetName() );
	const uint32_t uiTextureParameter = RootParameterIndex( "Unbounded Resource 0" );
	for ( uint32_t i = 0; i < m_Data.m_uiInstanceCount; ++i ) {
		// Each draw sees its own record at the start of the sprite buffer and its own texture in the table.
		pList->SetGraphicsRootShaderResourceView( uiSpriteParameter, pSprites->GetGpuAddress() + uint64_t( i ) * sizeof( SpriteData ) );
		// Without CPU records the slot becomes 0xFFFFFFFF, under which no texture is stored, so
		// the sprite is skipped.
		const uint32_t uiSlot = pRecords ? pRecords[i].m_uiTextureSlot : 0xFFFFFFFFu;
		// A sprite whose texture is not (or no longer) on the GPU is skipped rather than drawn from an empty slot.
		if ( m_pContext->m_pTextureManager == nullptr || m_pContext->m_pTextureManager->GetTexture( uiSlot ) == nullptr ) continue;
		// The slot indexes m_pSrvHeap directly, so this must be the heap the texture manager
		// allocates from.
		pList->SetGraphicsRootDescriptorTable( uiTextureParameter, m_pSrvHeap->GetGpuHandle( uiSlot ) );
		// One instance per call: the instance index stays 0, which is why the buffer address moves
		// by i records instead.
		pList->DrawInstanced( m_Data.m_uiVertexCount, 1, 0, 0 );
	}
}

PostProcessingPass::PostProcessingPass( DX12RenderContext* pContext, DXShader* pVertexShader, DXShader* pPixelShader, Sampler* pSampler,
	DXBuffer* pCameraData, const std::vector<DXView*>& inputViews )
	: DXRenderPass( pContext ) {
	RenderPassData data;
	data.m_sName = "Post Processing";
	data.m_RenderViewState = D3D12_RESOURCE_STATE_PRESENT;
	data.m_pVertexShader = pVertexShader;
	data.m_pPixelShader = pPixelShader;
	data.m_Samplers = { pSampler };
	data.m_Buffers = { pCameraData };
	data.m_InputViews = inputViews;
	data.m_uiVertexCount = 3;
	data.m_bClearOnExecute = false;
	Create( data );
}
