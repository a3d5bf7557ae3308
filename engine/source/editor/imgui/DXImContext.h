#pragma once
// DXImContext: the overlay's renderer back end on Direct3D 12. It records an ended overlay frame into a
// command list whose render target is the finished back buffer (the render context calls it between the
// post-processing pass's draw and its end).
//
// Contract:
// - Setup gives the device, the render-target format, the frames in flight and the first buffer capacities.
// - NewFrame makes the device objects when there is no pipeline state: root signature (16 root constants at
//   b0, one SRV table at t0, a static point sampler), the two overlay shaders from the engine asset folder
//   ("Failed compiling vertex shader %08X\n" / "... pixel shader ..." on standard output when they fail),
//   the pipeline state and the font atlas as the texture "ImGui Font".
// - RenderDrawData uses the vertex and index buffers of frame (index mod frames in flight); they grow to
//   the frame's totals + 5,000 vertices / + 10,000 indices and never shrink. Without device objects, or when
//   a buffer cannot be made, nothing is drawn. Clip rectangles are clamped to the display (empty ones skipped).
// - AttachTo installs the recording hook on the render context: the hook ends the open overlay frame and
//   records it. Main thread only.
#include "editor/imgui/ImContext.h"
#include "d3d12/D3D12.h"

#include <cstdint>
#include <vector>

class DX12RenderContext;

class DXImContext : public ImContext
{
public:
	explicit DXImContext(DX12RenderContext* pRenderContext) : m_pRenderContext(pRenderContext) {}
	~DXImContext() override;

	void Setup(d3d12::Device* pDevice, d3d12::DXGI_FORMAT eFormat, uint32_t uiFramesInFlight, uint32_t uiVertexCapacity,
			   uint32_t uiIndexCapacity);
	void AttachTo(DX12RenderContext* pRenderContext);

	void NewFrame() override;
	void RenderDrawData(ImDrawData* pDrawData) override;
	void Shutdown() override;
	// Stores the command list and records the draw data into it.
	void RenderDrawData(ImDrawData* pDrawData, d3d12::GraphicsCommandList* pCommandList);

	bool HasDeviceObjects() const { return m_pPipelineState != nullptr; }
	uint32_t GetFrameIndex() const { return m_uiFrameIndex; }
	uint32_t GetVertexCapacity(uint32_t uiFrame) const { return m_Frames[uiFrame].m_uiVertexCapacity; }
	uint32_t GetIndexCapacity(uint32_t uiFrame) const { return m_Frames[uiFrame].m_uiIndexCapacity; }

	d3d12::GraphicsCommandList* m_pCommandList = nullptr;
	DX12RenderContext* m_pRenderContext = nullptr;

private:
	struct FrameResources
	{
		d3d12::Resource* m_pVertexBuffer = nullptr;
		d3d12::Resource* m_pIndexBuffer = nullptr;
		uint32_t m_uiVertexCapacity = 5000;
		uint32_t m_uiIndexCapacity = 10000;
	};

	bool CreateDeviceObjects();
	void InvalidateDeviceObjects();
	bool CreateRootSignature();
	bool CompileShaders();
	bool CreatePipelineState();
	void CreateFontTexture();
	bool Reserve(d3d12::Resource*& pBuffer, uint32_t& uiCapacity, uint32_t uiNeeded, uint32_t uiSpare, uint32_t uiStride);
	void SetupRenderState(ImDrawData* pDrawData, FrameResources& frame);

	d3d12::Device* m_pDevice = nullptr;
	d3d12::DXGI_FORMAT m_eFormat = d3d12::DXGI_FORMAT_R8G8B8A8_UNORM;
	d3d12::Blob* m_pVertexShader = nullptr;
	d3d12::Blob* m_pPixelShader = nullptr;
	d3d12::RootSignature* m_pRootSignature = nullptr;
	d3d12::PipelineState* m_pPipelineState = nullptr;
	d3d12::D3D12_GPU_DESCRIPTOR_HANDLE m_FontHandle{};
	uint32_t m_uiFramesInFlight = 2;
	uint32_t m_uiFrameIndex = 0xFFFFFFFFu;
	std::vector<FrameResources> m_Frames = std::vector<FrameResources>(2);
};
