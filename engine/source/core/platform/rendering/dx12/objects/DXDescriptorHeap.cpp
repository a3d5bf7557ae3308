/*
 * Creates a shader-visible descriptor heap and releases it again; slot numbering is left to the
 * free-slot manager, which is sized to match the heap.
 */
#include "core/platform/rendering/dx12/objects/DXDescriptorHeap.h"

#include "core/platform/rendering/dx12/DXHelper.h"

using namespace d3d12;

DXDescriptorHeap::DXDescriptorHeap( Device* pDevice, const std::string& sName, uint32_t uiCount )
	: m_uiMaxCount( uiCount == 0 ? 1 : uiCount ), m_FreeSlots( uiCount == 0 ? 1 : uiCount ) {
	D3D12_DESCRIPTOR_HEAP_DESC desc;
	desc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
	desc.NumDescriptors = m_uiMaxCount;
	desc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
	desc.NodeMask = 0;
	CheckHResult( pDevice->CreateDescriptorHeap( &desc, &m_pHeap ) );
	// The descriptor stride depends on the device, so it is queried once and kept for the handle
	// arithmetic.
	m_uiIncrement = pDevice->GetDescriptorHandleIncrementSize( D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV );
	m_pHeap->SetName( sName.c_str() );
}

DXDescriptorHeap::~DXDescriptorHeap() {
	if ( m_pHeap ) m_pHeap->Release();
}
