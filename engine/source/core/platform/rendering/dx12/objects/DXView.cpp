/*
 * Wraps a texture together with the descriptors that passes hold for it. Binding a pass records
 * its slot and descriptor kind, and creating the texture again writes the recorded descriptors
 * anew, so passes keep their slots across a resize. The texture is either created here or handed
 * in from outside; in both cases the view releases it when it is replaced or the view is
 * destroyed.
 */
#include "core/platform/rendering/dx12/objects/DXView.h"

#include <cassert>
#include <cfloat>

#include "core/platform/rendering/dx12/DXHelper.h"
#include "core/platform/rendering/dx12/DXRenderPass.h"

using namespace d3d12;

DXView::DXView( Device* pDevice ) : m_pDevice( pDevice ) {}

DXView::DXView( Device* pDevice, const ViewDesc& desc )
	: m_pDevice( pDevice ), m_iDimension( desc.m_iDimension ), m_Format( desc.m_Format ), m_uiState( desc.m_uiState ),
	  m_Kind( desc.m_Kind ), m_sName( desc.m_sName ) {
	Create( desc.m_uiWidth, desc.m_uiHeight, desc.m_uiDepth );
}

DXView::~DXView() {
	if ( m_pResource ) m_pResource->Release();
}

// Replaces the texture, so the GPU must be done with the old one before the call. An unsupported
// dimension returns early and leaves the view without a resource.
void DXView::Create( uint32_t uiWidth, uint32_t uiHeight, uint32_t uiDepth ) {
	if ( m_pResource ) m_pResource->Release();
	m_pResource = nullptr;
	m_uiWidth = uiWidth;
	m_uiHeight = uiHeight;
	m_uiDepth = uiDepth;

	D3D12_RESOURCE_DESC desc;
	desc.Dimension = D3D12_RESOURCE_DIMENSION( m_iDimension );
	desc.Alignment = 0;
	desc.Width = uiWidth;
	desc.Height = uiHeight;
	if ( m_iDimension == D3D12_RESOURCE_DIMENSION_TEXTURE2D ) {
		// A 2D texture ignores the depth argument here; the field would otherwise mean its number
		// of array slices.
		desc.DepthOrArraySize = 1;
	} else if ( m_iDimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D ) {
		desc.DepthOrArraySize = uint16_t( uiDepth );
	} else {
		assert( false );
		return;
	}
	desc.MipLevels = 1;
	desc.Format = m_Format;
	desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
	desc.Flags = m_Kind == VK_DEPTH_STENCIL ? D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL : D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;

	// The optimised clear value: far depth, "no particle" for distance targets, transparent black otherwise.
	D3D12_CLEAR_VALUE clear;
	clear.Format = m_Format;
	// Direct3D 12 clears fastest when the clear call uses the same value as the one given at
	// creation, so a change here belongs together with the values used for clearing.
	if ( m_Kind == VK_DEPTH_STENCIL ) {
		clear.DepthStencil.Depth = 1.0f;
		clear.DepthStencil.Stencil = 0;
	} else if ( m_Format == DXGI_FORMAT_R32_FLOAT ) {
		clear.Color[0] = FLT_MAX;
	}

	D3D12_HEAP_PROPERTIES heap;
	heap.Type = D3D12_HEAP_TYPE_DEFAULT;
	CheckHResult( m_pDevice->CreateCommittedResource( &heap, D3D12_HEAP_FLAG_NONE, &desc, m_uiState, &clear, &m_pResource ) );
	m_pResource->SetName( m_sName.c_str() );
	// The recorded descriptors still refer to the released texture until this call.
	RewriteDescriptors();
}

// Takes over the caller's reference without adding one. Descriptors are not touched, so
// RewriteDescriptors has to follow before a pass uses the new resource through them.
void DXView::SetResource( Resource* pResource, uint32_t uiWidth, uint32_t uiHeight ) {
	if ( m_pResource ) m_pResource->Release();
	m_pResource = pResource;
	m_uiWidth = uiWidth;
	m_uiHeight = uiHeight;
	m_uiDepth = 1;
}

void DXView::RewriteDescriptors() {
	for ( const Binding& binding : m_Bindings ) WriteDescriptor( binding );
}

void DXView::Bind( DXRenderPass* pPass, uint32_t uiSlot, E_DescriptorKind eKind ) {
	for ( const Binding& binding : m_Bindings ) {
		// A pass has one binding per view. Binding it again refreshes the descriptor in the slot
		// and kind recorded first; the new arguments are not used.
		if ( binding.m_pPass == pPass ) {
			WriteDescriptor( binding );
			return;
		}
	}
	m_Bindings.push_back( { pPass, uiSlot, eKind } );
	WriteDescriptor( m_Bindings.back() );
}

void DXView::WriteDescriptor( const Binding& binding ) {
	// A pass may bind before there is a texture: the binding is already recorded, and the
	// descriptor is written once Create or RewriteDescriptors runs with a resource present.
	if ( !m_pResource ) return;
	switch ( binding.m_Kind ) {
	case DK_RTV: {
		D3D12_RENDER_TARGET_VIEW_DESC desc;
		desc.Format = m_Format;
		desc.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
		m_pDevice->CreateRenderTargetView( m_pResource, &desc, binding.m_pPass->GetRtvHandle( binding.m_uiSlot ) );
		break;
	}
	case DK_DSV: {
		D3D12_DEPTH_STENCIL_VIEW_DESC desc;
		desc.Format = m_Format;
		desc.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2D;
		m_pDevice->CreateDepthStencilView( m_pResource, &desc, binding.m_pPass->GetDsvHandle( binding.m_uiSlot ) );
		break;
	}
	case DK_SRV: {
		D3D12_SHADER_RESOURCE_VIEW_DESC desc;
		desc.Format = m_Format;
		// The view dimension has to match the texture's own: a 3D texture is sampled as a volume,
		// not as a 2D image.
		if ( m_iDimension == D3D12_RESOURCE_DIMENSION_TEXTURE2D ) {
			desc.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
		} else if ( m_iDimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D ) {
			desc.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE3D;
		} else {
			assert( false );
			return;
		}
		desc.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
		DXDescriptorHeap* pHeap = binding.m_pPass->GetSrvHeap();
		m_pDevice->CreateShaderResourceView( m_pResource, &desc, pHeap->GetCpuHandle( binding.m_uiSlot ) );
		break;
	}
	default:
		assert( false );
	}
}
