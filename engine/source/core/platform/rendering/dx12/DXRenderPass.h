#pragma once
// The Direct3D 12 render pass. Owns its render views, depth view, RTV and DSV heaps, root signature and
// pipeline state, and its SRV heap when it made one. Shaders, buffers, mappers, samplers and input views
// belong to the render context.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/platform/rendering/RenderPass.h"
#include "core/platform/rendering/dx12/objects/DXDescriptorHeap.h"

class DX12RenderContext;
class DXCommandEngine;

class DXRenderPass : public RenderPass {
public:
	explicit DXRenderPass( DX12RenderContext* pContext );
	~DXRenderPass() override;

	void Begin( CommandEngine* pEngine ) override;
	void Execute( CommandEngine* pEngine ) override;
	void End( CommandEngine* pEngine ) override;
	void ClearViews( CommandEngine* pEngine ) override;
	DXView* GetView( uint32_t uiIndex ) override;
	DXView* GetDepthView() override { return m_pDepthView; }
	void Resize( uint32_t uiWidth, uint32_t uiHeight ) override;
	std::pair<uint32_t, uint32_t> GetSize() override;
	void Create( const RenderPassData& data ) override;

	bool HasWork() const { return m_Data.m_uiInstanceCount > 0 && m_Data.m_uiVertexCount > 0; }
	bool IsSwapChainPass() const { return m_Data.m_RenderViewState == d3d12::D3D12_RESOURCE_STATE_PRESENT; }
	// Root parameter index of a binding name; a name met for the first time gets the next index.
	uint32_t RootParameterIndex( const std::string& sName );

	d3d12::D3D12_CPU_DESCRIPTOR_HANDLE GetRtvHandle( uint32_t uiSlot ) const { return { m_pRtvHeap->GetCPUDescriptorHandleForHeapStart().ptr + size_t( uiSlot ) * m_uiRtvIncrement }; }
	d3d12::D3D12_CPU_DESCRIPTOR_HANDLE GetDsvHandle( uint32_t uiSlot ) const { return { m_pDsvHeap->GetCPUDescriptorHandleForHeapStart().ptr + size_t( uiSlot ) * m_uiDsvIncrement }; }
	DXDescriptorHeap* GetSrvHeap() const { return m_pSrvHeap; }
	// Views of every set (for a swap-chain pass: the two back buffers).
	const std::vector<DXView*>& GetRenderViews() const { return m_RenderViews; }
	// Puts the swap chain's back buffers into the two views of a swap-chain pass and rewrites their RTVs.
	void AttachBackBuffers();

	DX12RenderContext* m_pContext;
	std::vector<DXView*> m_RenderViews;
	DXView* m_pDepthView = nullptr;
	bool m_bDrewLastFrame = false;
	bool m_bNeedsEnd = false;
	d3d12::RootSignature* m_pRootSignature = nullptr;
	d3d12::PipelineState* m_pPipelineState = nullptr;
	std::vector<uint32_t> m_DescriptorIds;
	DXDescriptorHeap* m_pSrvHeap = nullptr;
	bool m_bOwnsSrvHeap = false;
	d3d12::DescriptorHeap* m_pRtvHeap = nullptr;
	d3d12::DescriptorHeap* m_pDsvHeap = nullptr;
	uint32_t m_uiRtvIncrement = 0;
	uint32_t m_uiDsvIncrement = 0;
	std::unordered_map<std::string, uint32_t> m_RootParameterIndices;

protected:
	// Records the draw itself; the UI pass draws one sprite at a time (see UIPass).
	virtual void Draw( d3d12::GraphicsCommandList* pList );
	void BindRootParameters( d3d12::GraphicsCommandList* pList );

	// Where each mapper's first slot sits in m_DescriptorIds.
	std::vector<uint32_t> m_MapperSlotIndex;
	// Current targets: (view, RTV slot).
	std::vector<std::pair<DXView*, uint32_t>> CurrentTargets();

private:
	void BuildRootSignature();
	void CreateTargets();
	void WriteDescriptors();
	void CreatePipelineState();
	uint32_t CountDescriptors() const;
	void ReleaseDeviceObjects();
	DXCommandEngine* Engine( CommandEngine* pEngine ) const;

	std::vector<std::string> m_InputPassViewNames; // binding names, in table order
};
