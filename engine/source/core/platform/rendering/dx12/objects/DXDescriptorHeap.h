#pragma once
// A shader-visible CBV/SRV/UAV descriptor heap whose descriptors are handed out as numbered slots
// (lowest free first). Slot n lives at heap start + n x increment.
#include <cstdint>
#include <string>

#include "core/platform/rendering/objects/IDManager.h"
#include "d3d12/D3D12.h"

class DXDescriptorHeap {
public:
	// A count of 0 makes a heap of one descriptor.
	DXDescriptorHeap( d3d12::Device* pDevice, const std::string& sName, uint32_t uiCount );
	~DXDescriptorHeap();
	DXDescriptorHeap( const DXDescriptorHeap& ) = delete;
	DXDescriptorHeap& operator=( const DXDescriptorHeap& ) = delete;

	uint32_t Allocate() { return m_FreeSlots.Allocate(); }
	void Free( uint32_t uiSlot ) { m_FreeSlots.Free( uiSlot ); }

	d3d12::D3D12_CPU_DESCRIPTOR_HANDLE GetCpuStart() const { return m_pHeap->GetCPUDescriptorHandleForHeapStart(); }
	d3d12::D3D12_GPU_DESCRIPTOR_HANDLE GetGpuStart() const { return m_pHeap->GetGPUDescriptorHandleForHeapStart(); }
	d3d12::D3D12_CPU_DESCRIPTOR_HANDLE GetCpuHandle( uint32_t uiSlot ) const { return { GetCpuStart().ptr + size_t( uiSlot ) * m_uiIncrement }; }
	d3d12::D3D12_GPU_DESCRIPTOR_HANDLE GetGpuHandle( uint32_t uiSlot ) const { return { GetGpuStart().ptr + uint64_t( uiSlot ) * m_uiIncrement }; }
	d3d12::DescriptorHeap* GetHeap() const { return m_pHeap; }
	uint32_t GetIncrement() const { return m_uiIncrement; }

	uint32_t m_uiMaxCount;

private:
	IDManager m_FreeSlots;
	d3d12::DescriptorHeap* m_pHeap = nullptr;
	uint32_t m_uiIncrement = 0;
};
