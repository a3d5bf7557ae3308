/*
 * Keeps each model's mapper under its descriptor slot: AddModel takes the mapper over and
 * describes it in the heap, RemoveModel and the destructor delete it.
 */
#include "core/platform/rendering/managers/ModelManager.h"

#include "core/platform/rendering/dx12/objects/DXDescriptorHeap.h"
#include "core/platform/rendering/dx12/objects/DXMapper.h"

using namespace d3d12;

ModelManager::ModelManager( Device* pDevice, uint32_t uiHeapSize )
	: m_pDevice( pDevice ), m_pHeap( new DXDescriptorHeap( pDevice, "Model SRV", uiHeapSize ) ) {}

ModelManager::~ModelManager() {
	if ( m_bOwnsHeap ) delete m_pHeap;
	for ( auto& [uiSlot, pMapper] : m_Models ) delete pMapper;
}

uint32_t ModelManager::AddModel( DXMapper* pMapper ) {
	if ( m_pHeap == nullptr ) {
		delete pMapper;
		return 0xFFFFFFFFu;
	}
	const uint32_t uiSlot = m_pHeap->Allocate();
	// If the slot already has a mapper, that one stays and the new one is deleted; the caller must
	// not use its pointer afterwards.
	if ( !m_Models.emplace( uiSlot, pMapper ).second ) {
		delete pMapper;
		return uiSlot;
	}
	if ( uiSlot < m_pHeap->m_uiMaxCount && pMapper->GetResource( pMapper->GetCurrentHalf() ) ) {
		D3D12_SHADER_RESOURCE_VIEW_DESC desc;
		desc.Format = DXGI_FORMAT( pMapper->GetElementFormat() );
		desc.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
		desc.Buffer.NumElements = pMapper->GetElementCount();
		// Format 0 is DXGI_FORMAT_UNKNOWN, a structured buffer, which needs its stride; a typed
		// buffer takes the element size from its format and must pass 0.
		desc.Buffer.StructureByteStride = pMapper->GetElementFormat() == 0 ? pMapper->GetElementSize() : 0;
		m_pDevice->CreateShaderResourceView( pMapper->GetResource( pMapper->GetCurrentHalf() ), &desc, m_pHeap->GetCpuHandle( uiSlot ) );
	}
	return uiSlot;
}

void ModelManager::RemoveModel( uint32_t uiSlot ) {
	auto it = m_Models.find( uiSlot );
	if ( it == m_Models.end() ) return;
	delete it->second;
	m_Models.erase( it );
	if ( m_pHeap ) m_pHeap->Free( uiSlot );
}
