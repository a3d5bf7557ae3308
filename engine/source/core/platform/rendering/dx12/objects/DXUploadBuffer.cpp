/*
 * Hands out pieces of persistently mapped upload pages by moving an offset forward. A request goes
 * into the current page if it fits after alignment, otherwise into a recycled or newly created
 * page. The pool keeps a reference to each page, so Reset can make them all available again
 * without creating resources.
 */
#include "core/platform/rendering/dx12/objects/DXUploadBuffer.h"

#include <new>

#include "core/platform/rendering/dx12/DXHelper.h"

using namespace d3d12;

namespace {

uint64_t AlignUp( uint64_t uiValue, uint64_t uiAlignment ) {
	if ( uiAlignment <= 1 ) return uiValue;
	// Dividing instead of masking also suits alignments that are not powers of two, such as a
	// structured buffer's element size: 50 aligned to 48 gives (50 + 47) / 48 * 48 = 96.
	return ( uiValue + uiAlignment - 1 ) / uiAlignment * uiAlignment;
}

} // namespace

DXUploadBuffer::Page::Page( Device* pDevice, uint64_t uiSize ) : m_uiSize( uiSize ) {
	D3D12_HEAP_PROPERTIES heap;
	heap.Type = D3D12_HEAP_TYPE_UPLOAD;
	D3D12_RESOURCE_DESC desc;
	desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
	desc.Width = uiSize;
	desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
	CheckHResult( pDevice->CreateCommittedResource( &heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, &m_pResource ) );
	m_uiGpu = m_pResource->GetGPUVirtualAddress();
	void* pData = nullptr;
	CheckHResult( m_pResource->Map( 0, nullptr, &pData ) );
	m_pCpu = static_cast<uint8_t*>( pData );
}

DXUploadBuffer::Page::~Page() {
	if ( m_pResource ) {
		m_pResource->Unmap( 0, nullptr );
		m_pResource->Release();
	}
}

DXUploadBuffer::DXUploadBuffer( Device* pDevice, uint64_t uiPageSize ) : m_pDevice( pDevice ), m_uiPageSize( uiPageSize ) {}

std::shared_ptr<DXUploadBuffer::Page> DXUploadBuffer::TakePage() {
	if ( !m_Available.empty() ) {
		std::shared_ptr<Page> pPage = m_Available.front();
		m_Available.pop_front();
		return pPage;
	}
	std::shared_ptr<Page> pPage = std::make_shared<Page>( m_pDevice, m_uiPageSize );
	m_Pool.push_back( pPage );
	return pPage;
}

DXUploadBuffer::Allocation DXUploadBuffer::Allocate( uint64_t uiSize, uint64_t uiAlignment ) {
	if ( uiSize > m_uiPageSize ) throw std::bad_alloc();
	uint64_t uiOffset = m_pCurrent ? AlignUp( m_pCurrent->m_uiOffset, uiAlignment ) : 0;
	// The unused tail of the page left behind stays idle until Reset.
	if ( !m_pCurrent || uiOffset + uiSize > m_uiPageSize ) {
		m_pCurrent = TakePage();
		uiOffset = AlignUp( m_pCurrent->m_uiOffset, uiAlignment );
	}
	if ( uiOffset + uiSize > m_uiPageSize ) throw std::bad_alloc();
	m_pCurrent->m_uiOffset = uiOffset + uiSize;
	return { m_pCurrent->m_pCpu + uiOffset, m_pCurrent->m_uiGpu + uiOffset };
}

void DXUploadBuffer::Reset() {
	m_pCurrent.reset();
	m_Available = m_Pool;
	// Later allocations overwrite these pages from the start, so the GPU must have finished
	// reading the earlier contents before Reset is called.
	for ( const std::shared_ptr<Page>& pPage : m_Available ) pPage->m_uiOffset = 0;
}
