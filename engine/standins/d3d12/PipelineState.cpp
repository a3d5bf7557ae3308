// Pipeline states: Vulkan pipelines for dynamic rendering, with viewport, scissor, topology and vertex
// strides left dynamic as Direct3D 12 sets them on the command list.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "d3d12/VulkanInternal.h"

namespace d3d12 {

namespace {

// Turns Direct3D pipeline descriptions into Vulkan pipelines. Shader code is copied into words,
// scanned for input semantics and stripped of reflection data, then made into modules that live
// only until the pipeline exists. The graphics path uses the semantics found in the vertex shader
// to connect the input layout to shader locations; the compute path needs only the checking and
// stripping. Each finished PipelineState owns its Vulkan pipeline and a reference on the root
// signature whose layout it was built with.
constexpr uint32_t kSpirvMagic = 0x07230203;
constexpr uint32_t kOpExtension = 10;
constexpr uint32_t kOpVariable = 59;
constexpr uint32_t kStorageClassInput = 1;
constexpr uint32_t kOpDecorate = 71;
constexpr uint32_t kOpDecorateString = 5632;
constexpr uint32_t kOpMemberDecorateString = 5633;
constexpr uint32_t kDecorationLocation = 30;
constexpr uint32_t kDecorationUserSemantic = 5635;

// HLSL semantics ignore case, so shader names and input layout names both pass through here before
// they are compared. The cast to unsigned char is needed because toupper is undefined for negative
// values.
std::string Upper( std::string s ) {
	for ( char& c : s ) c = static_cast<char>( std::toupper( static_cast<unsigned char>( c ) ) );
	return s;
}

// The HLSL front end records each input's semantic next to its location. This reads that table
// (semantic -> location) and removes the strings and their extension, which the device need not support.
// False when the words are not a well-formed SPIR-V module.
bool ReadSemantics( std::vector<uint32_t>& words, std::map<std::string, uint32_t>& semantics ) {
	// Five words is the length of the SPIR-V header, which is copied unchanged below.
	if ( words.size() < 5 || words[0] != kSpirvMagic ) return false;
	// SPIR-V places decorations before the variables they refer to, so facts are gathered by id
	// and joined only after the loop.
	std::map<uint32_t, uint32_t> locations;
	std::map<uint32_t, std::string> names;
	std::set<uint32_t> inputs; // only stage inputs: outputs carry the same semantics at other locations
	std::vector<uint32_t> out( words.begin(), words.begin() + 5 );
	size_t i = 5;
	while ( i < words.size() ) {
		// The first word of an instruction packs its length in words above its opcode: 0x00040047
		// is four words of opcode 71, kOpDecorate.
		const uint32_t uiCount = words[i] >> 16, uiOp = words[i] & 0xFFFF;
		// A zero length would loop forever, and a length past the end would read outside the
		// vector.
		if ( uiCount == 0 || i + uiCount > words.size() ) return false;
		bool bKeep = true;
		// The words after the first are the result type, the result id and the storage class.
		if ( uiOp == kOpVariable && uiCount >= 4 && words[i + 3] == kStorageClassInput ) inputs.insert( words[i + 2] );
		if ( uiOp == kOpDecorate && uiCount >= 4 && words[i + 2] == kDecorationLocation ) locations[words[i + 1]] = words[i + 3];
		if ( uiOp == kOpDecorateString && uiCount >= 4 && words[i + 2] == kDecorationUserSemantic ) {
			const char* pText = reinterpret_cast<const char*>( &words[i + 3] );
			// The text is packed into the remaining words and padded with zeros. strnlen stops at
			// the instruction's end even without a terminator: a count of 5 leaves ( 5 - 3 ) * 4 =
			// 8 bytes.
			names[words[i + 1]] = std::string( pText, strnlen( pText, ( uiCount - 3 ) * 4 ) );
			bKeep = false;
		}
		if ( uiOp == kOpExtension && uiCount >= 2 ) {
			const char* pText = reinterpret_cast<const char*>( &words[i + 1] );
			// rfind from position 0 is a starts-with test. The extension can go because the string
			// decorations that need it are dropped as well.
			if ( std::string( pText, strnlen( pText, ( uiCount - 1 ) * 4 ) ).rfind( "SPV_GOOGLE_", 0 ) == 0 ) bKeep = false;
		}
		// String decorations are reflection only.
		if ( uiOp == kOpDecorateString || uiOp == kOpMemberDecorateString ) bKeep = false;
		// Dropping whole instructions leaves every id as it was, so nothing has to be renumbered.
		if ( bKeep ) out.insert( out.end(), words.begin() + i, words.begin() + i + uiCount );
		i += uiCount;
	}
	// Joins the three tables: if id 12 is an input named "texcoord1" at location 2, TEXCOORD1 maps
	// to 2. An input without a location, such as a built-in, is left out.
	for ( const auto& [uiId, sName] : names ) {
		auto it = locations.find( uiId );
		if ( it != locations.end() && inputs.count( uiId ) ) semantics[Upper( sName )] = it->second;
	}
	// The caller's words change only here, so a false return leaves them as they came.
	words.swap( out );
	return true;
}

// Rejects code shorter than the 20-byte header or not made of whole words. The copy gives proper
// alignment and lets ReadSemantics edit without touching the caller's memory.
bool CopyWords( const D3D12_SHADER_BYTECODE& code, std::vector<uint32_t>& words ) {
	if ( code.pShaderBytecode == nullptr || code.BytecodeLength < 20 || code.BytecodeLength % 4 != 0 ) return false;
	words.resize( code.BytecodeLength / 4 );
	std::memcpy( words.data(), code.pShaderBytecode, code.BytecodeLength );
	return true;
}

VkShaderModule MakeModule( VkDevice hDevice, const std::vector<uint32_t>& words ) {
	VkShaderModuleCreateInfo info{ VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO };
	// Vulkan wants this size in bytes, though the code is passed as words.
	info.codeSize = words.size() * 4;
	info.pCode = words.data();
	VkShaderModule hModule = VK_NULL_HANDLE;
	if ( vkCreateShaderModule( hDevice, &info, nullptr, &hModule ) != VK_SUCCESS ) return VK_NULL_HANDLE;
	return hModule;
}

// A factor not listed, D3D12_BLEND_ONE included, becomes ONE, so a further factor needs its own
// case before a pipeline uses it.
VkBlendFactor BlendOf( D3D12_BLEND eBlend ) {
	switch ( eBlend ) {
	case D3D12_BLEND_ZERO: return VK_BLEND_FACTOR_ZERO;
	case D3D12_BLEND_SRC_ALPHA: return VK_BLEND_FACTOR_SRC_ALPHA;
	case D3D12_BLEND_INV_SRC_ALPHA: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
	default: return VK_BLEND_FACTOR_ONE;
	}
}

// Both enumerations run from never to always in the same order, Direct3D from 1 and Vulkan from 0:
// LESS_EQUAL goes from 4 to 3. The clamp turns a zeroed description into NEVER instead of wrapping
// below zero.
VkCompareOp CompareOf( D3D12_COMPARISON_FUNC eFunc ) { return static_cast<VkCompareOp>( std::clamp<uint32_t>( eFunc, 1, 8 ) - 1 ); }

} // namespace

// Also runs for a half-built Impl when creation fails, hence the null tests.
PipelineState::Impl::~Impl() {
	if ( hPipeline ) vkDestroyPipeline( hDevice, hPipeline, nullptr );
	if ( pRootSignature ) pRootSignature->Release();
}

// m_pImpl is destroyed before the DeviceChild base, so the pipeline goes while the base still
// exists.
PipelineState::PipelineState( Device* pDevice, std::unique_ptr<Impl> pImpl ) : DeviceChild( pDevice ), m_pImpl( std::move( pImpl ) ) {}
PipelineState::~PipelineState() = default;

// Checks and translates everything before making Vulkan objects. Bad descriptions, bad shader code
// and a failed pipeline all return E_INVALIDARG, with *ppState null once the arguments themselves
// are accepted.
HRESULT Device::CreateGraphicsPipelineState( const D3D12_GRAPHICS_PIPELINE_STATE_DESC* pDesc, PipelineState** ppState ) {
	if ( pDesc == nullptr || ppState == nullptr || pDesc->pRootSignature == nullptr ) return E_INVALIDARG;
	*ppState = nullptr;
	std::vector<uint32_t> vs, ps;
	std::map<std::string, uint32_t> semantics, unused;
	if ( !CopyWords( pDesc->VS, vs ) || !ReadSemantics( vs, semantics ) ) return E_INVALIDARG;
	// A pipeline without a pixel shader is allowed, for example for depth-only passes.
	const bool bPixel = pDesc->PS.pShaderBytecode != nullptr;
	// Pixel shader semantics are not used, but the call still checks the module and strips its
	// strings.
	if ( bPixel && ( !CopyWords( pDesc->PS, ps ) || !ReadSemantics( ps, unused ) ) ) return E_INVALIDARG;
	// Keeps the loops below inside the blends and colorFormats arrays, which hold eight entries.
	if ( pDesc->NumRenderTargets > 8 ) return E_INVALIDARG;

	// Input layout: each element finds its shader location by semantic name and index.
	std::vector<VkVertexInputAttributeDescription> attributes;
	// Several elements may share a slot, while Vulkan wants one binding per slot; the map merges
	// them.
	std::map<uint32_t, VkVertexInputBindingDescription> slots;
	std::map<uint32_t, uint32_t> slotOffsets;
	for ( uint32_t i = 0; i < pDesc->InputLayout.NumElements; ++i ) {
		const D3D12_INPUT_ELEMENT_DESC& element = pDesc->InputLayout.pInputElementDescs[i];
		if ( element.SemanticName == nullptr || element.InputSlot >= 16 || ToVkFormat( element.Format ) == VK_FORMAT_UNDEFINED ) return E_INVALIDARG;
		const std::string sName = Upper( element.SemanticName );
		auto it = semantics.find( sName + std::to_string( element.SemanticIndex ) );
		// A shader may write index 0 with or without the digit, so POSITION is tried after
		// POSITION0.
		if ( it == semantics.end() && element.SemanticIndex == 0 ) it = semantics.find( sName );
		uint32_t& uiOffset = slotOffsets[element.InputSlot];
		// Appended elements continue where the previous one in the same slot ended.
		// R32G32B32_FLOAT, R32G32_FLOAT and R8G8B8A8_UNORM land at 0, 12 and 20, and the next
		// would start at 24.
		const uint32_t uiAt = element.AlignedByteOffset == D3D12_APPEND_ALIGNED_ELEMENT ? uiOffset : element.AlignedByteOffset;
		// Has to come before the skip below: an element the shader ignores still takes up space in
		// the vertex.
		uiOffset = uiAt + FormatSize( element.Format );
		// The stride of 0 is a placeholder, as strides are dynamic state.
		slots[element.InputSlot] = { element.InputSlot, 0,
			element.InputSlotClass == D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX };
		if ( it == semantics.end() ) continue; // the shader does not read this element
		attributes.push_back( { it->second, element.InputSlot, ToVkFormat( element.Format ), uiAt } );
	}
	std::vector<VkVertexInputBindingDescription> bindings;
	for ( auto& [uiSlot, binding] : slots ) bindings.push_back( binding );

	auto pImpl = std::make_unique<PipelineState::Impl>();
	pImpl->hDevice = m_pVk->hDevice;
	pImpl->pRootSignature = pDesc->pRootSignature;
	// Referenced before anything can fail, because the Impl destructor releases it on every path.
	pImpl->pRootSignature->AddRef();
	VkShaderModule hVs = MakeModule( m_pVk->hDevice, vs );
	VkShaderModule hPs = bPixel ? MakeModule( m_pVk->hDevice, ps ) : VK_NULL_HANDLE;
	// If only one of the two modules was made, it has to be destroyed here, since nothing owns it.
	if ( hVs == VK_NULL_HANDLE || ( bPixel && hPs == VK_NULL_HANDLE ) ) {
		if ( hVs ) vkDestroyShaderModule( m_pVk->hDevice, hVs, nullptr );
		if ( hPs ) vkDestroyShaderModule( m_pVk->hDevice, hPs, nullptr );
		return E_INVALIDARG;
	}
	VkPipelineShaderStageCreateInfo stages[2]{};
	stages[0] = { VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_VERTEX_BIT, hVs, "main", nullptr };
	// Filled even without a pixel shader; stageCount then keeps Vulkan from reading it.
	stages[1] = { VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_FRAGMENT_BIT, hPs, "main", nullptr };

	VkPipelineVertexInputStateCreateInfo vertexInput{ VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO };
	vertexInput.vertexBindingDescriptionCount = static_cast<uint32_t>( bindings.size() );
	vertexInput.pVertexBindingDescriptions = bindings.data();
	vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>( attributes.size() );
	vertexInput.pVertexAttributeDescriptions = attributes.data();
	VkPipelineInputAssemblyStateCreateInfo assembly{ VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO };
	// Fixes only the class of topology. The exact one is set on the command list and, unless the
	// device lifts the rule, has to be of this class.
	assembly.topology = pDesc->PrimitiveTopologyType == D3D12_PRIMITIVE_TOPOLOGY_TYPE_POINT ? VK_PRIMITIVE_TOPOLOGY_POINT_LIST
		: pDesc->PrimitiveTopologyType == D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE ? VK_PRIMITIVE_TOPOLOGY_LINE_LIST : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
	// Both counts stay zero, as Vulkan demands when viewports and scissors are dynamic with count.
	VkPipelineViewportStateCreateInfo viewport{ VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO };
	const D3D12_RASTERIZER_DESC& r = pDesc->RasterizerState;
	VkPipelineRasterizationStateCreateInfo raster{ VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO };
	raster.polygonMode = r.FillMode == D3D12_FILL_MODE_WIREFRAME ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
	raster.cullMode = r.CullMode == D3D12_CULL_MODE_FRONT ? VK_CULL_MODE_FRONT_BIT : r.CullMode == D3D12_CULL_MODE_BACK ? VK_CULL_MODE_BACK_BIT : VK_CULL_MODE_NONE;
	// With the flipped viewport, Direct3D's clockwise front faces stay clockwise.
	raster.frontFace = r.FrontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
	raster.depthClampEnable = VK_FALSE; // depth clip on
	raster.depthBiasEnable = r.DepthBias != 0 || r.SlopeScaledDepthBias != 0;
	raster.depthBiasConstantFactor = static_cast<float>( r.DepthBias );
	raster.depthBiasClamp = r.DepthBiasClamp;
	raster.depthBiasSlopeFactor = r.SlopeScaledDepthBias;
	raster.lineWidth = 1.0f;
	VkPipelineMultisampleStateCreateInfo multisample{ VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO };
	multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
	const D3D12_DEPTH_STENCIL_DESC& d = pDesc->DepthStencilState;
	VkPipelineDepthStencilStateCreateInfo depth{ VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO };
	const bool bDepth = pDesc->DSVFormat != DXGI_FORMAT_UNKNOWN;
	// Without a depth format there is no depth attachment, so test and write are off whatever the
	// description says.
	depth.depthTestEnable = bDepth && d.DepthEnable;
	depth.depthWriteEnable = bDepth && d.DepthEnable && d.DepthWriteMask == D3D12_DEPTH_WRITE_MASK_ALL;
	depth.depthCompareOp = CompareOf( d.DepthFunc );
	VkPipelineColorBlendAttachmentState blends[8]{};
	for ( uint32_t i = 0; i < pDesc->NumRenderTargets; ++i ) {
		// Unless blending is independent, the first target's settings apply to all targets.
		const D3D12_RENDER_TARGET_BLEND_DESC& b = pDesc->BlendState.RenderTarget[pDesc->BlendState.IndependentBlendEnable ? i : 0];
		blends[i].blendEnable = b.BlendEnable;
		blends[i].srcColorBlendFactor = BlendOf( b.SrcBlend );
		blends[i].dstColorBlendFactor = BlendOf( b.DestBlend );
		blends[i].colorBlendOp = VK_BLEND_OP_ADD;
		blends[i].srcAlphaBlendFactor = BlendOf( b.SrcBlendAlpha );
		blends[i].dstAlphaBlendFactor = BlendOf( b.DestBlendAlpha );
		blends[i].alphaBlendOp = VK_BLEND_OP_ADD;
		// Direct3D and Vulkan use the same bits for red, green, blue and alpha, so the mask needs
		// no translation.
		blends[i].colorWriteMask = b.RenderTargetWriteMask & 0xF;
	}
	VkPipelineColorBlendStateCreateInfo blend{ VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO };
	blend.attachmentCount = pDesc->NumRenderTargets;
	blend.pAttachments = blends;
	// The stride state must stay last, because a count of 3 cuts it off.
	const VkDynamicState dynamics[] = { VK_DYNAMIC_STATE_VIEWPORT_WITH_COUNT, VK_DYNAMIC_STATE_SCISSOR_WITH_COUNT,
		VK_DYNAMIC_STATE_PRIMITIVE_TOPOLOGY, VK_DYNAMIC_STATE_VERTEX_INPUT_BINDING_STRIDE };
	VkPipelineDynamicStateCreateInfo dynamic{ VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO };
	// Strides come from the vertex buffer views; a pipeline without vertex input binds no buffers.
	dynamic.dynamicStateCount = bindings.empty() ? 3 : 4;
	dynamic.pDynamicStates = dynamics;
	VkFormat colorFormats[8]{};
	for ( uint32_t i = 0; i < pDesc->NumRenderTargets; ++i ) colorFormats[i] = ToVkFormat( pDesc->RTVFormats[i] );
	// Takes the place of a render pass: the attachments used when drawing must have the formats
	// named here.
	VkPipelineRenderingCreateInfo rendering{ VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO };
	rendering.colorAttachmentCount = pDesc->NumRenderTargets;
	rendering.pColorAttachmentFormats = colorFormats;
	rendering.depthAttachmentFormat = bDepth ? ToVkFormat( pDesc->DSVFormat ) : VK_FORMAT_UNDEFINED;

	VkGraphicsPipelineCreateInfo info{ VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO };
	info.pNext = &rendering;
	info.stageCount = bPixel ? 2 : 1;
	info.pStages = stages;
	info.pVertexInputState = &vertexInput;
	info.pInputAssemblyState = &assembly;
	info.pViewportState = &viewport;
	info.pRasterizationState = &raster;
	info.pMultisampleState = &multisample;
	info.pDepthStencilState = &depth;
	info.pColorBlendState = &blend;
	info.pDynamicState = &dynamic;
	// Resources must be bound through this same layout, which is why Impl keeps the root signature
	// alive.
	info.layout = pDesc->pRootSignature->GetImpl().hLayout;
	const VkResult result = vkCreateGraphicsPipelines( m_pVk->hDevice, VK_NULL_HANDLE, 1, &info, nullptr, &pImpl->hPipeline );
	// Vulkan does not need the modules once the create call has returned, so they go before the
	// result is examined, on success and failure alike.
	vkDestroyShaderModule( m_pVk->hDevice, hVs, nullptr );
	if ( hPs ) vkDestroyShaderModule( m_pVk->hDevice, hPs, nullptr );
	if ( result != VK_SUCCESS ) {
		// Leaves the Impl destructor with only the root signature to release.
		pImpl->hPipeline = VK_NULL_HANDLE;
		return E_INVALIDARG;
	}
	*ppState = new PipelineState( this, std::move( pImpl ) );
	return S_OK;
}

// Follows the graphics path with a single stage and no fixed-function state. The module is made
// before the Impl, so if that fails there is nothing to undo.
HRESULT Device::CreateComputePipelineState( const D3D12_COMPUTE_PIPELINE_STATE_DESC* pDesc, PipelineState** ppState ) {
	if ( pDesc == nullptr || ppState == nullptr || pDesc->pRootSignature == nullptr ) return E_INVALIDARG;
	*ppState = nullptr;
	std::vector<uint32_t> cs;
	std::map<std::string, uint32_t> unused;
	if ( !CopyWords( pDesc->CS, cs ) || !ReadSemantics( cs, unused ) ) return E_INVALIDARG;
	VkShaderModule hCs = MakeModule( m_pVk->hDevice, cs );
	if ( hCs == VK_NULL_HANDLE ) return E_INVALIDARG;
	auto pImpl = std::make_unique<PipelineState::Impl>();
	pImpl->hDevice = m_pVk->hDevice;
	// The graphics path leaves this field at its default, so compute has to set it.
	pImpl->eBindPoint = VK_PIPELINE_BIND_POINT_COMPUTE;
	pImpl->pRootSignature = pDesc->pRootSignature;
	pImpl->pRootSignature->AddRef();
	VkComputePipelineCreateInfo info{ VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO };
	info.stage = { VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_COMPUTE_BIT, hCs, "main", nullptr };
	info.layout = pDesc->pRootSignature->GetImpl().hLayout;
	const VkResult result = vkCreateComputePipelines( m_pVk->hDevice, VK_NULL_HANDLE, 1, &info, nullptr, &pImpl->hPipeline );
	// Destroyed before the result test, so neither outcome leaks the module.
	vkDestroyShaderModule( m_pVk->hDevice, hCs, nullptr );
	if ( result != VK_SUCCESS ) {
		pImpl->hPipeline = VK_NULL_HANDLE;
		return E_INVALIDARG;
	}
	*ppState = new PipelineState( this, std::move( pImpl ) );
	return S_OK;
}

} // namespace d3d12
