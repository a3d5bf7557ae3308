// Root signatures: serialized to a blob of 32-bit words, then turned into a push-descriptor pipeline layout.
#include <algorithm>
#include <cstring>
#include <set>

#include "d3d12/RegisterBindings.h"
#include "d3d12/CommandList.h"

namespace d3d12 {

namespace {

// Flattens a root signature description into 32-bit words and later builds a Vulkan pipeline
// layout from them. D3D12SerializeRootSignature writes the words and Device::CreateRootSignature
// reads them back through Reader in the same order, so a change to the format must be made in
// both. The format is a four-word header, the parameters, a sampler count and 13 words per static
// sampler. Descriptors and samplers become bindings of one push-descriptor set, and root constants
// share one push-constant range. RootSignature::Impl owns each handle as soon as it is created, so
// a failure part way releases the earlier ones.
constexpr uint32_t kMagic = 0x31535254; // "TRS1"
// Caps the number of descriptors in one table range, not the number of ranges.
constexpr uint32_t kMaxRanges = 64;
constexpr uint32_t kMaxSamplers = 16;

// Lets a caller report and return in one statement; the text is dropped when no error blob was
// asked for.
HRESULT Fail( Blob** ppError, const char* pText ) {
	if ( ppError ) *ppError = Blob::CreateText( pText );
	return E_INVALIDARG;
}

// Reads words from a blob without passing its end.
struct Reader {
	const uint32_t* pWords;
	size_t uiCount;
	size_t uiAt = 0;
	// Stays false after the first read past the end, so a run of reads can be checked once
	// afterwards. Until then the missing words read as 0.
	bool bOk = true;
	uint32_t Next() {
		if ( uiAt >= uiCount ) { bOk = false; return 0; }
		return pWords[uiAt++];
	}
	float NextFloat() { uint32_t u = Next(); float f; std::memcpy( &f, &u, 4 ); return f; }
};

// Stores the exact bit pattern of the float; Reader::NextFloat is the inverse.
uint32_t FloatBits( float f ) { uint32_t u; std::memcpy( &u, &f, 4 ); return u; }

VkShaderStageFlags StagesOf( uint32_t uiVisibility ) {
	switch ( uiVisibility ) {
	case D3D12_SHADER_VISIBILITY_VERTEX: return VK_SHADER_STAGE_VERTEX_BIT;
	case D3D12_SHADER_VISIBILITY_PIXEL: return VK_SHADER_STAGE_FRAGMENT_BIT;
	// Anything other than vertex or pixel visibility is widened to all graphics stages and
	// compute.
	default: return VK_SHADER_STAGE_ALL_GRAPHICS | VK_SHADER_STAGE_COMPUTE_BIT;
	}
}

VkSamplerAddressMode AddressOf( uint32_t uiMode ) {
	switch ( uiMode ) {
	case D3D12_TEXTURE_ADDRESS_MODE_MIRROR: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
	case D3D12_TEXTURE_ADDRESS_MODE_CLAMP: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
	case D3D12_TEXTURE_ADDRESS_MODE_BORDER: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
	default: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
	}
}

} // namespace

// Clears both outputs first, so on failure *ppBlob is null. The error blob carries a text only for
// the failures that go through Fail.
HRESULT D3D12SerializeRootSignature( const D3D12_ROOT_SIGNATURE_DESC1* pDesc, D3D_ROOT_SIGNATURE_VERSION eVersion, Blob** ppBlob, Blob** ppError ) {
	if ( ppBlob ) *ppBlob = nullptr;
	if ( ppError ) *ppError = nullptr;
	if ( pDesc == nullptr || ppBlob == nullptr ) return E_INVALIDARG;
	if ( pDesc->NumParameters > kMaxRootParameters ) return Fail( ppError, "too many root parameters" );
	if ( pDesc->NumStaticSamplers > kMaxSamplers ) return Fail( ppError, "too many static samplers" );
	std::vector<uint32_t> words{ kMagic, uint32_t( eVersion ), pDesc->Flags, pDesc->NumParameters };
	for ( uint32_t i = 0; i < pDesc->NumParameters; ++i ) {
		const D3D12_ROOT_PARAMETER1& param = pDesc->pParameters[i];
		words.push_back( param.ParameterType );
		words.push_back( param.ShaderVisibility );
		switch ( param.ParameterType ) {
		case D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE:
			// Each root parameter becomes one slot with one binding, so a table has room for a
			// single range.
			if ( param.DescriptorTable.NumDescriptorRanges != 1 ) return Fail( ppError, "a descriptor table must hold exactly one range" );
			for ( uint32_t r = 0; r < param.DescriptorTable.NumDescriptorRanges; ++r ) {
				const D3D12_DESCRIPTOR_RANGE1& range = param.DescriptorTable.pDescriptorRanges[r];
				// Six words per range; the reader skips the last three, but they must stay in
				// place to keep the later words aligned.
				words.insert( words.end(), { range.RangeType, range.NumDescriptors, range.BaseShaderRegister, range.RegisterSpace, range.Flags,
					range.OffsetInDescriptorsFromTableStart } );
			}
			break;
		case D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS:
			words.insert( words.end(), { param.Constants.ShaderRegister, param.Constants.RegisterSpace, param.Constants.Num32BitValues } );
			break;
		case D3D12_ROOT_PARAMETER_TYPE_CBV:
		case D3D12_ROOT_PARAMETER_TYPE_SRV:
		case D3D12_ROOT_PARAMETER_TYPE_UAV:
			words.insert( words.end(), { param.Descriptor.ShaderRegister, param.Descriptor.RegisterSpace, param.Descriptor.Flags } );
			break;
		default: return Fail( ppError, "unknown root parameter type" );
		}
	}
	// The sampler count follows the parameters, whose length varies by type, so it can be found
	// only by reading them all.
	words.push_back( pDesc->NumStaticSamplers );
	for ( uint32_t i = 0; i < pDesc->NumStaticSamplers; ++i ) {
		const D3D12_STATIC_SAMPLER_DESC& s = pDesc->pStaticSamplers[i];
		words.insert( words.end(), { uint32_t( s.Filter ), uint32_t( s.AddressU ), uint32_t( s.AddressV ), uint32_t( s.AddressW ), FloatBits( s.MipLODBias ),
			s.MaxAnisotropy, uint32_t( s.ComparisonFunc ), uint32_t( s.BorderColor ), FloatBits( s.MinLOD ), FloatBits( s.MaxLOD ), s.ShaderRegister,
			s.RegisterSpace, uint32_t( s.ShaderVisibility ) } );
	}
	*ppBlob = Blob::Create( words.data(), words.size() * 4 );
	return S_OK;
}

HRESULT D3D12SerializeVersionedRootSignature( const D3D12_VERSIONED_ROOT_SIGNATURE_DESC* pDesc, Blob** ppBlob, Blob** ppError ) {
	if ( pDesc == nullptr ) return E_INVALIDARG;
	return D3D12SerializeRootSignature( &pDesc->Desc_1_1, pDesc->Version, ppBlob, ppError );
}

// hDevice must be set before any handle is stored. Null layouts are skipped, which covers a
// signature abandoned half way.
RootSignature::Impl::~Impl() {
	if ( hLayout ) vkDestroyPipelineLayout( hDevice, hLayout, nullptr );
	if ( hSetLayout ) vkDestroyDescriptorSetLayout( hDevice, hSetLayout, nullptr );
	for ( VkSampler hSampler : Samplers ) vkDestroySampler( hDevice, hSampler, nullptr );
}

RootSignature::RootSignature( Device* pDevice, std::unique_ptr<Impl> pImpl ) : DeviceChild( pDevice ), m_pImpl( std::move( pImpl ) ) {}
RootSignature::~RootSignature() = default;

// Rebuilds the signature from a serialized blob and checks counts and registers again, since the
// blob arrives as plain bytes. The node mask is ignored.
HRESULT Device::CreateRootSignature( uint32_t, const void* pBlob, size_t uiBlobSize, RootSignature** ppRootSignature ) {
	if ( ppRootSignature == nullptr || pBlob == nullptr || uiBlobSize % 4 != 0 ) return E_INVALIDARG;
	*ppRootSignature = nullptr;
	Reader in{ static_cast<const uint32_t*>( pBlob ), uiBlobSize / 4 };
	// An empty blob fails here too, because the reader returns 0 for the missing word.
	if ( in.Next() != kMagic ) return E_INVALIDARG;
	in.Next(); // version
	in.Next(); // flags
	const uint32_t uiParams = in.Next();
	if ( !in.bOk || uiParams > kMaxRootParameters ) return E_INVALIDARG;

	auto pImpl = std::make_unique<RootSignature::Impl>();
	// Set at once so that every early return below can destroy what was created.
	pImpl->hDevice = m_pVk->hDevice;
	std::vector<VkDescriptorSetLayoutBinding> bindings;
	std::set<uint32_t> used;
	uint32_t uiPushBytes = 0, uiDescriptors = 0;
	// Adds one binding, or returns false if its number is taken. Register spaces are not part of
	// the number: t3 in space 0 and t3 in space 1 both map to 19, so the second is refused. An
	// array uses one binding number but counts all its descriptors.
	auto addBinding = [&]( uint32_t uiBinding, VkDescriptorType eType, uint32_t uiCount, VkShaderStageFlags eStages ) {
		if ( !used.insert( uiBinding ).second ) return false;
		bindings.push_back( { uiBinding, eType, uiCount, eStages, nullptr } );
		uiDescriptors += uiCount;
		return true;
	};
	for ( uint32_t i = 0; i < uiParams; ++i ) {
		RootSlot slot;
		slot.eType = static_cast<D3D12_ROOT_PARAMETER_TYPE>( in.Next() );
		slot.eStages = StagesOf( in.Next() );
		bool bOk = true;
		switch ( slot.eType ) {
		case D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE: {
			const uint32_t uiType = in.Next(), uiCount = in.Next(), uiRegister = in.Next();
			in.Next(); in.Next(); in.Next(); // space, flags, offset
			// Unbounded ranges bind their first descriptor: no runtime-sized arrays here.
			slot.uiCount = ( uiCount == UINT32_MAX || uiCount == 0 ) ? 1 : uiCount;
			if ( slot.uiCount > kMaxRanges ) return E_INVALIDARG;
			if ( uiType == D3D12_DESCRIPTOR_RANGE_TYPE_SRV ) {
				// Table SRVs are bound as images, whereas root SRVs further down are bound as
				// storage buffers.
				slot.eDescriptor = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
				slot.uiBinding = kBindingShiftSRV + uiRegister;
			} else if ( uiType == D3D12_DESCRIPTOR_RANGE_TYPE_UAV ) {
				slot.eDescriptor = VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
				slot.uiBinding = kBindingShiftUAV + uiRegister;
			} else if ( uiType == D3D12_DESCRIPTOR_RANGE_TYPE_CBV ) {
				slot.eDescriptor = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
				slot.uiBinding = kBindingShiftCBV + uiRegister;
			} else {
				return E_INVALIDARG; // sampler tables: the renderer uses static samplers only
			}
			// Each register class has 16 binding numbers: t15 is 31, but t16 would be 32, which
			// belongs to u0. The register is tested first, so a bad one never reaches addBinding.
			bOk = uiRegister < 16 && addBinding( slot.uiBinding, slot.eDescriptor, slot.uiCount, slot.eStages );
			break;
		}
		case D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS: {
			// Register and space are skipped: the place of root constants depends only on the
			// order of the parameters.
			in.Next(); in.Next();
			const uint32_t uiValues = in.Next();
			// Constants are packed one after another. Parameters of 4 and 8 values get offsets 0
			// and 16 and sizes 16 and 32, for 48 bytes in total.
			slot.uiPushOffset = uiPushBytes;
			slot.uiPushSize = uiValues * 4;
			uiPushBytes += slot.uiPushSize;
			// The count is tested as well as the byte total because uiValues * 4 can wrap:
			// 1073741824 values would come out as 0 bytes. Vulkan guarantees at least 128 bytes of
			// push constants.
			bOk = uiValues <= 32 && uiPushBytes <= std::min<uint32_t>( m_pVk->Limits.maxPushConstantsSize, 128 );
			break;
		}
		case D3D12_ROOT_PARAMETER_TYPE_CBV:
		case D3D12_ROOT_PARAMETER_TYPE_SRV:
		case D3D12_ROOT_PARAMETER_TYPE_UAV: {
			const uint32_t uiRegister = in.Next();
			in.Next(); in.Next();
			slot.eDescriptor = slot.eType == D3D12_ROOT_PARAMETER_TYPE_CBV ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
			// Root descriptors use the same shifts as tables, so u2 becomes binding 34 and
			// collides with a table that starts at u2.
			slot.uiBinding = uiRegister + ( slot.eType == D3D12_ROOT_PARAMETER_TYPE_CBV ? kBindingShiftCBV
				: slot.eType == D3D12_ROOT_PARAMETER_TYPE_SRV ? kBindingShiftSRV : kBindingShiftUAV );
			bOk = uiRegister < 16 && addBinding( slot.uiBinding, slot.eDescriptor, 1, slot.eStages );
			break;
		}
		default: return E_INVALIDARG;
		}
		// One test covers both a rejected parameter and a blob that ended early. As any failure
		// returns, Slots[i] always describes root parameter i.
		if ( !bOk || !in.bOk ) return E_INVALIDARG;
		pImpl->Slots.push_back( slot );
	}
	const uint32_t uiSamplers = in.Next();
	if ( !in.bOk || uiSamplers > kMaxSamplers ) return E_INVALIDARG;
	pImpl->Samplers.reserve( uiSamplers );
	for ( uint32_t i = 0; i < uiSamplers; ++i ) {
		// Each declarator is a full expression, so these reads run from left to right. Moving them
		// into the arguments of one call would lose that order.
		const uint32_t uiFilter = in.Next(), uiU = in.Next(), uiV = in.Next(), uiW = in.Next();
		const float fBias = in.NextFloat();
		in.Next(); // anisotropy
		const uint32_t uiCompare = in.Next(), uiBorder = in.Next();
		const float fMinLod = in.NextFloat(), fMaxLod = in.NextFloat();
		const uint32_t uiRegister = in.Next();
		in.Next();
		const uint32_t uiVisibility = in.Next();
		if ( !in.bOk || uiRegister >= 16 ) return E_INVALIDARG;
		VkSamplerCreateInfo info{ VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO };
		// Bits 0x1, 0x4 and 0x10 select linear filtering for mip, magnification and minification.
		// A filter of 0x14 is therefore linear within a level and nearest between levels.
		const bool bLinear = ( uiFilter & 0x1 ) != 0;
		info.magFilter = ( uiFilter & 0x4 ) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
		info.minFilter = ( uiFilter & 0x10 ) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
		info.mipmapMode = bLinear ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
		info.addressModeU = AddressOf( uiU );
		info.addressModeV = AddressOf( uiV );
		info.addressModeW = AddressOf( uiW );
		info.mipLodBias = fBias;
		// Only comparison filters (bit 0x80) compare; plain filters ignore the function, as in Direct3D.
		info.compareEnable = ( uiFilter & 0x80 ) ? VK_TRUE : VK_FALSE;
		// Direct3D numbers the comparisons 1 to 8 and Vulkan 0 to 7 in the same order, so
		// less-equal goes from 4 to 3. The clamp keeps a 0, meaning no function, from wrapping
		// below zero.
		info.compareOp = static_cast<VkCompareOp>( std::clamp<uint32_t>( uiCompare, 1, 8 ) - 1 );
		info.minLod = fMinLod;
		// Descriptions often use the largest float for no upper limit; 1000 is the value Vulkan
		// uses for an unclamped LOD.
		info.maxLod = std::min( fMaxLod, 1000.0f );
		info.borderColor = uiBorder == D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE ? VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE
			: uiBorder == D3D12_STATIC_BORDER_COLOR_OPAQUE_BLACK ? VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK : VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
		VkSampler hSampler = VK_NULL_HANDLE;
		if ( vkCreateSampler( m_pVk->hDevice, &info, nullptr, &hSampler ) != VK_SUCCESS ) return E_OUTOFMEMORY;
		// Stored before the binding is added, so a duplicate register below still leaves the
		// sampler owned and destroyed.
		pImpl->Samplers.push_back( hSampler );
		// Static samplers are pushed with the other descriptors at every flush rather than baked into the
		// set layout as immutable samplers: lavapipe ignores immutable samplers of a push-descriptor set and
		// samples with a zeroed state (unnormalised coordinates), so every read returns the first texel.
		pImpl->SamplerBindings.push_back( kBindingShiftSampler + uiRegister );
		// Samplers take bindings 48 to 63 and count towards the descriptor total checked after the
		// loop.
		if ( !addBinding( kBindingShiftSampler + uiRegister, VK_DESCRIPTOR_TYPE_SAMPLER, 1, StagesOf( uiVisibility ) ) ) return E_INVALIDARG;
	}
	// Sums all tables, root descriptors and samplers, so a single table of 33 descriptors fails
	// here although it passed the limit per range.
	if ( uiDescriptors > 32 ) return E_INVALIDARG; // the push-descriptor limit of the device

	VkDescriptorSetLayoutCreateInfo setInfo{ VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO };
	// With this flag the descriptors are written straight into the command buffer, and no
	// descriptor pool or set is allocated.
	setInfo.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
	setInfo.bindingCount = static_cast<uint32_t>( bindings.size() );
	setInfo.pBindings = bindings.data();
	if ( vkCreateDescriptorSetLayout( m_pVk->hDevice, &setInfo, nullptr, &pImpl->hSetLayout ) != VK_SUCCESS ) return E_OUTOFMEMORY;
	// One range covers the constants of all parameters and is visible to every stage, whatever
	// visibility the slots have. Commands that push constants must name the same stages.
	VkPushConstantRange push{ VK_SHADER_STAGE_ALL, 0, uiPushBytes };
	VkPipelineLayoutCreateInfo layoutInfo{ VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO };
	layoutInfo.setLayoutCount = 1;
	layoutInfo.pSetLayouts = &pImpl->hSetLayout;
	// Vulkan does not allow a push-constant range of size 0, so a signature without root constants
	// declares none.
	layoutInfo.pushConstantRangeCount = uiPushBytes ? 1 : 0;
	layoutInfo.pPushConstantRanges = &push;
	if ( vkCreatePipelineLayout( m_pVk->hDevice, &layoutInfo, nullptr, &pImpl->hLayout ) != VK_SUCCESS ) return E_OUTOFMEMORY;
	*ppRootSignature = new RootSignature( this, std::move( pImpl ) );
	return S_OK;
}

} // namespace d3d12
