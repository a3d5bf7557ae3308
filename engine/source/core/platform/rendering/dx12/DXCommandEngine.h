#pragma once
// The Direct3D 12 command engine: queue, allocator, one graphics command list, a fence and the pending
// resource barriers (appended to directly by the render context and the passes).
#include <vector>

#include "core/platform/rendering/dx12/CommandEngine.h"
#include "d3d12/D3D12.h"

class DXCommandEngine : public CommandEngine {
public:
	// pDevice: the render context's device. Type 1 copy, 2 compute, otherwise direct.
	DXCommandEngine( d3d12::Device* pDevice, int iType, const std::string& sName );
	~DXCommandEngine() override;

	void Reset() override;
	void Begin() override;
	void Execute() override;
	void WaitForEngine( CommandEngine* pOther, uint64_t uiValue ) override;
	void FlushBarriers() override;
	void WaitForCompletion() override;
	void Signal() override;
	void WaitAndRewind() override;

	// The fence has passed the last signal.
	bool IsIdle() const { return m_pFence->GetCompletedValue() >= m_uiFenceValue; }

	d3d12::Device* m_pDevice = nullptr;
	d3d12::CommandQueue* m_pQueue = nullptr;
	d3d12::GraphicsCommandList* m_pCommandList = nullptr;
	d3d12::Fence* m_pFence = nullptr;
	d3d12::CommandAllocator* m_pAllocator = nullptr;
	std::vector<d3d12::D3D12_RESOURCE_BARRIER> m_Barriers;
	void* m_hEvent = nullptr; // the layer's fence wait blocks itself; no Win32 event is needed
};
