#pragma once
// "Particles": one camera-facing cube per GPU particle, into a colour and a distance target that the
// voxel pass composites by depth. Its instance count is the render context's particle count.
#include "core/platform/rendering/dx12/DXRenderPass.h"

class ParticlePass : public DXRenderPass {
public:
	using DXRenderPass::DXRenderPass;
	void Begin( CommandEngine* pEngine ) override;
};
