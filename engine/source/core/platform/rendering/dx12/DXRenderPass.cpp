/*
 * Builds the Direct3D 12 objects for one pass from its RenderPassData and records its drawing into
 * an engine's command list. Create makes the root signature, targets, descriptors and pipeline
 * state in that order, because later steps use what earlier ones store. Each frame runs Begin,
 * Execute and End; Begin and End only queue barriers on the engine, which the caller has to flush.
 * Descriptor slots in m_DescriptorIds are ordered mappers, input pass views, input views, and
 * BuildRootSignature, WriteDescriptors and BindRootParameters must all walk them in that order.
 */
#include "core/platform/rendering/dx12/DXRenderPass.h"

#include <cassert>
#include <cfloat>
#include <climits>

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/DXHelper.h"
#include "core/platform/rendering/dx12/DXShader.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXMapper.h"
#include "core/platform/rendering/dx12/objects/DXView.h"
#include "core/platform/rendering/objects/Sampler.h"

using namespace d3d12;

namespace {

// The name is built from positions, so the second view of the first input pass is "Pass 0 View 1".
// It serves as the key of that view's root parameter.
std::string PassViewName( size_t uiPass, uint32_t uiView ) {
	return "Pass " + std::to_string( uiPass ) + " View " + std::to_string( uiView );
}

std::string UnboundedName( uint32_t i ) { return "Unbounded Resource " + std::to_string( i ); }

} // namespace

DXRenderPass::DXRenderPass( DX12RenderContext* pContext ) : m_pContext( pContext ) {}

// The descriptor heap may belong to someone else, so this pass hands back its own slots first and
// deletes the heap only if Create made it.
DXRenderPass::~DXRenderPass() {
	if ( m_pSrvHeap ) {
		for ( uint32_t uiSlot : m_DescriptorIds ) m_pSrvHeap->Free( uiSlot );
		if ( m_bOwnsSrvHeap ) delete m_pSrvHeap;
	}
	m_pSrvHeap = nullptr;
	ReleaseDeviceObjects();
	delete m_pDepthView;
	for ( DXView* pView : m_RenderViews ) delete pView;
}

// The pointers are set to null after release, so a second call, such as the destructor's, does
// nothing.
void DXRenderPass::ReleaseDeviceObjects() {
	if ( m_pDsvHeap ) m_pDsvHeap->Release();
	if ( m_pRtvHeap ) m_pRtvHeap->Release();
	if ( m_pPipelineState ) m_pPipelineState->Release();
	if ( m_pRootSignature ) m_pRootSignature->Release();
	m_pDsvHeap = nullptr;
	m_pRtvHeap = nullptr;
	m_pPipelineState = nullptr;
	m_pRootSignature = nullptr;
}

// The cast is unchecked: the engine passed to Begin, Execute, ClearViews and End must be a
// DXCommandEngine.
DXCommandEngine* DXRenderPass::Engine( CommandEngine* pEngine ) const { return static_cast<DXCommandEngine*>( pEngine ); }

// A name gets the next free index the first time it is seen and the same index from then on: the
// first name is 0, the second 1. BuildRootSignature registers the names; binding must use the same
// ones, since an unknown name would get an index past the signature's last parameter.
uint32_t DXRenderPass::RootParameterIndex( const std::string& sName ) {
	auto it = m_RootParameterIndices.find( sName );
	if ( it != m_RootParameterIndices.end() ) return it->second;
	const uint32_t uiIndex = uint32_t( m_RootParameterIndices.size() );
	m_RootParameterIndices.emplace( sName, uiIndex );
	return uiIndex;
}

// Sizes are cut to whole pixels after each scaling step. With a render width of 1921, a render
// scale of 0.5 and a resolution scale of 2, the first step gives 960 and the result is 1920, not
// 1921.
std::pair<uint32_t, uint32_t> DXRenderPass::GetSize() {
	if ( m_Data.m_bUseScreenResolution ) {
		const uint32_t uiWidth = uint32_t( float( m_pContext->m_uiRenderWidth ) * m_pContext->m_fRenderScale );
		const uint32_t uiHeight = uint32_t( float( m_pContext->m_uiRenderHeight ) * m_pContext->m_fRenderScale );
		return { uint32_t( float( uiWidth ) * m_Data.m_fResolutionScale ), uint32_t( float( uiHeight ) * m_Data.m_fResolutionScale ) };
	}
	return { uint32_t( m_Data.m_fResolutionScale * m_Data.m_Size.x ), uint32_t( m_Data.m_fResolutionScale * m_Data.m_Size.y ) };
}

// Views are stored set after set. With two views per set and current set 1, index 1 is element 1 +
// 2 * 1 = 3. An index past the end gives null.
DXView* DXRenderPass::GetView( uint32_t uiIndex ) {
	const size_t uiAt = size_t( uiIndex ) + size_t( m_Data.m_uiRenderViewCount ) * m_uiCurrentSet;
	return uiAt < m_RenderViews.size() ? m_RenderViews[uiAt] : nullptr;
}

// Sizes the heap, so the result must cover every Allocate call in BuildRootSignature. One
// double-buffered mapper, an input pass with two views and one input view need 2 + 2 + 1 = 5
// slots.
uint32_t DXRenderPass::CountDescriptors() const {
	uint32_t uiCount = uint32_t( m_Data.m_InputViews.size() ) + m_Data.m_uiUnboundedResourceCount;
	for ( DXMapper* pMapper : m_Data.m_Mappers ) uiCount += pMapper->IsDoubleBuffered() ? 2 : 1;
	for ( RenderPass* pPass : m_Data.m_InputPasses ) {
		uiCount += static_cast<DXRenderPass*>( pPass )->m_Data.m_uiRenderViewCount;
	}
	for ( DXBuffer* pBuffer : m_Data.m_Buffers ) {
		if ( pBuffer->GetType() == BT_STRUCTURED && pBuffer->GetAccess() == GA_READ ) ++uiCount;
	}
	return uiCount;
}

void DXRenderPass::Create( const RenderPassData& data ) {
	m_Data = data;
	// The asserts vanish in builds with NDEBUG, so the assignments after them force the same
	// values: a swap chain pass follows the screen size and has one view.
	if ( IsSwapChainPass() ) {
		assert( m_Data.m_bUseScreenResolution );
		m_Data.m_bUseScreenResolution = true;
		assert( m_Data.m_uiRenderViewCount == 1 );
		m_Data.m_uiRenderViewCount = 1;
	}
	Device* pDevice = m_pContext->m_pDevice;
	// A heap that is already set is kept. Otherwise one is made here, before BuildRootSignature,
	// which allocates slots from it; a pass that needs no descriptors has none.
	if ( m_pSrvHeap == nullptr ) {
		const uint32_t uiCount = CountDescriptors();
		if ( uiCount > 0 ) {
			m_pSrvHeap = new DXDescriptorHeap( pDevice, m_Data.m_sName + " SRV", uiCount );
			m_bOwnsSrvHeap = true;
		}
	}
	BuildRootSignature();

	// Colour target heap: every view of every set, or the two back buffers.
	if ( m_pRtvHeap ) m_pRtvHeap->Release();
	D3D12_DESCRIPTOR_HEAP_DESC rtv;
	rtv.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
	// Two views and one extra set need (1 + 1) * 2 = 4 descriptors.
	rtv.NumDescriptors = IsSwapChainPass() ? 2 : ( m_Data.m_uiExtraViewSets + 1 ) * m_Data.m_uiRenderViewCount;
	CheckHResult( pDevice->CreateDescriptorHeap( &rtv, &m_pRtvHeap ) );
	m_uiRtvIncrement = pDevice->GetDescriptorHandleIncrementSize( D3D12_DESCRIPTOR_HEAP_TYPE_RTV );

	if ( m_Data.m_bUseDepth ) {
		if ( m_pDsvHeap ) m_pDsvHeap->Release();
		D3D12_DESCRIPTOR_HEAP_DESC dsv;
		dsv.Type = D3D12_DESCRIPTOR_HEAP_TYPE_DSV;
		dsv.NumDescriptors = 1;
		CheckHResult( pDevice->CreateDescriptorHeap( &dsv, &m_pDsvHeap ) );
		m_uiDsvIncrement = pDevice->GetDescriptorHandleIncrementSize( D3D12_DESCRIPTOR_HEAP_TYPE_DSV );
		if ( m_Data.m_DepthFormat != DXGI_FORMAT_UNKNOWN ) {
			const auto [uiWidth, uiHeight] = GetSize();
			ViewDesc desc;
			desc.m_uiWidth = uiWidth;
			desc.m_uiHeight = uiHeight;
			desc.m_uiDepth = 1;
			desc.m_Format = m_Data.m_DepthFormat;
			desc.m_uiState = D3D12_RESOURCE_STATE_DEPTH_WRITE;
			desc.m_Kind = VK_DEPTH_STENCIL;
			desc.m_sName = "Depth Texture";
			delete m_pDepthView;
			m_pDepthView = new DXView( pDevice, desc );
			m_pDepthView->Bind( this, 0, DK_DSV );
			m_pDsvHeap->SetName( ( m_Data.m_sName + " DSV" ).c_str() );
		}
	}
	CreateTargets();
	WriteDescriptors();
	CreatePipelineState();
}

// Gives each buffer, mapper, input pass view, input view and unbounded resource a root parameter,
// and reserves heap slots for mappers and views. The order of these lists decides both the
// parameter indices and the shader registers.
void DXRenderPass::BuildRootSignature() {
	std::vector<D3D12_ROOT_PARAMETER1> parameters;
	std::vector<D3D12_DESCRIPTOR_RANGE1> ranges;
	// Ranges are referenced by pointer: reserve so that appending never moves them.
	ranges.reserve( m_Data.m_Mappers.size() + m_Data.m_InputViews.size() + m_Data.m_uiUnboundedResourceCount + 8 * m_Data.m_InputPasses.size() + 1 );
	std::vector<size_t> rangeOf; // parameter -> range index, or SIZE_MAX
	// Next free b, t and u registers. One constant buffer, one read-only mapper and an input pass
	// with two views get b0, t0, t1 and t2, so reordering the pass data shifts the registers that
	// the shaders must declare.
	uint32_t uiB = 0, uiT = 0, uiU = 0;
	m_RootParameterIndices.clear();
	m_InputPassViewNames.clear();
	m_MapperSlotIndex.clear();

	// A repeated name returns an index below parameters.size(), so only the first parameter of
	// that name is kept. The range index is stored beside it because the pointer is filled in
	// later.
	auto addParameter = [&]( const std::string& sName, const D3D12_ROOT_PARAMETER1& parameter, size_t uiRange ) {
		const uint32_t uiIndex = RootParameterIndex( sName );
		if ( uiIndex == parameters.size() ) {
			parameters.push_back( parameter );
			rangeOf.push_back( uiRange );
		}
	};
	auto addTable = [&]( const std::string& sName, D3D12_DESCRIPTOR_RANGE_TYPE eType, uint32_t uiRegister, uint32_t uiCount,
						 uint32_t uiFlags, D3D12_SHADER_VISIBILITY eVisibility ) {
		D3D12_DESCRIPTOR_RANGE1 range;
		range.RangeType = eType;
		range.NumDescriptors = uiCount;
		range.BaseShaderRegister = uiRegister;
		range.Flags = uiFlags;
		range.OffsetInDescriptorsFromTableStart = D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND;
		ranges.push_back( range );
		D3D12_ROOT_PARAMETER1 parameter;
		parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
		parameter.ShaderVisibility = eVisibility;
		addParameter( sName, parameter, ranges.size() - 1 );
	};
	// A root descriptor holds the buffer's GPU address itself and has no range, which SIZE_MAX
	// records. The volatile flag allows the data to change after the address is bound.
	auto addRoot = [&]( const std::string& sName, D3D12_ROOT_PARAMETER_TYPE eType, uint32_t uiRegister ) {
		D3D12_ROOT_PARAMETER1 parameter;
		parameter.ParameterType = eType;
		parameter.Descriptor.ShaderRegister = uiRegister;
		parameter.Descriptor.Flags = D3D12_ROOT_DESCRIPTOR_FLAG_DATA_VOLATILE;
		parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
		addParameter( sName, parameter, SIZE_MAX );
	};

	for ( DXBuffer* pBuffer : m_Data.m_Buffers ) {
		if ( pBuffer->GetType() == BT_CONSTANT ) {
			addRoot( pBuffer->GetName(), D3D12_ROOT_PARAMETER_TYPE_CBV, uiB++ );
		} else if ( pBuffer->GetAccess() == GA_READ_WRITE ) {
			addRoot( pBuffer->GetName(), D3D12_ROOT_PARAMETER_TYPE_UAV, uiU++ );
		} else {
			addRoot( pBuffer->GetName(), D3D12_ROOT_PARAMETER_TYPE_SRV, uiT++ );
		}
	}
	for ( DXMapper* pMapper : m_Data.m_Mappers ) {
		// This remembers a position in m_DescriptorIds, not a heap slot. A double-buffered mapper
		// takes two neighbouring entries, one per half, so a half number can be added to the
		// position when binding.
		m_MapperSlotIndex.push_back( uint32_t( m_DescriptorIds.size() ) );
		m_DescriptorIds.push_back( m_pSrvHeap->Allocate() );
		if ( pMapper->IsDoubleBuffered() ) m_DescriptorIds.push_back( m_pSrvHeap->Allocate() );
		const bool bReadWrite = pMapper->GetAccess() == GA_READ_WRITE;
		// A mapper with an element format needs a typed view, which has to go through a descriptor
		// table. Root descriptors take only raw or structured buffers, so mappers without a format
		// use those.
		if ( pMapper->GetElementFormat() != 0 ) {
			addTable( pMapper->GetName(), bReadWrite ? D3D12_DESCRIPTOR_RANGE_TYPE_UAV : D3D12_DESCRIPTOR_RANGE_TYPE_SRV,
				bReadWrite ? uiU++ : uiT++, 1, D3D12_DESCRIPTOR_RANGE_FLAG_DATA_VOLATILE,
				bReadWrite ? D3D12_SHADER_VISIBILITY_ALL : D3D12_SHADER_VISIBILITY_PIXEL );
		} else {
			addRoot( pMapper->GetName(), bReadWrite ? D3D12_ROOT_PARAMETER_TYPE_UAV : D3D12_ROOT_PARAMETER_TYPE_SRV, bReadWrite ? uiU++ : uiT++ );
		}
	}
	for ( size_t n = 0; n < m_Data.m_InputPasses.size(); ++n ) {
		// The input pass must already hold its final view count, as that fixes the slots and
		// registers used here. Each view has its own table, so the slots need not be neighbours.
		const uint32_t uiViews = static_cast<DXRenderPass*>( m_Data.m_InputPasses[n] )->m_Data.m_uiRenderViewCount;
		for ( uint32_t m = 0; m < uiViews; ++m ) {
			m_DescriptorIds.push_back( m_pSrvHeap->Allocate() );
			m_InputPassViewNames.push_back( PassViewName( n, m ) );
			addTable( m_InputPassViewNames.back(), D3D12_DESCRIPTOR_RANGE_TYPE_SRV, uiT++, 1, D3D12_DESCRIPTOR_RANGE_FLAG_DATA_VOLATILE, D3D12_SHADER_VISIBILITY_PIXEL );
		}
	}
	// The view's name is its key, so input views need names that differ from each other and from
	// the buffers and mappers.
	for ( DXView* pView : m_Data.m_InputViews ) {
		m_DescriptorIds.push_back( m_pSrvHeap->Allocate() );
		addTable( pView->m_sName, D3D12_DESCRIPTOR_RANGE_TYPE_SRV, uiT++, 1, D3D12_DESCRIPTOR_RANGE_FLAG_DATA_VOLATILE, D3D12_SHADER_VISIBILITY_PIXEL );
	}
	for ( uint32_t i = 0; i < m_Data.m_uiUnboundedResourceCount; ++i ) {
		// UINT_MAX marks a range with no fixed size. Its descriptors are volatile, so slots may be
		// written after the table is bound to the command list.
		addTable( UnboundedName( i ), D3D12_DESCRIPTOR_RANGE_TYPE_SRV, uiT++, UINT_MAX, D3D12_DESCRIPTOR_RANGE_FLAG_DESCRIPTORS_VOLATILE, D3D12_SHADER_VISIBILITY_ALL );
	}
	// Only table parameters receive a range pointer; root descriptors keep the register set in
	// addRoot.
	for ( size_t i = 0; i < parameters.size(); ++i ) {
		if ( rangeOf[i] != SIZE_MAX ) {
			parameters[i].DescriptorTable.NumDescriptorRanges = 1;
			parameters[i].DescriptorTable.pDescriptorRanges = &ranges[rangeOf[i]];
		}
	}

	std::vector<D3D12_STATIC_SAMPLER_DESC> samplers;
	for ( size_t s = 0; s < m_Data.m_Samplers.size(); ++s ) {
		D3D12_STATIC_SAMPLER_DESC sampler;
		// The filter and address mode are cast straight to the Direct3D enums, so Sampler must
		// hold Direct3D's own values. The position in the list becomes the s register.
		sampler.Filter = D3D12_FILTER( m_Data.m_Samplers[s]->m_uiFilter );
		sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D12_TEXTURE_ADDRESS_MODE( m_Data.m_Samplers[s]->m_uiAddressMode );
		sampler.MipLODBias = 0;
		sampler.MaxAnisotropy = 1;
		sampler.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
		sampler.BorderColor = D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK;
		sampler.MinLOD = 0;
		sampler.MaxLOD = FLT_MAX;
		sampler.ShaderRegister = uint32_t( s );
		sampler.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
		samplers.push_back( sampler );
	}

	D3D12_VERSIONED_ROOT_SIGNATURE_DESC desc;
	D3D12_FEATURE_DATA_ROOT_SIGNATURE feature;
	if ( FAILED( m_pContext->m_pDevice->CheckFeatureSupport( D3D12_FEATURE_ROOT_SIGNATURE, &feature, sizeof( feature ) ) ) ) {
		feature.HighestVersion = D3D_ROOT_SIGNATURE_VERSION_1_0;
	}
	desc.Version = feature.HighestVersion;
	desc.Desc_1_1.NumParameters = uint32_t( parameters.size() );
	desc.Desc_1_1.pParameters = parameters.data();
	desc.Desc_1_1.NumStaticSamplers = uint32_t( samplers.size() );
	desc.Desc_1_1.pStaticSamplers = samplers.data();
	desc.Desc_1_1.Flags = 29;
	Blob* pBlob = nullptr;
	Blob* pError = nullptr;
	const HRESULT hr = D3D12SerializeVersionedRootSignature( &desc, &pBlob, &pError );
	// The serializer's text names the actual mistake, so it is written before CheckHResult aborts
	// with only the general message.
	if ( FAILED( hr ) && pError ) DebugOutput( static_cast<const char*>( pError->GetBufferPointer() ) );
	if ( pError ) pError->Release();
	CheckHResult( hr );
	if ( m_pRootSignature ) m_pRootSignature->Release();
	m_pRootSignature = nullptr;
	CheckHResult( m_pContext->m_pDevice->CreateRootSignature( 0, pBlob->GetBufferPointer(), pBlob->GetBufferSize(), &m_pRootSignature ) );
	pBlob->Release();
	m_pRootSignature->SetName( m_Data.m_sName.c_str() );
}

// Deletes the previous views first, so it can run again. Swap chain views start without a resource
// and take theirs from AttachBackBuffers; other passes create their own textures.
void DXRenderPass::CreateTargets() {
	Device* pDevice = m_pContext->m_pDevice;
	for ( DXView* pView : m_RenderViews ) delete pView;
	m_RenderViews.clear();
	if ( IsSwapChainPass() ) {
		for ( uint32_t i = 0; i < 2; ++i ) {
			DXView* pView = new DXView( pDevice );
			pView->m_sName = m_Data.m_sName + " " + std::to_string( i );
			pView->m_Kind = VK_RENDER_TARGET;
			pView->m_uiState = D3D12_RESOURCE_STATE_PRESENT;
			m_RenderViews.push_back( pView );
		}
		AttachBackBuffers();
		return;
	}
	const auto [uiWidth, uiHeight] = GetSize();
	const uint32_t uiViews = m_Data.m_uiRenderViewCount;
	m_RenderViews.resize( size_t( uiViews ) * ( m_Data.m_uiExtraViewSets + 1 ), nullptr );
	for ( uint32_t s = 0; s <= m_Data.m_uiExtraViewSets; ++s ) {
		for ( uint32_t i = 0; i < uiViews; ++i ) {
			ViewDesc desc;
			desc.m_uiWidth = uiWidth;
			desc.m_uiHeight = uiHeight;
			desc.m_uiDepth = 1;
			// Views without a listed format use R8G8B8A8_UNORM. CreatePipelineState applies the
			// same default, and the two must agree because a pipeline's formats have to match its
			// bound targets.
			desc.m_Format = i < m_Data.m_RenderViewFormats.size() ? m_Data.m_RenderViewFormats[i] : DXGI_FORMAT_R8G8B8A8_UNORM;
			desc.m_uiState = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
			desc.m_Kind = VK_RENDER_TARGET;
			desc.m_sName = m_Data.m_sName + " " + std::to_string( i ) + " " + std::to_string( s );
			DXView* pView = new DXView( pDevice, desc );
			// View i of set s lies at i + uiViews * s, which is also its slot in the target heap;
			// GetView and CurrentTargets rely on this layout.
			m_RenderViews[i + uiViews * s] = pView;
			pView->Bind( this, i + uiViews * s, DK_RTV );
		}
	}
}

void DXRenderPass::AttachBackBuffers() {
	DXGISwapChain* pSwapChain = m_pContext->m_pSwapChain;
	// Without a swap chain the views stay empty, and the back buffers can be attached by a later
	// call.
	if ( !IsSwapChainPass() || pSwapChain == nullptr ) return;
	DXGI_SWAP_CHAIN_DESC1 desc;
	pSwapChain->GetDesc1( &desc );
	for ( uint32_t i = 0; i < 2 && i < m_RenderViews.size(); ++i ) {
		Resource* pBuffer = nullptr;
		CheckHResult( pSwapChain->GetBuffer( i, &pBuffer ) );
		m_RenderViews[i]->SetResource( pBuffer, desc.Width, desc.Height );
		// Back buffers start in the present state, so the tracked state is set back to match;
		// Begin uses it as the barrier's starting state.
		m_RenderViews[i]->m_uiState = D3D12_RESOURCE_STATE_PRESENT;
		m_RenderViews[i]->Bind( this, i, DK_RTV );
	}
}

// Fills the slots that BuildRootSignature reserved. The input passes must have been created before
// this one, since their m_RenderViews are read here.
void DXRenderPass::WriteDescriptors() {
	size_t uiNext = 0;
	for ( size_t k = 0; k < m_Data.m_Mappers.size(); ++k ) {
		DXMapper* pMapper = m_Data.m_Mappers[k];
		pMapper->RegisterPassView( this, m_DescriptorIds[m_MapperSlotIndex[k]] );
		// Steps over the mapper's slots, so that uiNext ends at the first input pass view.
		uiNext += pMapper->IsDoubleBuffered() ? 2 : 1;
	}
	for ( RenderPass* pInput : m_Data.m_InputPasses ) {
		DXRenderPass* pPass = static_cast<DXRenderPass*>( pInput );
		for ( uint32_t m = 0; m < pPass->m_Data.m_uiRenderViewCount; ++m ) {
			const uint32_t uiSlot = m_DescriptorIds[uiNext++];
			// Every set's view M writes at the same slot, in set order: the last set's is the one bound.
			for ( uint32_t s = 0; s <= pPass->m_Data.m_uiExtraViewSets; ++s ) {
				pPass->m_RenderViews[m + pPass->m_Data.m_uiRenderViewCount * s]->Bind( this, uiSlot, DK_SRV );
			}
		}
	}
	for ( DXView* pView : m_Data.m_InputViews ) pView->Bind( this, m_DescriptorIds[uiNext++], DK_SRV );
}

void DXRenderPass::CreatePipelineState() {
	D3D12_GRAPHICS_PIPELINE_STATE_DESC desc;
	desc.pRootSignature = m_pRootSignature;
	if ( m_Data.m_pVertexShader ) desc.VS = m_Data.m_pVertexShader->GetBytecode();
	if ( m_Data.m_pPixelShader ) desc.PS = m_Data.m_pPixelShader->GetBytecode();
	// Blending applies to target 0 only. A source colour of 0.8 with alpha 0.25 over 0.4 gives 0.8
	// * 0.25 + 0.4 * 0.75 = 0.5, while the target's alpha is simply replaced by 0.25.
	if ( m_Data.m_bAlphaBlending ) {
		D3D12_RENDER_TARGET_BLEND_DESC& blend = desc.BlendState.RenderTarget[0];
		blend.BlendEnable = true;
		blend.SrcBlend = D3D12_BLEND_SRC_ALPHA;
		blend.DestBlend = D3D12_BLEND_INV_SRC_ALPHA;
		blend.BlendOp = D3D12_BLEND_OP_ADD;
		blend.SrcBlendAlpha = D3D12_BLEND_ONE;
		blend.DestBlendAlpha = D3D12_BLEND_ZERO;
		blend.BlendOpAlpha = D3D12_BLEND_OP_ADD;
	}
	desc.SampleMask = 0xFFFFFFFF;
	desc.RasterizerState.CullMode = m_Data.m_CullMode;
	desc.RasterizerState.AntialiasedLineEnable = true;
	desc.DepthStencilState.DepthEnable = m_Data.m_bUseDepth;
	desc.DepthStencilState.DepthFunc = D3D12_COMPARISON_FUNC_LESS;
	desc.DepthStencilState.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
	desc.InputLayout.pInputElementDescs = m_Data.m_InputLayout.data();
	desc.InputLayout.NumElements = uint32_t( m_Data.m_InputLayout.size() );
	desc.PrimitiveTopologyType = m_Data.m_TopologyType;
	desc.NumRenderTargets = m_Data.m_uiRenderViewCount;
	// Direct3D 12 allows at most eight colour targets, the size of RTVFormats.
	for ( uint32_t i = 0; i < m_Data.m_uiRenderViewCount && i < 8; ++i ) {
		desc.RTVFormats[i] = i < m_Data.m_RenderViewFormats.size() ? m_Data.m_RenderViewFormats[i] : DXGI_FORMAT_R8G8B8A8_UNORM;
	}
	desc.DSVFormat = m_Data.m_DepthFormat;
	desc.NodeMask = 1;
	if ( m_pPipelineState ) m_pPipelineState->Release();
	m_pPipelineState = nullptr;
	CheckHResult( m_pContext->m_pDevice->CreateGraphicsPipelineState( &desc, &m_pPipelineState ) );
}

// Pairs each view to draw into with its slot in the target heap. A swap chain pass gives the
// current back buffer; others give the current set, so two views and set 1 yield slots 2 and 3.
std::vector<std::pair<DXView*, uint32_t>> DXRenderPass::CurrentTargets() {
	std::vector<std::pair<DXView*, uint32_t>> targets;
	if ( IsSwapChainPass() ) {
		const uint32_t uiIndex = m_pContext->m_uiBackBufferIndex % 2;
		if ( uiIndex < m_RenderViews.size() ) targets.emplace_back( m_RenderViews[uiIndex], uiIndex );
		return targets;
	}
	for ( uint32_t i = 0; i < m_Data.m_uiRenderViewCount; ++i ) {
		const uint32_t uiSlot = i + m_Data.m_uiRenderViewCount * m_uiCurrentSet;
		targets.emplace_back( m_RenderViews[uiSlot], uiSlot );
	}
	return targets;
}

// Does nothing when there is neither work nor an old image to clear, or when the targets stay
// render targets for good. After a frame that drew, it still runs once without work, because
// Execute then clears the targets.
void DXRenderPass::Begin( CommandEngine* pEngine ) {
	if ( ( !HasWork() && !m_bDrewLastFrame ) || m_Data.m_RenderViewState == D3D12_RESOURCE_STATE_RENDER_TARGET ) return;
	DXCommandEngine* pDX = Engine( pEngine );
	for ( auto& [pView, uiSlot] : CurrentTargets() ) {
		D3D12_RESOURCE_BARRIER barrier;
		barrier.Transition.pResource = pView->GetResource();
		barrier.Transition.StateBefore = pView->m_uiState;
		barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_RENDER_TARGET;
		pDX->m_Barriers.push_back( barrier );
		// The state is updated as soon as the barrier is queued, so the next barrier starts from
		// the right state. The queued barriers must be flushed before Execute records its
		// commands.
		pView->m_uiState = D3D12_RESOURCE_STATE_RENDER_TARGET;
	}
}

void DXRenderPass::ClearViews( CommandEngine* pEngine ) {
	GraphicsCommandList* pList = Engine( pEngine )->m_pCommandList;
	for ( auto& [pView, uiSlot] : CurrentTargets() ) {
		// Distance targets take the clear colour's x, colour targets its w, in the red channel only.
		const float fValue = pView->m_Format == DXGI_FORMAT_R32_FLOAT ? m_Data.m_ClearColor.x : m_Data.m_ClearColor.w;
		const float colour[4] = { fValue, 0.0f, 0.0f, 0.0f };
		pList->ClearRenderTargetView( GetRtvHandle( uiSlot ), colour, 0, nullptr );
	}
	if ( m_Data.m_bUseDepth ) {
		pList->ClearDepthStencilView( GetDsvHandle( 0 ), D3D12_CLEAR_FLAG_DEPTH, m_Data.m_fDepthClearValue, 0, 0, nullptr );
	}
}

// Finds every parameter by the name used in BuildRootSignature. The root signature and descriptor
// heap must already be set on the list.
void DXRenderPass::BindRootParameters( GraphicsCommandList* pList ) {
	for ( DXBuffer* pBuffer : m_Data.m_Buffers ) {
		const uint32_t uiIndex = RootParameterIndex( pBuffer->GetName() );
		if ( pBuffer->GetType() == BT_CONSTANT ) {
			pList->SetGraphicsRootConstantBufferView( uiIndex, pBuffer->GetGpuAddress() );
		} else if ( pBuffer->GetType() == BT_STRUCTURED ) {
			if ( pBuffer->GetAccess() == GA_READ_WRITE ) {
				pList->SetGraphicsRootUnorderedAccessView( uiIndex, pBuffer->GetGpuAddress() );
			} else {
				pList->SetGraphicsRootShaderResourceView( uiIndex, pBuffer->GetGpuAddress() );
			}
		} else {
			assert( false );
		}
	}
	for ( size_t k = 0; k < m_Data.m_Mappers.size(); ++k ) {
		DXMapper* pMapper = m_Data.m_Mappers[k];
		const uint32_t uiIndex = RootParameterIndex( pMapper->GetName() );
		// The GPU reads the half the CPU is not writing.
		const uint32_t uiHalf = pMapper->GetGpuHalf();
		if ( pMapper->GetElementFormat() != 0 ) {
			// The stored position plus the half picks the descriptor: position 0 and half 1 use
			// m_DescriptorIds[1].
			pList->SetGraphicsRootDescriptorTable( uiIndex, m_pSrvHeap->GetGpuHandle( m_DescriptorIds[m_MapperSlotIndex[k] + uiHalf] ) );
		} else if ( Resource* pResource = pMapper->GetResource( uiHalf ) ) {
			if ( pMapper->GetAccess() == GA_READ_WRITE ) {
				pList->SetGraphicsRootUnorderedAccessView( uiIndex, pResource->GetGPUVirtualAddress() );
			} else {
				pList->SetGraphicsRootShaderResourceView( uiIndex, pResource->GetGPUVirtualAddress() );
			}
		}
	}
	size_t uiNext = 0;
	// The view slots follow those of the mappers: after one double-buffered and one single mapper,
	// the first input pass view is entry 3.
	for ( DXMapper* pMapper : m_Data.m_Mappers ) uiNext += pMapper->IsDoubleBuffered() ? 2 : 1;
	for ( const std::string& sName : m_InputPassViewNames ) {
		pList->SetGraphicsRootDescriptorTable( RootParameterIndex( sName ), m_pSrvHeap->GetGpuHandle( m_DescriptorIds[uiNext++] ) );
	}
	for ( DXView* pView : m_Data.m_InputViews ) {
		pList->SetGraphicsRootDescriptorTable( RootParameterIndex( pView->m_sName ), m_pSrvHeap->GetGpuHandle( m_DescriptorIds[uiNext++] ) );
	}
	for ( uint32_t i = 0; i < m_Data.m_uiUnboundedResourceCount; ++i ) {
		// The table begins at the start of the heap, so an index in the shader is a slot number in
		// the whole heap.
		pList->SetGraphicsRootDescriptorTable( RootParameterIndex( UnboundedName( i ) ), m_pSrvHeap->GetGpuStart() );
	}
}

// Execute binds no vertex buffer, so the two counts alone decide how often the vertex shader runs.
void DXRenderPass::Draw( GraphicsCommandList* pList ) {
	pList->DrawInstanced( m_Data.m_uiVertexCount, m_Data.m_uiInstanceCount, 0, 0 );
}

void DXRenderPass::Execute( CommandEngine* pEngine ) {
	// When work stops, the old image is cleared once. If frame 1 drew and frame 2 has no work,
	// frame 2 clears the targets and sets m_bNeedsEnd so that End still changes their state; from
	// frame 3 on nothing is recorded.
	if ( !HasWork() ) {
		if ( m_bDrewLastFrame ) {
			ClearViews( pEngine );
			m_bDrewLastFrame = false;
			m_bNeedsEnd = true;
		}
		return;
	}
	GraphicsCommandList* pList = Engine( pEngine )->m_pCommandList;
	pList->SetPipelineState( m_pPipelineState );
	// This must come before BindRootParameters, since changing the root signature drops the
	// bindings made for the previous one. The descriptor heap must likewise be set before any
	// table points into it.
	pList->SetGraphicsRootSignature( m_pRootSignature );
	if ( m_pSrvHeap ) {
		DescriptorHeap* heaps[] = { m_pSrvHeap->GetHeap() };
		pList->SetDescriptorHeaps( 1, heaps );
	}
	uint32_t uiWidth, uiHeight;
	// The swap chain pass leaves out m_fResolutionScale, which GetSize would multiply in.
	if ( IsSwapChainPass() ) {
		uiWidth = uint32_t( float( m_pContext->m_uiRenderWidth ) * m_pContext->m_fRenderScale );
		uiHeight = uint32_t( float( m_pContext->m_uiRenderHeight ) * m_pContext->m_fRenderScale );
	} else {
		std::tie( uiWidth, uiHeight ) = GetSize();
	}
	D3D12_VIEWPORT viewport{ 0.0f, 0.0f, float( uiWidth ), float( uiHeight ), 0.0f, 1.0f };
	D3D12_RECT scissor{ 0, 0, int32_t( uiWidth ), int32_t( uiHeight ) };
	pList->RSSetViewports( 1, &viewport );
	pList->RSSetScissorRects( 1, &scissor );

	std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> rtvs;
	for ( auto& [pView, uiSlot] : CurrentTargets() ) rtvs.push_back( GetRtvHandle( uiSlot ) );
	D3D12_CPU_DESCRIPTOR_HANDLE dsv;
	if ( m_Data.m_bUseDepth ) dsv = GetDsvHandle( 0 );
	pList->OMSetRenderTargets( uint32_t( rtvs.size() ), rtvs.data(), false, m_Data.m_bUseDepth ? &dsv : nullptr );
	// Without this flag the targets keep their earlier content and the pass draws over it.
	if ( m_Data.m_bClearOnExecute ) ClearViews( pEngine );
	pList->IASetPrimitiveTopology( m_Data.m_Topology );
	BindRootParameters( pList );
	// Clears vertex and index buffers that an earlier pass may have left on the same command list.
	pList->IASetVertexBuffers( 0, 0, nullptr );
	D3D12_INDEX_BUFFER_VIEW indices;
	indices.Format = DXGI_FORMAT_R32_UINT;
	pList->IASetIndexBuffer( &indices );
	Draw( pList );
	m_bDrewLastFrame = true;
}

void DXRenderPass::End( CommandEngine* pEngine ) {
	// Mirrors the test in Begin. m_bNeedsEnd covers the frame that only cleared, because Execute
	// has already reset m_bDrewLastFrame by then.
	if ( !HasWork() && !m_bDrewLastFrame && !m_bNeedsEnd ) return;
	if ( m_Data.m_RenderViewState != D3D12_RESOURCE_STATE_RENDER_TARGET ) {
		DXCommandEngine* pDX = Engine( pEngine );
		for ( auto& [pView, uiSlot] : CurrentTargets() ) {
			D3D12_RESOURCE_BARRIER barrier;
			barrier.Transition.pResource = pView->GetResource();
			barrier.Transition.StateBefore = pView->m_uiState;
			// Leaves the targets in the state that their next user expects; the next Begin starts
			// from it through m_uiState.
			barrier.Transition.StateAfter = m_Data.m_RenderViewState;
			pDX->m_Barriers.push_back( barrier );
			pView->m_uiState = m_Data.m_RenderViewState;
		}
	}
	m_bNeedsEnd = false;
}

// The arguments are ignored: the size comes from the render context, whose render width and height
// must be updated before this call. Passes with a fixed size keep their targets.
void DXRenderPass::Resize( uint32_t, uint32_t ) {
	if ( !m_Data.m_bUseScreenResolution ) return;
	const auto [uiWidth, uiHeight] = GetSize();
	m_Data.m_Size = glm::vec2( float( uiWidth ), float( uiHeight ) );
	if ( IsSwapChainPass() ) {
		// The back buffers go; the render context hands out the new ones after resizing the swap chain.
		for ( DXView* pView : m_RenderViews ) pView->SetResource( nullptr, 0, 0 );
	} else {
		for ( DXView* pView : m_RenderViews ) pView->Create( uiWidth, uiHeight, 1 );
	}
	// The depth texture follows the colour targets, so both keep the same size.
	if ( m_Data.m_bUseDepth && m_pDepthView ) m_pDepthView->Create( uiWidth, uiHeight, 1 );
}
