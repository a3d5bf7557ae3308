#pragma once
// "UI Renderer": one quad per sprite with alpha blending. Each sprite is drawn on its own with its record
// and its texture bound, since this platform cannot index a table of textures per instance.
#include "core/platform/rendering/dx12/DXRenderPass.h"

class UIPass : public DXRenderPass {
public:
	using DXRenderPass::DXRenderPass;
	void Begin( CommandEngine* pEngine ) override;

protected:
	void Draw( d3d12::GraphicsCommandList* pList ) override;
};
