#pragma once
// RenderGridLink: what physics needs of the render grid to mirror its cell changes.
//
// The render system implements it and hands it to PhysicsSystem::SetRenderGrid when it is built; without one,
// physics runs alone and reads debris colours from its own cells. Coordinates are grid cells; SetCell sets the
// render context's voxel-data dirty flag when the value changes. MarkDirty sets it unconditionally (new
// particle records). Main thread only.
#include <cstdint>

class RenderGridLink
{
public:
	virtual ~RenderGridLink() = default;
	virtual uint32_t GetCell(uint32_t x, uint32_t y, uint32_t z) const = 0;
	virtual void SetCell(uint32_t x, uint32_t y, uint32_t z, uint32_t uiValue) = 0;
	virtual void MarkDirty() = 0;
};
