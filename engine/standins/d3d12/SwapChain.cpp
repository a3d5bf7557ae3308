// The swap chain: two back buffers of our own; on a window, Present blits the current one to an acquired
// Vulkan swapchain image and presents it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include <algorithm>

#include "d3d12/VulkanInternal.h"

namespace d3d12 {

struct DXGISwapChain::Window {
	// Set by Initialize right after construction; while it is null the destructor returns at once,
	// so the handles below need it before they are filled.
	VulkanDevice* pVk = nullptr;
	VkSurfaceKHR hSurface = VK_NULL_HANDLE;
	VkSwapchainKHR hSwapchain = VK_NULL_HANDLE;
	VkFormat eFormat = VK_FORMAT_UNDEFINED;
	VkExtent2D Extent{};
	std::vector<VkImage> Images;
	// Presenting signals no fence, so acquiring an image again is the sign that its last present
	// has consumed the semaphore. Indexing by image rather than by frame rests on that.
	std::vector<VkSemaphore> Rendered; // one per swapchain image
	VkCommandPool hPool = VK_NULL_HANDLE;
	// Per frame in flight.
	VkCommandBuffer Commands[2]{};
	// Indexed by frame, since the image index is unknown until the acquire that signals this
	// semaphore returns.
	VkSemaphore Acquired[2]{};
	VkFence Done[2]{};
	// Alternates between 0 and 1 and picks the entry of the three arrays above; it is independent
	// of both the swapchain image index and the back buffer index.
	uint32_t uiFrame = 0;

	// The GPU must be done with the images and semaphores before this runs. Calling it with no
	// swapchain is harmless, as the lists are then empty and the handle is null.
	void DestroySwapchain() {
		for ( VkSemaphore h : Rendered ) vkDestroySemaphore( pVk->hDevice, h, nullptr );
		Rendered.clear();
		Images.clear();
		if ( hSwapchain ) vkDestroySwapchainKHR( pVk->hDevice, hSwapchain, nullptr );
		hSwapchain = VK_NULL_HANDLE;
	}
	// Waits for the device before destroying anything, then takes the swapchain down before the
	// surface it was made from. Null checks let a Window that Initialize left half filled be
	// destroyed too; the command buffers go with their pool.
	~Window() {
		if ( pVk == nullptr ) return;
		vkDeviceWaitIdle( pVk->hDevice );
		DestroySwapchain();
		for ( int i = 0; i < 2; ++i ) {
			if ( Acquired[i] ) vkDestroySemaphore( pVk->hDevice, Acquired[i], nullptr );
			if ( Done[i] ) vkDestroyFence( pVk->hDevice, Done[i], nullptr );
		}
		if ( hPool ) vkDestroyCommandPool( pVk->hDevice, hPool, nullptr );
		if ( hSurface ) vkDestroySurfaceKHR( pVk->pInstance->hInstance, hSurface, nullptr );
	}

	// Builds the swapchain anew from the surface's current state. A false return leaves hSwapchain
	// null, which Present takes as the signal to try again on its next call.
	bool CreateSwapchain( uint32_t uiWidth, uint32_t uiHeight ) {
		DestroySwapchain();
		VkSurfaceCapabilitiesKHR caps{};
		vkGetPhysicalDeviceSurfaceCapabilitiesKHR( pVk->hPhysical, hSurface, &caps );
		uint32_t uiCount = 0;
		vkGetPhysicalDeviceSurfaceFormatsKHR( pVk->hPhysical, hSurface, &uiCount, nullptr );
		std::vector<VkSurfaceFormatKHR> formats( uiCount );
		vkGetPhysicalDeviceSurfaceFormatsKHR( pVk->hPhysical, hSurface, &uiCount, formats.data() );
		if ( formats.empty() ) return false;
		// An 8-bit UNORM format keeps the blit from applying an sRGB encode; without one the
		// surface's first format is taken. The colour space must come from the same entry, because
		// formats and colour spaces are supported as pairs.
		VkSurfaceFormatKHR chosen = formats[0];
		for ( const VkSurfaceFormatKHR& f : formats ) {
			if ( f.format == VK_FORMAT_R8G8B8A8_UNORM || f.format == VK_FORMAT_B8G8R8A8_UNORM ) { chosen = f; break; }
		}
		eFormat = chosen.format;
		// A width of UINT32_MAX means the surface has no size of its own and takes that of the
		// swapchain, so the requested size is used instead.
		Extent = caps.currentExtent.width != UINT32_MAX ? caps.currentExtent : VkExtent2D{ uiWidth, uiHeight };
		// The inner max keeps the upper bound from falling below the lower one, for which
		// std::clamp is undefined.
		Extent.width = std::clamp( Extent.width, caps.minImageExtent.width, std::max( caps.minImageExtent.width, caps.maxImageExtent.width ) );
		Extent.height = std::clamp( Extent.height, caps.minImageExtent.height, std::max( caps.minImageExtent.height, caps.maxImageExtent.height ) );
		if ( Extent.width == 0 || Extent.height == 0 ) return false; // minimised
		VkSwapchainCreateInfoKHR info{ VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR };
		info.surface = hSurface;
		// Asks for two images or the surface's minimum if larger, then caps that at the maximum,
		// where 0 means no limit: minimum 3 and maximum 0 give 3, minimum 1 and maximum 1 give 1.
		info.minImageCount = std::max( caps.minImageCount, 2u );
		if ( caps.maxImageCount ) info.minImageCount = std::min( info.minImageCount, caps.maxImageCount );
		info.imageFormat = chosen.format;
		info.imageColorSpace = chosen.colorSpace;
		info.imageExtent = Extent;
		info.imageArrayLayers = 1;
		info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
		info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
		info.preTransform = caps.currentTransform;
		// Without opaque support, x & -x isolates the lowest supported bit, since exactly one may
		// be set: 0b1100 gives 0b0100.
		info.compositeAlpha = ( caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR ) ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
			: static_cast<VkCompositeAlphaFlagBitsKHR>( caps.supportedCompositeAlpha & -caps.supportedCompositeAlpha );
		// FIFO is the one mode Vulkan requires for presentable surfaces, so support need not be
		// queried.
		info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
		info.clipped = VK_TRUE;
		if ( vkCreateSwapchainKHR( pVk->hDevice, &info, nullptr, &hSwapchain ) != VK_SUCCESS ) {
			hSwapchain = VK_NULL_HANDLE;
			return false;
		}
		vkGetSwapchainImagesKHR( pVk->hDevice, hSwapchain, &uiCount, nullptr );
		Images.resize( uiCount );
		vkGetSwapchainImagesKHR( pVk->hDevice, hSwapchain, &uiCount, Images.data() );
		VkSemaphoreCreateInfo semaphore{ VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO };
		Rendered.resize( uiCount );
		for ( VkSemaphore& h : Rendered ) vkCreateSemaphore( pVk->hDevice, &semaphore, nullptr, &h );
		return true;
	}
};

// Takes a reference on the queue that the destructor gives back; the SDL window is just borrowed.
// Nothing is created until Initialize.
DXGISwapChain::DXGISwapChain( CommandQueue* pQueue, SDL_Window* pWindow, const DXGI_SWAP_CHAIN_DESC1& desc )
	: m_pQueue( pQueue ), m_pSdlWindow( pWindow ), m_Desc( desc ) {
	m_pQueue->AddRef();
}

// The queue goes last because the Window's teardown still uses the Vulkan device reached through
// it.
DXGISwapChain::~DXGISwapChain() {
	m_pQueue->WaitIdle();
	m_pWindow.reset();
	for ( Resource* pBuffer : m_Buffers ) pBuffer->Release();
	m_pQueue->Release();
}

// Replaces the back buffers with BufferCount new ones sized and formatted from m_Desc, so callers
// update m_Desc first. The old ones lose the swap chain's reference before new ones are made.
HRESULT DXGISwapChain::CreateBuffers() {
	for ( Resource* pBuffer : m_Buffers ) pBuffer->Release();
	m_Buffers.clear();
	D3D12_HEAP_PROPERTIES heap;
	heap.Type = D3D12_HEAP_TYPE_DEFAULT;
	D3D12_RESOURCE_DESC desc;
	desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
	desc.Width = m_Desc.Width;
	desc.Height = m_Desc.Height;
	desc.Format = m_Desc.Format;
	desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
	for ( uint32_t i = 0; i < m_Desc.BufferCount; ++i ) {
		Resource* pBuffer = nullptr;
		// Starting in the PRESENT state puts the image in its common layout, the one Present
		// transitions from.
		const HRESULT hr = m_pQueue->GetDevice()->CreateCommittedResource( &heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_PRESENT, nullptr, &pBuffer );
		if ( FAILED( hr ) ) return hr;
		m_Buffers.push_back( pBuffer );
	}
	m_uiBackBuffer = 0;
	return S_OK;
}

// Validates the description, creates the back buffers and, given a window, the Vulkan objects to
// show them. On an error after m_pWindow is set, the partly filled Window is left for the
// destructor to clean up.
HRESULT DXGISwapChain::Initialize() {
	if ( m_Desc.Width == 0 || m_Desc.Height == 0 || m_Desc.BufferCount < 1 || m_Desc.BufferCount > 4 ) return E_INVALIDARG;
	if ( m_Desc.Format != DXGI_FORMAT_R8G8B8A8_UNORM && m_Desc.Format != DXGI_FORMAT_B8G8R8A8_UNORM ) return E_INVALIDARG;
	const HRESULT hr = CreateBuffers();
	if ( FAILED( hr ) || m_pSdlWindow == nullptr ) return hr;

	VulkanDevice& vk = m_pQueue->GetDevice()->Vk();
	if ( !vk.bSwapchain ) return DXGI_ERROR_UNSUPPORTED;
	m_pWindow = std::make_unique<Window>();
	Window& w = *m_pWindow;
	w.pVk = &vk;
	if ( !SDL_Vulkan_CreateSurface( m_pSdlWindow, vk.pInstance->hInstance, &w.hSurface ) ) {
		std::fprintf( stderr, "d3d12: SDL_Vulkan_CreateSurface failed: %s\n", SDL_GetError() );
		// Keeps the Window destructor from destroying a surface that was never made.
		w.hSurface = VK_NULL_HANDLE;
		return DXGI_ERROR_UNSUPPORTED;
	}
	VkBool32 bSupported = VK_FALSE;
	// One queue does both the blit and the present, so its family must support this surface; no
	// ownership transfer between families is then needed.
	vkGetPhysicalDeviceSurfaceSupportKHR( vk.hPhysical, vk.uiQueueFamily, w.hSurface, &bSupported );
	if ( !bSupported ) return DXGI_ERROR_UNSUPPORTED;
	VkCommandPoolCreateInfo pool{ VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO };
	// Lets Present reset one command buffer while the other may still be executing.
	pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
	pool.queueFamilyIndex = vk.uiQueueFamily;
	vkCreateCommandPool( vk.hDevice, &pool, nullptr, &w.hPool );
	VkCommandBufferAllocateInfo alloc{ VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO };
	alloc.commandPool = w.hPool;
	alloc.commandBufferCount = 2;
	vkAllocateCommandBuffers( vk.hDevice, &alloc, w.Commands );
	VkSemaphoreCreateInfo semaphore{ VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO };
	VkFenceCreateInfo fence{ VK_STRUCTURE_TYPE_FENCE_CREATE_INFO };
	// Present waits on the fence before its first submission; created unsignalled, that wait would
	// never end.
	fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
	for ( int i = 0; i < 2; ++i ) {
		vkCreateSemaphore( vk.hDevice, &semaphore, nullptr, &w.Acquired[i] );
		vkCreateFence( vk.hDevice, &fence, nullptr, &w.Done[i] );
	}
	// The result is ignored on purpose: with a minimised window there is no swapchain yet, and
	// Present tries again.
	w.CreateSwapchain( m_Desc.Width, m_Desc.Height );
	return S_OK;
}

// Hands out a back buffer with an added reference that the caller must release. The output is null
// on a bad index.
HRESULT DXGISwapChain::GetBuffer( uint32_t uiIndex, Resource** ppResource ) {
	if ( ppResource == nullptr ) return E_INVALIDARG;
	*ppResource = nullptr;
	if ( uiIndex >= m_Buffers.size() ) return DXGI_ERROR_INVALID_CALL;
	m_Buffers[uiIndex]->AddRef();
	*ppResource = m_Buffers[uiIndex];
	return S_OK;
}

// Waits for the queue, since the old buffers and swapchain images may still be in use. A count of
// 0 or an unknown format keeps the current value, and counts above 4 become 4.
HRESULT DXGISwapChain::ResizeBuffers( uint32_t uiCount, uint32_t uiWidth, uint32_t uiHeight, DXGI_FORMAT eFormat, uint32_t uiFlags ) {
	m_pQueue->WaitIdle();
	if ( uiCount != 0 ) m_Desc.BufferCount = std::min( uiCount, 4u );
	if ( eFormat != DXGI_FORMAT_UNKNOWN ) m_Desc.Format = eFormat;
	int iWidth = 0, iHeight = 0;
	if ( ( uiWidth == 0 || uiHeight == 0 ) && m_pSdlWindow ) SDL_Vulkan_GetDrawableSize( m_pSdlWindow, &iWidth, &iHeight );
	// A zero side is taken from the window by itself: 800 x 0 on a 1280 x 720 drawable gives 800 x
	// 720. Without a window it becomes 1, so the texture is never empty.
	m_Desc.Width = uiWidth ? uiWidth : static_cast<uint32_t>( std::max( iWidth, 1 ) );
	m_Desc.Height = uiHeight ? uiHeight : static_cast<uint32_t>( std::max( iHeight, 1 ) );
	m_Desc.Flags = uiFlags;
	const HRESULT hr = CreateBuffers();
	if ( FAILED( hr ) ) return hr;
	if ( m_pWindow ) m_pWindow->CreateSwapchain( m_Desc.Width, m_Desc.Height );
	return S_OK;
}

// Shows the current back buffer and moves to the next; without a window it just moves on. Both
// arguments are ignored.
HRESULT DXGISwapChain::Present( uint32_t, uint32_t ) {
	if ( m_Buffers.empty() ) return DXGI_ERROR_INVALID_CALL; // a failed resize left no buffers
	if ( m_pWindow ) {
		Window& w = *m_pWindow;
		VulkanDevice& vk = *w.pVk;
		if ( w.hSwapchain == VK_NULL_HANDLE && !w.CreateSwapchain( m_Desc.Width, m_Desc.Height ) ) {
			m_uiBackBuffer = ( m_uiBackBuffer + 1 ) % m_Buffers.size();
			return S_OK; // nothing to show (minimised); the frame is dropped
		}
		const uint32_t f = w.uiFrame;
		// Once the slot's previous submission is done, its command buffer and acquire semaphore
		// can be used again.
		vkWaitForFences( vk.hDevice, 1, &w.Done[f], VK_TRUE, UINT64_MAX );
		uint32_t uiImage = 0;
		VkResult result = vkAcquireNextImageKHR( vk.hDevice, w.hSwapchain, UINT64_MAX, w.Acquired[f], VK_NULL_HANDLE, &uiImage );
		if ( result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR ) {
			// Reset after a successful acquire and not before: if the acquire fails nothing is
			// submitted, and a fence already reset would block the next wait on this slot forever.
			vkResetFences( vk.hDevice, 1, &w.Done[f] );
			VkCommandBuffer cmd = w.Commands[f];
			vkResetCommandBuffer( cmd, 0 );
			VkCommandBufferBeginInfo begin{ VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO };
			begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
			vkBeginCommandBuffer( cmd, &begin );
			Resource::Impl& back = m_Buffers[m_uiBackBuffer]->GetImpl();
			VkImage hTarget = w.Images[uiImage];
			// The caller must have returned the back buffer to the PRESENT state, as the old
			// layout named here has to match the real one.
			RecordBarrier( cmd, back.hImage, back.eCommonLayout, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, false );
			// UNDEFINED discards the old contents, which is fine because the blit covers the whole
			// image.
			RecordBarrier( cmd, hTarget, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, false );
			VkImageBlit blit{};
			blit.srcSubresource = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1 };
			// The first corner stays at zero, so the full buffer is stretched over the full image:
			// 1280 x 720 on a 1920 x 1080 window is scaled by 1.5 with linear filtering.
			blit.srcOffsets[1] = { int32_t( m_Desc.Width ), int32_t( m_Desc.Height ), 1 };
			blit.dstSubresource = { VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1 };
			blit.dstOffsets[1] = { int32_t( w.Extent.width ), int32_t( w.Extent.height ), 1 };
			vkCmdBlitImage( cmd, back.hImage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, hTarget, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR );
			// Puts back the layout that work recorded against the PRESENT state expects.
			RecordBarrier( cmd, back.hImage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, back.eCommonLayout, false );
			RecordBarrier( cmd, hTarget, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, false );
			vkEndCommandBuffer( cmd );
			VkSemaphoreSubmitInfo wait{ VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO };
			wait.semaphore = w.Acquired[f];
			// Holds back the layout change as well as the blit until the image has really been
			// acquired.
			wait.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
			VkSemaphoreSubmitInfo signal{ VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO };
			signal.semaphore = w.Rendered[uiImage];
			signal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
			VkCommandBufferSubmitInfo cmdInfo{ VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO };
			cmdInfo.commandBuffer = cmd;
			VkSubmitInfo2 submit{ VK_STRUCTURE_TYPE_SUBMIT_INFO_2 };
			submit.waitSemaphoreInfoCount = 1;
			submit.pWaitSemaphoreInfos = &wait;
			submit.commandBufferInfoCount = 1;
			submit.pCommandBufferInfos = &cmdInfo;
			submit.signalSemaphoreInfoCount = 1;
			submit.pSignalSemaphoreInfos = &signal;
			VkPresentInfoKHR present{ VK_STRUCTURE_TYPE_PRESENT_INFO_KHR };
			present.waitSemaphoreCount = 1;
			present.pWaitSemaphores = &w.Rendered[uiImage];
			present.swapchainCount = 1;
			present.pSwapchains = &w.hSwapchain;
			present.pImageIndices = &uiImage;
			{
				// Vulkan wants queue access serialised, and RunOnce may submit from a loading
				// thread under the same mutex.
				std::lock_guard<std::mutex> lock( vk.QueueMutex );
				vkQueueSubmit2( vk.hQueue, 1, &submit, w.Done[f] );
				// Overwrites the acquire's result, so a suboptimal swapchain is rebuilt below when
				// the present reports it too.
				result = vkQueuePresentKHR( vk.hQueue, &present );
			}
			// Advances after a submission; a failed acquire leaves the slot's fence signalled, and
			// the same slot is tried again.
			w.uiFrame = ( f + 1 ) % 2;
		}
		// The surface no longer matches the swapchain, typically after a resize. The device must
		// be idle first because CreateSwapchain destroys the old images and semaphores.
		if ( result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR ) {
			vkDeviceWaitIdle( vk.hDevice );
			w.CreateSwapchain( m_Desc.Width, m_Desc.Height );
		} else if ( result == VK_ERROR_DEVICE_LOST ) {
			return DXGI_ERROR_DEVICE_REMOVED;
		}
	}
	m_uiBackBuffer = ( m_uiBackBuffer + 1 ) % m_Buffers.size();
	return S_OK;
}

HRESULT DXGIFactory::CreateSwapChainForHwnd( CommandQueue* pQueue, SDL_Window* pWindow, const DXGI_SWAP_CHAIN_DESC1* pDesc,
	const DXGI_SWAP_CHAIN_FULLSCREEN_DESC*, void*, DXGISwapChain** ppSwapChain ) {
	if ( pQueue == nullptr || pWindow == nullptr || pDesc == nullptr || ppSwapChain == nullptr ) return E_INVALIDARG;
	*ppSwapChain = nullptr;
	// On failure the new object is released here and the caller's pointer stays null.
	DXGISwapChain* pSwapChain = new DXGISwapChain( pQueue, pWindow, *pDesc );
	const HRESULT hr = pSwapChain->Initialize();
	if ( FAILED( hr ) ) {
		pSwapChain->Release();
		return hr;
	}
	*ppSwapChain = pSwapChain;
	return S_OK;
}

HRESULT DXGIFactory::CreateSwapChainOffscreen( CommandQueue* pQueue, const DXGI_SWAP_CHAIN_DESC1* pDesc, DXGISwapChain** ppSwapChain ) {
	if ( pQueue == nullptr || pDesc == nullptr || ppSwapChain == nullptr ) return E_INVALIDARG;
	*ppSwapChain = nullptr;
	// The null window makes Initialize stop after the back buffers, so no surface or swapchain
	// exists and Present just rotates the index.
	DXGISwapChain* pSwapChain = new DXGISwapChain( pQueue, nullptr, *pDesc );
	const HRESULT hr = pSwapChain->Initialize();
	if ( FAILED( hr ) ) {
		pSwapChain->Release();
		return hr;
	}
	*ppSwapChain = pSwapChain;
	return S_OK;
}

} // namespace d3d12
