#pragma once
// RenderGridHalves: the chunk system's view of the render grid's two halves (the render context's voxel buffer).
//
// Contract:
// - GetWriteHalf is the half the engine writes now (the render context's m_pVoxelData); GetNextHalf is the
//   one the next Flip makes current, null when the buffer is single-buffered (there is only the write half).
// - GetCellCount is the number of 32-bit cells of one half; 0 when there is no buffer.
// - Flip sets the render context's voxel-data dirty flag and, when double-buffered, swaps the halves (the
//   render context then writes the other one).
// - Main thread only, except that a worker may write the next half while the main thread writes the other.
#include <cstdint>

class RenderContext;

class RenderGridHalves
{
public:
	virtual ~RenderGridHalves() = default;
	virtual uint32_t* GetWriteHalf() = 0;
	virtual uint32_t* GetNextHalf() = 0;
	virtual uint64_t GetCellCount() const = 0;
	virtual void Flip() = 0;
};

// The halves of a render context (two for the kind that draws, otherwise its single m_pVoxelData block of
// m_GridSize cells). A null context has no buffer.
class ContextRenderGridHalves : public RenderGridHalves
{
public:
	explicit ContextRenderGridHalves(RenderContext* pContext) : m_pContext(pContext) {}

	uint32_t* GetWriteHalf() override;
	uint32_t* GetNextHalf() override;
	uint64_t GetCellCount() const override;
	void Flip() override;

private:
	RenderContext* m_pContext;
};
