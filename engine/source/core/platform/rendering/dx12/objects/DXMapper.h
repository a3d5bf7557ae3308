#pragma once
// A GPU buffer of equal-sized elements that stays mapped for the CPU for its whole life, optionally in
// two halves. The CPU writes the current half in place; the GPU reads through views that the mapper
// writes into the heaps of the passes that registered with it. A mapper with element format 0 is a
// structured buffer bound by address and gets no views.
#include <cstdint>
#include <map>
#include <string>

#include "core/Delegate.h"
#include "core/platform/rendering/objects/Buffer.h"
#include "d3d12/D3D12.h"

class DXRenderPass;
class DXDescriptorHeap;

struct MapperDesc {
	E_GpuAccess m_Access = GA_READ;
	uint32_t m_uiElementSize = 0;
	uint32_t m_uiElementCount = 0;
	bool m_bDoubleBuffered = false;
	uint32_t m_uiElementFormat = d3d12::DXGI_FORMAT_R8G8B8A8_UNORM;
	std::string m_sName = "Unnamed";
};

class DXMapper {
public:
	// With bResizeNow the mapper takes its memory for the described count and size at once.
	DXMapper( d3d12::Device* pDevice, const MapperDesc& desc, bool bResizeNow = false );
	~DXMapper();
	DXMapper( const DXMapper& ) = delete;
	DXMapper& operator=( const DXMapper& ) = delete;

	// New zero-filled memory for count elements of the size; false (contents kept) when both are unchanged.
	bool Resize( uint32_t uiCount, uint32_t uiElementSize );
	// Records the pass and writes its views now (half 0 at the slot, half 1 at slot + 1).
	void RegisterPassView( DXRenderPass* pPass, uint32_t uiSlot );
	// Double-buffered only: the other half becomes current and its address is broadcast.
	void Flip();

	uint32_t* GetCpuAddress( uint32_t uiHalf ) const { return static_cast<uint32_t*>( m_pCpu[uiHalf] ); }
	uint32_t* GetCurrentCpuAddress() const { return GetCpuAddress( m_uiCurrentHalf ); }
	d3d12::Resource* GetResource( uint32_t uiHalf ) const { return m_pResources[uiHalf]; }
	uint32_t GetCurrentHalf() const { return m_uiCurrentHalf; }
	// The half the GPU reads: the one the CPU is not writing (the only one when single-buffered).
	uint32_t GetGpuHalf() const { return m_bDoubleBuffered ? 1 - m_uiCurrentHalf : 0; }
	bool IsDoubleBuffered() const { return m_bDoubleBuffered; }
	E_GpuAccess GetAccess() const { return m_Access; }
	uint32_t GetElementFormat() const { return m_uiElementFormat; }
	uint32_t GetElementCount() const { return m_uiElementCount; }
	uint32_t GetElementSize() const { return m_uiElementSize; }
	const std::string& GetName() const { return m_sName; }

	Delegate<void( uint32_t*& )> m_OnCurrentHalfChanged;

private:
	void WriteViews( DXDescriptorHeap* pHeap, uint32_t uiSlot );
	void ReleaseResources();

	d3d12::Device* m_pDevice;
	E_GpuAccess m_Access;
	uint32_t m_uiElementSize = 0;
	uint32_t m_uiElementCount = 0;
	bool m_bDoubleBuffered;
	uint32_t m_uiElementFormat;
	std::string m_sName;
	bool m_bMapped = false;
	uint32_t m_uiCurrentHalf = 0;
	std::map<DXRenderPass*, uint32_t> m_PassViews;
	void* m_pCpu[2] = { nullptr, nullptr };
	d3d12::Resource* m_pResources[2] = { nullptr, nullptr };
};
