#pragma once
// "Post Processing": composites the UI image over the last finished voxel image, applies the fade and
// draws into the swap chain's back buffer with one full-screen triangle.
#include <vector>

#include "core/platform/rendering/dx12/DXRenderPass.h"

class DXShader;
class DXBuffer;
class DXView;
class Sampler;

class PostProcessingPass : public DXRenderPass {
public:
	PostProcessingPass( DX12RenderContext* pContext, DXShader* pVertexShader, DXShader* pPixelShader, Sampler* pSampler,
		DXBuffer* pCameraData, const std::vector<DXView*>& inputViews );
};
