// Committed resources: one Vulkan buffer or image with its own memory.
#include <cstring>

#include "d3d12/VulkanInternal.h"

namespace d3d12 {

// Creates buffers and 2D textures, each bound at offset 0 to a memory allocation of its own, and
// ties their lifetime to the device. Device::CreateCommittedResource fills a Resource::Impl step
// by step, so an early return lets the Impl destructor release whatever exists by then. On success
// a Resource takes over the Impl and, for buffers, registers its GPU address until it is
// destroyed. New resources start zeroed, by the CPU where memory is mapped and by a one-off
// command buffer otherwise. DeviceChild holds a device reference for as long as the object lives.
DeviceChild::DeviceChild( Device* pDevice ) : m_pDevice( pDevice ) { m_pDevice->AddRef(); }
// Base destructors run after the members of the derived class are gone, so the device is still
// referenced while a Resource frees its Vulkan handles.
DeviceChild::~DeviceChild() { m_pDevice->Release(); }
VulkanDevice& DeviceChild::Vk() const { return m_pDevice->Vk(); }

// Also cleans up a half-built object: handles that were never created are null and skipped. The
// buffer or image goes before the memory bound to it.
Resource::Impl::~Impl() {
	if ( pVk == nullptr ) return;
	if ( pMapped ) vkUnmapMemory( pVk->hDevice, hMemory );
	if ( hBuffer ) vkDestroyBuffer( pVk->hDevice, hBuffer, nullptr );
	if ( hImage ) vkDestroyImage( pVk->hDevice, hImage, nullptr );
	if ( hMemory ) vkFreeMemory( pVk->hDevice, hMemory, nullptr );
}

Resource::Resource( Device* pDevice, const D3D12_RESOURCE_DESC& desc, std::unique_ptr<Impl> pImpl, GPU_VIRTUAL_ADDRESS uiAddress )
	: DeviceChild( pDevice ), m_Desc( desc ), m_pImpl( std::move( pImpl ) ), m_uiAddress( uiAddress ) {
	// Address 0 marks a resource without a GPU address, which is how textures arrive here.
	if ( m_uiAddress != 0 ) Vk().AddAddress( m_uiAddress, this );
}

Resource::~Resource() {
	// Runs before m_pImpl is destroyed, so the address is unregistered while the buffer still
	// exists.
	if ( m_uiAddress != 0 ) Vk().RemoveAddress( m_uiAddress );
}

// Hands out the pointer mapped at creation, so repeated calls return the same one. The read range
// can be ignored because the memory is host coherent. Textures and buffers outside CPU-visible
// heaps have no mapping and give E_INVALIDARG.
HRESULT Resource::Map( uint32_t uiSubresource, const D3D12_RANGE*, void** ppData ) {
	if ( m_pImpl->pMapped == nullptr || uiSubresource != 0 ) return E_INVALIDARG;
	if ( ppData ) *ppData = m_pImpl->pMapped;
	return S_OK;
}

namespace {

bool CpuVisible( const D3D12_HEAP_PROPERTIES& heap ) {
	return heap.Type == D3D12_HEAP_TYPE_UPLOAD || heap.Type == D3D12_HEAP_TYPE_READBACK ||
		( heap.Type == D3D12_HEAP_TYPE_CUSTOM && heap.CPUPageProperty != D3D12_CPU_PAGE_PROPERTY_NOT_AVAILABLE );
}

// Picks a memory type and allocates req.size bytes from it; hMemory is meaningful only when this
// returns true.
bool Allocate( VulkanDevice& vk, const VkMemoryRequirements& req, bool bCpu, VkDeviceMemory& hMemory ) {
	int32_t iType = -1;
	if ( bCpu ) {
		// Coherent memory is required because nothing here flushes or invalidates mapped ranges.
		// There is no fallback, since the buffer has to be mapped.
		iType = vk.FindMemoryType( req.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT );
	} else {
		iType = vk.FindMemoryType( req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT );
		// Device-local memory is a preference only: with no required properties, any type the
		// resource accepts will do.
		if ( iType < 0 ) iType = vk.FindMemoryType( req.memoryTypeBits, 0 );
	}
	if ( iType < 0 ) return false;
	VkMemoryAllocateInfo info{ VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO };
	info.allocationSize = req.size;
	info.memoryTypeIndex = static_cast<uint32_t>( iType );
	return vkAllocateMemory( vk.hDevice, &info, nullptr, &hMemory ) == VK_SUCCESS;
}

} // namespace

// Heap flags and the optimised clear value are ignored. Bad arguments and unsupported shapes give
// E_INVALIDARG, failed Vulkan calls E_OUTOFMEMORY, and *ppResource stays null until everything has
// succeeded.
HRESULT Device::CreateCommittedResource( const D3D12_HEAP_PROPERTIES* pHeap, D3D12_HEAP_FLAGS, const D3D12_RESOURCE_DESC* pDesc,
	uint32_t uiInitialState, const D3D12_CLEAR_VALUE*, Resource** ppResource ) {
	if ( pHeap == nullptr || pDesc == nullptr || ppResource == nullptr ) return E_INVALIDARG;
	*ppResource = nullptr;
	VulkanDevice& vk = *m_pVk;
	auto pImpl = std::make_unique<Resource::Impl>();
	// Set before any handle is created, because the Impl destructor does nothing while pVk is
	// null.
	pImpl->pVk = &vk;
	const bool bCpu = CpuVisible( *pHeap );
	VkMemoryRequirements req{};
	GPU_VIRTUAL_ADDRESS uiAddress = 0;

	if ( pDesc->Dimension == D3D12_RESOURCE_DIMENSION_BUFFER ) {
		if ( pDesc->Width == 0 || pDesc->Height != 1 ) return E_INVALIDARG;
		VkBufferCreateInfo info{ VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO };
		info.size = pDesc->Width;
		// Direct3D 12 does not ask how a buffer will be used, whereas Vulkan fixes usage at
		// creation, so every use is requested up front.
		info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT |
			VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT |
			VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
		info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
		if ( vkCreateBuffer( vk.hDevice, &info, nullptr, &pImpl->hBuffer ) != VK_SUCCESS ) return E_OUTOFMEMORY;
		vkGetBufferMemoryRequirements( vk.hDevice, pImpl->hBuffer, &req );
		if ( !Allocate( vk, req, bCpu, pImpl->hMemory ) ) return E_OUTOFMEMORY;
		vkBindBufferMemory( vk.hDevice, pImpl->hBuffer, pImpl->hMemory, 0 );
		// The requested size, which can be smaller than the req.size that was allocated.
		pImpl->uiSize = pDesc->Width;
		uiAddress = vk.ReserveAddress( pDesc->Width );
		if ( bCpu ) {
			// The mapping stays open for the life of the buffer; only the Impl destructor ends it.
			if ( vkMapMemory( vk.hDevice, pImpl->hMemory, 0, VK_WHOLE_SIZE, 0, &pImpl->pMapped ) != VK_SUCCESS ) return E_OUTOFMEMORY;
			std::memset( pImpl->pMapped, 0, pDesc->Width );
		} else {
			VkBuffer hBuffer = pImpl->hBuffer;
			vk.RunOnce( [&]( VkCommandBuffer cmd ) { vkCmdFillBuffer( cmd, hBuffer, 0, VK_WHOLE_SIZE, 0 ); } );
		}
	} else if ( pDesc->Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE2D ) {
		const VkFormat eFormat = ToVkFormat( pDesc->Format );
		if ( eFormat == VK_FORMAT_UNDEFINED || pDesc->Width == 0 || pDesc->Height == 0 || pDesc->Width > 16384 || pDesc->Height > 16384 ) return E_INVALIDARG;
		// One sample, one mip and one layer are the limit, matching the fixed counts in the image
		// info below.
		if ( pDesc->SampleDesc.Count > 1 || pDesc->MipLevels > 1 || pDesc->DepthOrArraySize > 1 ) return E_INVALIDARG;
		if ( bCpu ) return E_INVALIDARG; // textures live in GPU memory only
		pImpl->bDepth = IsDepthFormat( pDesc->Format );
		VkImageCreateInfo info{ VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO };
		info.imageType = VK_IMAGE_TYPE_2D;
		info.format = eFormat;
		info.extent = { static_cast<uint32_t>( pDesc->Width ), pDesc->Height, 1 };
		info.mipLevels = 1;
		info.arrayLayers = 1;
		info.samples = VK_SAMPLE_COUNT_1_BIT;
		info.tiling = VK_IMAGE_TILING_OPTIMAL;
		info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
		// Attachment usage is added only on request; copying and sampling are always possible.
		if ( pDesc->Flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET ) info.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
		if ( pDesc->Flags & D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL ) info.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
		info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
		if ( vkCreateImage( vk.hDevice, &info, nullptr, &pImpl->hImage ) != VK_SUCCESS ) return E_OUTOFMEMORY;
		vkGetImageMemoryRequirements( vk.hDevice, pImpl->hImage, &req );
		if ( !Allocate( vk, req, false, pImpl->hMemory ) ) return E_OUTOFMEMORY;
		vkBindImageMemory( vk.hDevice, pImpl->hImage, pImpl->hMemory, 0 );
		// For textures this is the size of the allocation, as optimal tiling has no simple width
		// by height size.
		pImpl->uiSize = req.size;
		// Zero the image and put it in the layout of its initial state.
		VkImage hImage = pImpl->hImage;
		const bool bDepth = pImpl->bDepth;
		const VkImageLayout eFinal = LayoutOfState( uiInitialState, pImpl->eCommonLayout, bDepth );
		vk.RunOnce( [&]( VkCommandBuffer cmd ) {
			// Coming from UNDEFINED discards the old contents, which is fine as the clear
			// overwrites them. The clear commands need a transfer-destination layout, so this
			// barrier must come first.
			RecordBarrier( cmd, hImage, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, bDepth );
			if ( bDepth ) {
				VkClearDepthStencilValue zero{ 0.0f, 0 };
				VkImageSubresourceRange range{ VK_IMAGE_ASPECT_DEPTH_BIT, 0, 1, 0, 1 };
				vkCmdClearDepthStencilImage( cmd, hImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range );
			} else {
				VkClearColorValue zero{};
				VkImageSubresourceRange range{ VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1 };
				vkCmdClearColorImage( cmd, hImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range );
			}
			RecordBarrier( cmd, hImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, eFinal, bDepth );
		} );
	} else {
		return E_INVALIDARG; // 3D textures are declared but not created by the renderer
	}
	*ppResource = new Resource( this, *pDesc, std::move( pImpl ), uiAddress );
	return S_OK;
}

// Computes the buffer layout for copying a texture, without touching the GPU. uiCount only gates
// the array outputs, and each output pointer may be null.
void Device::GetCopyableFootprints( const D3D12_RESOURCE_DESC* pDesc, uint32_t uiFirst, uint32_t uiCount, uint64_t uiBaseOffset,
	D3D12_PLACED_SUBRESOURCE_FOOTPRINT* pLayouts, uint32_t* pNumRows, uint64_t* pRowSizes, uint64_t* pTotalBytes ) const {
	// One subresource per texture (no mips or arrays).
	const uint64_t uiRowSize = pDesc->Width * FormatSize( pDesc->Format );
	// Rounds up to a power-of-two alignment. With a pitch alignment of 256, a row of 100 pixels at
	// 4 bytes is 400 bytes and gets a pitch of 512. The mask is 64 bits wide so that the upper
	// half of the value survives.
	const uint64_t uiPitch = ( uiRowSize + D3D12_TEXTURE_DATA_PITCH_ALIGNMENT - 1 ) & ~uint64_t( D3D12_TEXTURE_DATA_PITCH_ALIGNMENT - 1 );
	const uint64_t uiOffset = ( uiBaseOffset + D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT - 1 ) & ~uint64_t( D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT - 1 );
	if ( pLayouts && uiCount > 0 ) {
		pLayouts[0].Offset = uiOffset;
		pLayouts[0].Footprint = { pDesc->Format, static_cast<uint32_t>( pDesc->Width ), pDesc->Height, 1, static_cast<uint32_t>( uiPitch ) };
	}
	if ( pNumRows && uiCount > 0 ) pNumRows[0] = pDesc->Height;
	if ( pRowSizes && uiCount > 0 ) pRowSizes[0] = uiRowSize;
	// The last row is not padded: 4 rows of 400 bytes at pitch 512 need 3 * 512 + 400 = 1936
	// bytes. The gap between the base offset and the aligned offset is added as well.
	if ( pTotalBytes ) *pTotalBytes = uiPitch * ( pDesc->Height - 1 ) + uiRowSize + ( uiOffset - uiBaseOffset );
}

} // namespace d3d12
