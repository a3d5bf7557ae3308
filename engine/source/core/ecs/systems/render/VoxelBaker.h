#pragma once
// VoxelBaker: writes voxel models into the render grid (bake) and takes them out again (unbake).
//
// Render grid: X x Y x Z 32-bit cells, cell (x, y, z) at x + X * (y + Y * z), written through the render
// context's m_pVoxelData (the CPU half of the voxel buffer; any plain array in tests). 0 is empty. A baked model
// cell holds ((layer + 1) mod 256) << 24 OR its colour; ground, terrain and debris cells hold the plain colour.
//
// Contract:
// - Bake writes the renderer's current frame at its Transform: scaled voxels cover ceil(|scale|) cells per axis,
//   rotations are snapped ("Round on Axis": 45 degrees; else "Limit Rotation Angle" unless 0). Only cells inside
//   the grid are written; a cell another model, the ground or terrain holds is left alone. A static entity's
//   model also claims the physics voxels under it that are free or its own. Every written index is recorded in
//   the bake state. Baking a renderer that is still baked unbakes its old cells first.
// - Unbake clears exactly the recorded cells that still hold what the bake wrote (shifted when the grid origin
//   moved since the bake) and frees only physics voxels the entity owns: cells another model, the terrain or
//   debris took over in between are left alone.
//   Without a record it clears, for a static entity, the cells and voxels it owns inside its world box.
// - Neither writes anything while the application is quitting or when there is no render grid. Every write sets
//   the render context dirty (MarkVoxelDataDirty).
// - Main thread only.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class PhysicsSystem;
class RenderContext;
class RenderSystem;
class VoxRenderer;
struct VoxFrame;

// What the last bake of one renderer wrote, and the transform it used. Owns its cell list: whoever drops the
// list without an unbake (delete[] and null) leaves the cells in the grid.
struct VoxBakeState
{
	VoxBakeState() = default;
	VoxBakeState(const VoxBakeState&) = delete;
	VoxBakeState& operator=(const VoxBakeState&) = delete;
	~VoxBakeState() { delete[] m_pCells; }

	uint32_t* m_pCells = nullptr;          // render grid indices written by the last bake; null when not baked
	uint32_t m_uiCellCount = 0;            // valid entries of m_pCells
	glm::vec3 m_vGridOrigin{0.0f};         // voxel grid origin when the state was taken
	glm::vec3 m_vPosition{0.0f};           // floored world position of the last bake
	glm::vec3 m_vScale{1.0f};
	glm::quat m_qRotation{1.0f, 0.0f, 0.0f, 0.0f};
	bool m_bVisible = true;
	bool m_bStatic = false;                // the last bake claimed physics voxels
	bool m_bNeedsRebake = false;
	// The value written at each entry of m_pCells, so that an unbake clears only cells still showing it.
	std::unique_ptr<uint32_t[]> m_pValues;
	uint32_t m_uiValueCount = 0;
};

class VoxelBaker
{
public:
	VoxelBaker(RenderContext* pRenderContext, RenderSystem* pRenderSystem, PhysicsSystem* pPhysicsSystem);
	virtual ~VoxelBaker() = default;

	// The render step: re-bakes the render system's renderers that changed (all of them when it is dirty).
	virtual void Update();
	// Writes the renderer's frame; the written indices go into pState (the renderer's own state when null).
	// Returns the new cell list, or null when nothing was done (the state is then untouched).
	virtual uint32_t* Bake(VoxRenderer* pRenderer, VoxBakeState* pState = nullptr);
	// Removes what the renderer wrote (its own state when null).
	virtual void Unbake(VoxRenderer* pRenderer, VoxBakeState* pState = nullptr);

	// Update over an explicit renderer list: unbakes the hidden, forced or changed ones, re-bakes the visible.
	void UpdateRenderers(const std::vector<VoxRenderer*>& renderers, bool bAllDirty);

	// Offset of a frame's box against its model's first frame (y negated); zero for models of one frame.
	static glm::vec3 GetFrameShift(const VoxFrame& frame);
	// Render grid size in cells: the render system's, or the physics grid's without one.
	glm::uvec3 GetGridSize() const;

	RenderContext* m_pRenderContext = nullptr;
	RenderSystem* m_pRenderSystem = nullptr;
	PhysicsSystem* m_pPhysicsSystem = nullptr;

private:
	uint32_t* GetGrid(glm::uvec3& size) const;
	bool IsQuitting(const VoxRenderer* pRenderer) const;
	void UnbakeByBounds(VoxRenderer* pRenderer, VoxBakeState& state, uint32_t* pGrid, const glm::uvec3& size);

	std::vector<uint32_t> m_Scratch;
	std::vector<uint32_t> m_ScratchValues;
};
