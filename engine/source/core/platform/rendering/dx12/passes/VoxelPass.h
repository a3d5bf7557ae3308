#pragma once
// "Voxel": ray-marches the render grid inside each submitted box (one instance per box, nearest first).
// Its instance count is that of its last buffer ("AABB Data"); nothing is drawn before the grid has cells.
#include "core/platform/rendering/dx12/DXRenderPass.h"

class DXShader;
class DXBuffer;
class DXMapper;
class DXView;
class Sampler;

class VoxelPass : public DXRenderPass {
public:
	VoxelPass( DX12RenderContext* pContext, DXShader* pVertexShader, DXShader* pPixelShader, Sampler* pSampler, DXMapper* pMapper,
		DXBuffer* pCameraData, DXBuffer* pAABBData, DXView* pParticleColour, DXView* pParticleDepth, float fResolutionScale );
	void Begin( CommandEngine* pEngine ) override;
};
