// Format and state translation.
#include "d3d12/VulkanInternal.h"

namespace d3d12 {

// Translates Direct3D formats and resource states into Vulkan terms and records the barriers
// between image layouts, keeping no state of its own. The size and format tables cover the same
// nine formats and have to grow together, because pipeline creation takes vertex offsets from one
// and attribute formats from the other. A format outside them yields size 0 and
// VK_FORMAT_UNDEFINED. The layouts chosen for two states can serve as the old and new layout of a
// barrier.
uint32_t FormatSize( DXGI_FORMAT eFormat ) {
	switch ( eFormat ) {
	case DXGI_FORMAT_R32G32B32A32_FLOAT: return 16;
	case DXGI_FORMAT_R32G32B32_FLOAT: return 12;
	case DXGI_FORMAT_R32G32_FLOAT: return 8;
	case DXGI_FORMAT_R8G8B8A8_UNORM:
	case DXGI_FORMAT_B8G8R8A8_UNORM:
	case DXGI_FORMAT_D32_FLOAT:
	case DXGI_FORMAT_R32_FLOAT:
	case DXGI_FORMAT_R32_UINT: return 4;
	case DXGI_FORMAT_R16_UINT: return 2;
	default: return 0;
	}
}

// VK_FORMAT_UNDEFINED marks an unsupported format; pipeline creation rejects a vertex element on
// that result.
VkFormat ToVkFormat( DXGI_FORMAT eFormat ) {
	switch ( eFormat ) {
	case DXGI_FORMAT_R32G32B32A32_FLOAT: return VK_FORMAT_R32G32B32A32_SFLOAT;
	case DXGI_FORMAT_R32G32B32_FLOAT: return VK_FORMAT_R32G32B32_SFLOAT;
	case DXGI_FORMAT_R32G32_FLOAT: return VK_FORMAT_R32G32_SFLOAT;
	case DXGI_FORMAT_R8G8B8A8_UNORM: return VK_FORMAT_R8G8B8A8_UNORM;
	case DXGI_FORMAT_B8G8R8A8_UNORM: return VK_FORMAT_B8G8R8A8_UNORM;
	case DXGI_FORMAT_D32_FLOAT: return VK_FORMAT_D32_SFLOAT;
	case DXGI_FORMAT_R32_FLOAT: return VK_FORMAT_R32_SFLOAT;
	case DXGI_FORMAT_R32_UINT: return VK_FORMAT_R32_UINT;
	case DXGI_FORMAT_R16_UINT: return VK_FORMAT_R16_UINT;
	default: return VK_FORMAT_UNDEFINED;
	}
}

bool IsDepthFormat( DXGI_FORMAT eFormat ) { return eFormat == DXGI_FORMAT_D32_FLOAT; }

// Test order matters: writable states come first, and the first match decides. A depth image in
// DEPTH_READ plus PIXEL_SHADER_RESOURCE fails the exact DEPTH_READ test and gets
// DEPTH_READ_ONLY_OPTIMAL from the shader-resource branch.
VkImageLayout LayoutOfState( uint32_t uiState, VkImageLayout eCommon, bool bDepth ) {
	// COMMON is zero, so it needs an equality test, not a mask. Direct3D gives PRESENT the same
	// value, so the caller supplies the layout that fits its image.
	if ( uiState == D3D12_RESOURCE_STATE_COMMON ) return eCommon;
	if ( uiState & D3D12_RESOURCE_STATE_RENDER_TARGET ) return VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
	if ( uiState & D3D12_RESOURCE_STATE_DEPTH_WRITE ) return VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL;
	if ( uiState & D3D12_RESOURCE_STATE_UNORDERED_ACCESS ) return VK_IMAGE_LAYOUT_GENERAL;
	if ( uiState & D3D12_RESOURCE_STATE_COPY_DEST ) return VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
	// Exact match, so that a copy source combined with shader reads reaches the branch below.
	if ( uiState == D3D12_RESOURCE_STATE_COPY_SOURCE ) return VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
	if ( uiState == D3D12_RESOURCE_STATE_DEPTH_READ ) return VK_IMAGE_LAYOUT_DEPTH_READ_ONLY_OPTIMAL;
	if ( uiState & ( D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE ) ) {
		// Read as a texture and as a copy source at once: only GENERAL serves both.
		if ( uiState & D3D12_RESOURCE_STATE_COPY_SOURCE ) return VK_IMAGE_LAYOUT_GENERAL;
		return bDepth ? VK_IMAGE_LAYOUT_DEPTH_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
	}
	return VK_IMAGE_LAYOUT_GENERAL;
}

// Makes all later commands wait for all earlier ones, whatever the states were. That is broader
// than most transitions need, but no caller has to work out stages.
void RecordBarrier( VkCommandBuffer cmd, VkImage hImage, VkImageLayout eOld, VkImageLayout eNew, bool bDepth ) {
	VkMemoryBarrier2 memory{ VK_STRUCTURE_TYPE_MEMORY_BARRIER_2 };
	memory.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	// Only writes are listed, since earlier reads leave nothing to make available.
	memory.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
	memory.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	memory.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
	VkImageMemoryBarrier2 image{ VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2 };
	image.srcStageMask = memory.srcStageMask;
	image.srcAccessMask = memory.srcAccessMask;
	image.dstStageMask = memory.dstStageMask;
	image.dstAccessMask = memory.dstAccessMask;
	// Must be the layout the image is really in, or UNDEFINED, which lets Vulkan discard the
	// contents.
	image.oldLayout = eOld;
	image.newLayout = eNew;
	image.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	image.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	image.image = hImage;
	// Covers all mips and layers, so the whole image has to share one old layout.
	image.subresourceRange = { static_cast<VkImageAspectFlags>( bDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT ), 0,
		VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS };
	VkDependencyInfo dependency{ VK_STRUCTURE_TYPE_DEPENDENCY_INFO };
	dependency.memoryBarrierCount = 1;
	dependency.pMemoryBarriers = &memory;
	// With a null image only the global memory barrier is recorded, and both layouts are ignored.
	if ( hImage != VK_NULL_HANDLE ) {
		dependency.imageMemoryBarrierCount = 1;
		dependency.pImageMemoryBarriers = &image;
	}
	vkCmdPipelineBarrier2( cmd, &dependency );
}

} // namespace d3d12
