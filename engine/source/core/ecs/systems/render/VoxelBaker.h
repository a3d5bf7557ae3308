#pragma once
// Placeholder for the voxel baker: writes voxel model frames into the render grid and removes them again,
// until the real baker lands. Main thread only.
#include <cstdint>

class RenderContext;
class RenderSystem;
class PhysicsSystem;
class VoxRenderer;
struct VoxBakeState;

class VoxelBaker
{
public:
	VoxelBaker(RenderContext* pRenderContext, RenderSystem* pRenderSystem, PhysicsSystem* pPhysicsSystem)
		: m_pRenderContext(pRenderContext), m_pRenderSystem(pRenderSystem), m_pPhysicsSystem(pPhysicsSystem)
	{
	}
	virtual ~VoxelBaker() = default;

	// The render step: unbakes and re-bakes the renderers that changed.
	virtual void Update();
	// Writes the renderer's current frame into the grid; the new cell list, or null when nothing was done.
	virtual uint32_t* Bake(VoxRenderer* pRenderer, VoxBakeState* pState = nullptr);
	// Clears what the renderer's last bake wrote.
	virtual void Unbake(VoxRenderer* pRenderer, VoxBakeState* pState = nullptr);

	RenderContext* m_pRenderContext = nullptr;
	RenderSystem* m_pRenderSystem = nullptr;
	PhysicsSystem* m_pPhysicsSystem = nullptr;
};
