/*
 * Keeps one or two GPU buffers mapped so that the CPU can write them in place, and keeps the
 * descriptors that passes use to read them up to date. Registering a pass stores its slot and
 * writes the views at once; a resize replaces the memory and writes the views of the registered
 * passes again. With two halves, a flip swaps the half the CPU writes and broadcasts its address.
 */
#include "core/platform/rendering/dx12/objects/DXMapper.h"

#include <cstring>

#include "core/platform/rendering/dx12/DXHelper.h"
#include "core/platform/rendering/dx12/DXRenderPass.h"

using namespace d3d12;

DXMapper::DXMapper( Device* pDevice, const MapperDesc& desc, bool bResizeNow )
	: m_pDevice( pDevice ), m_Access( desc.m_Access ), m_bDoubleBuffered( desc.m_bDoubleBuffered ),
	  m_uiElementFormat( desc.m_uiElementFormat ), m_sName( desc.m_sName ) {
	if ( bResizeNow ) Resize( desc.m_uiElementCount, desc.m_uiElementSize );
}

DXMapper::~DXMapper() { ReleaseResources(); }

// Leaves the mapper without memory but keeps its registered passes, so Resize can use it before
// building new buffers. The GPU must have finished with the old buffers by then, as Direct3D 12
// does not keep a released resource alive for pending work.
void DXMapper::ReleaseResources() {
	const uint32_t uiHalves = m_bDoubleBuffered ? 2 : 1;
	for ( uint32_t i = 0; i < uiHalves; ++i ) {
		if ( m_bMapped && m_pResources[i] ) m_pResources[i]->Unmap( 0, nullptr );
	}
	m_bMapped = false;
	for ( Resource*& pResource : m_pResources ) {
		if ( pResource ) pResource->Release();
		pResource = nullptr;
	}
	m_pCpu[0] = m_pCpu[1] = nullptr;
}

bool DXMapper::Resize( uint32_t uiCount, uint32_t uiElementSize ) {
	// Count and size both start at 0, so a first call with 0 and 0 returns here and takes no
	// memory.
	if ( uiCount == m_uiElementCount && uiElementSize == m_uiElementSize ) return false;
	m_uiElementCount = uiCount;
	m_uiElementSize = uiElementSize;
	// CPU and GPU addresses obtained earlier are invalid from here on. The current half keeps its
	// index and nothing is broadcast, so after a true result callers have to fetch the addresses
	// again.
	ReleaseResources();

	const uint64_t uiBytes = uint64_t( uiCount ) * uiElementSize;
	const uint32_t uiHalves = m_bDoubleBuffered ? 2 : 1;
	// CPU-visible write-back memory that the GPU reads in place: no staging copy.
	D3D12_HEAP_PROPERTIES heap;
	heap.Type = D3D12_HEAP_TYPE_CUSTOM;
	heap.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_WRITE_BACK;
	heap.MemoryPoolPreference = D3D12_MEMORY_POOL_L0;
	D3D12_RESOURCE_DESC desc;
	desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
	// A zero-sized buffer cannot exist; one element's worth keeps the addresses valid until the real size arrives.
	desc.Width = uiBytes > 0 ? uiBytes : 16;
	desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
	desc.Flags = m_Access == GA_READ_WRITE ? D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS : D3D12_RESOURCE_FLAG_NONE;
	for ( uint32_t i = 0; i < uiHalves; ++i ) {
		CheckHResult( m_pDevice->CreateCommittedResource( &heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, &m_pResources[i] ) );
		m_pResources[i]->SetName( m_sName.c_str() );
	}
	// Descriptors written earlier still describe the released buffers, so each registered pass
	// gets its views rewritten in the slot it already has.
	for ( const auto& [pPass, uiSlot] : m_PassViews ) WriteViews( pPass->GetSrvHeap(), uiSlot );
	for ( uint32_t i = 0; i < uiHalves; ++i ) {
		CheckHResult( m_pResources[i]->Map( 0, nullptr, &m_pCpu[i] ) );
		std::memset( m_pCpu[i], 0, size_t( desc.Width ) );
	}
	m_bMapped = true;
	return true;
}

void DXMapper::RegisterPassView( DXRenderPass* pPass, uint32_t uiSlot ) {
	m_PassViews[pPass] = uiSlot;
	WriteViews( pPass->GetSrvHeap(), uiSlot );
}

void DXMapper::WriteViews( DXDescriptorHeap* pHeap, uint32_t uiSlot ) {
	// A mapper sized to zero bytes holds only a 16-byte placeholder and gets no view.
	if ( uint64_t( m_uiElementCount ) * m_uiElementSize == 0 || m_uiElementFormat == 0 || pHeap == nullptr ) return;
	const uint32_t uiHalves = m_bDoubleBuffered ? 2 : 1;
	for ( uint32_t i = 0; i < uiHalves; ++i ) {
		// A double-buffered mapper takes two neighbouring slots: registered at slot 6, half 0 goes
		// to 6 and half 1 to 7. The pass must have reserved both.
		const D3D12_CPU_DESCRIPTOR_HANDLE handle = pHeap->GetCpuHandle( uiSlot + i );
		if ( m_Access == GA_READ_WRITE ) {
			// Shaders cannot read a typed RGBA8 storage buffer without a format here: a 4-byte RGBA8 cell
			// is viewed as one 32-bit uint, which the shader unpacks (red in the lowest byte).
			const bool bPackedColour = m_uiElementFormat == DXGI_FORMAT_R8G8B8A8_UNORM && m_uiElementSize == 4;
			D3D12_UNORDERED_ACCESS_VIEW_DESC desc;
			desc.Format = bPackedColour ? DXGI_FORMAT_R32_UINT : DXGI_FORMAT( m_uiElementFormat );
			desc.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
			desc.Buffer.NumElements = m_uiElementCount;
			m_pDevice->CreateUnorderedAccessView( m_pResources[i], nullptr, &desc, handle );
		} else {
			D3D12_SHADER_RESOURCE_VIEW_DESC desc;
			desc.Format = DXGI_FORMAT( m_uiElementFormat );
			desc.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
			desc.Buffer.NumElements = m_uiElementCount;
			m_pDevice->CreateShaderResourceView( m_pResources[i], &desc, handle );
		}
	}
}

void DXMapper::Flip() {
	if ( !m_bDoubleBuffered ) return;
	m_uiCurrentHalf = 1 - m_uiCurrentHalf;
	// The address is held in a local variable because the delegate takes its argument by non-const
	// reference; a listener that changes it does not affect the mapper.
	uint32_t* pAddress = GetCurrentCpuAddress();
	m_OnCurrentHalfChanged.Broadcast( pAddress );
}
