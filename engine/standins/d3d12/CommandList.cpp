// Command lists: recording of copies, barriers, clears and draws into Vulkan command buffers.
#include "d3d12/CommandList.h"

#include <algorithm>

namespace d3d12 {

// Gives the submission side the Vulkan buffer of a closed list. A null handle means there is
// nothing to submit: no list, a list still open, or one that was never reset and so has no buffer
// yet.
VkCommandBuffer CommandBufferOf( GraphicsCommandList* pList ) {
	if ( pList == nullptr ) return VK_NULL_HANDLE;
	GraphicsCommandList::Impl& impl = pList->GetImpl();
	if ( impl.bRecording ) {
		std::fprintf( stderr, "d3d12: a command list was executed while still recording; it is skipped\n" );
		return VK_NULL_HANDLE;
	}
	return impl.hCmd;
}

// A new list is closed and has no command buffer; Reset has to succeed before anything can be
// recorded.
GraphicsCommandList::GraphicsCommandList( Device* pDevice, D3D12_COMMAND_LIST_TYPE eType )
	: DeviceChild( pDevice ), m_eType( eType ), m_pImpl( std::make_unique<Impl>() ) {}

// The buffer is ended before the allocator is released, because that may be the last reference and
// the allocator owns the buffer.
GraphicsCommandList::~GraphicsCommandList() {
	if ( m_pImpl->bRecording ) vkEndCommandBuffer( m_pImpl->hCmd );
	if ( m_pImpl->pPipeline ) m_pImpl->pPipeline->Release();
	if ( m_pImpl->pAllocator ) m_pImpl->pAllocator->Release();
}

namespace {

// Closes the rendering instance that PrepareDraw left open for consecutive draws. Vulkan forbids
// copies and nested rendering inside an instance, so the recording methods that need to be outside
// one call this first. The flag makes repeated calls harmless, and the next draw opens a new
// instance that loads the existing contents.
void EndRendering( GraphicsCommandList::Impl& impl ) {
	if ( !impl.bRendering ) return;
	vkCmdEndRendering( impl.hCmd );
	impl.bRendering = false;
}

VkExtent2D ExtentOf( const Descriptor* pRecord ) {
	const D3D12_RESOURCE_DESC& desc = pRecord->pResource->GetDesc();
	return { static_cast<uint32_t>( desc.Width ), desc.Height };
}

// Opens dynamic rendering on the given attachments; a clear value turns the load into a clear.
void BeginRendering( VkCommandBuffer hCmd, Descriptor* const* ppColor, uint32_t uiColor, Descriptor* pDepth, const VkRect2D* pArea,
	const VkClearValue* pClear ) {
	// Room for eight color attachments, so uiColor must not exceed 8. The caller has to end the
	// instance itself: bRendering is not touched here.
	VkRenderingAttachmentInfo colors[8]{};
	// Starts at the maximum so that the minimum over all attachments remains. A 1920x1080 color
	// target with a 1024x1024 depth buffer gives 1024x1024. Without any attachment the value would
	// stay at the maximum, so callers pass at least one.
	VkExtent2D extent{ UINT32_MAX, UINT32_MAX };
	for ( uint32_t i = 0; i < uiColor; ++i ) {
		colors[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
		colors[i].imageView = ppColor[i]->hImageView;
		colors[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
		colors[i].loadOp = pClear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
		colors[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
		if ( pClear ) colors[i].clearValue = *pClear;
		const VkExtent2D size = ExtentOf( ppColor[i] );
		extent = { std::min( extent.width, size.width ), std::min( extent.height, size.height ) };
	}
	VkRenderingAttachmentInfo depth{ VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO };
	if ( pDepth ) {
		depth.imageView = pDepth->hImageView;
		depth.imageLayout = VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL;
		depth.loadOp = pClear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
		depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
		if ( pClear ) depth.clearValue = *pClear;
		const VkExtent2D size = ExtentOf( pDepth );
		extent = { std::min( extent.width, size.width ), std::min( extent.height, size.height ) };
	}
	VkRenderingInfo info{ VK_STRUCTURE_TYPE_RENDERING_INFO };
	// A load-time clear touches only the render area, which is how the clear methods limit a clear
	// to one rectangle.
	info.renderArea = pArea ? *pArea : VkRect2D{ { 0, 0 }, extent };
	info.layerCount = 1;
	info.colorAttachmentCount = uiColor;
	info.pColorAttachments = colors;
	info.pDepthAttachment = pDepth ? &depth : nullptr;
	vkCmdBeginRendering( hCmd, &info );
}

// Clips a rectangle to the attachment; false when nothing is left.
bool ClipRect( const D3D12_RECT& rect, VkExtent2D extent, VkRect2D& out ) {
	// On a 100x100 attachment the rectangle left -10, top 5, right 50, bottom 200 becomes offset
	// (0, 5) and size 50x95. Empty and inverted rectangles are rejected before the unsigned casts,
	// where a negative size would turn into a huge one.
	const int32_t iLeft = std::max( rect.left, 0 ), iTop = std::max( rect.top, 0 );
	const int32_t iRight = std::min<int32_t>( rect.right, extent.width ), iBottom = std::min<int32_t>( rect.bottom, extent.height );
	if ( iRight <= iLeft || iBottom <= iTop ) return false;
	out = { { iLeft, iTop }, { uint32_t( iRight - iLeft ), uint32_t( iBottom - iTop ) } };
	return true;
}

} // namespace

// Starts a new recording in a fresh buffer from the allocator. The checks and the buffer request
// come before any change, so a failure there leaves the list as it was. If vkBeginCommandBuffer
// fails, the old state is already gone and the list stays closed.
HRESULT GraphicsCommandList::Reset( CommandAllocator* pAllocator, PipelineState* pInitialState ) {
	if ( pAllocator == nullptr ) return E_INVALIDARG;
	if ( m_pImpl->bRecording ) return E_FAIL; // D3D12 also refuses to reset an open list
	VkCommandBuffer hCmd = reinterpret_cast<VkCommandBuffer>( pAllocator->AcquireBuffer() );
	if ( hCmd == VK_NULL_HANDLE ) return E_OUTOFMEMORY;
	// The old pointers are saved because the assignment below overwrites the whole state without
	// releasing what it referenced.
	PipelineState* pOldPipeline = m_pImpl->pPipeline;
	CommandAllocator* pOldAllocator = m_pImpl->pAllocator;
	*m_pImpl = Impl();
	if ( pOldPipeline ) pOldPipeline->Release();
	// The new reference is taken before the old one is dropped: when a list is reset with the same
	// allocator, the count must not reach zero in between.
	pAllocator->AddRef();
	if ( pOldAllocator ) pOldAllocator->Release();
	m_pImpl->pAllocator = pAllocator;
	m_pImpl->hCmd = hCmd;
	VkCommandBufferBeginInfo begin{ VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO };
	begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
	if ( vkBeginCommandBuffer( hCmd, &begin ) != VK_SUCCESS ) return E_FAIL;
	m_pImpl->bRecording = true;
	if ( pInitialState ) SetPipelineState( pInitialState );
	return S_OK;
}

// An open rendering instance has to be ended before the buffer is. The list counts as closed even
// when vkEndCommandBuffer fails, so it can be reset afterwards.
HRESULT GraphicsCommandList::Close() {
	if ( !m_pImpl->bRecording ) return E_FAIL;
	EndRendering( *m_pImpl );
	m_pImpl->bRecording = false;
	return vkEndCommandBuffer( m_pImpl->hCmd ) == VK_SUCCESS ? S_OK : E_FAIL;
}

// Turns state transitions into image layout changes plus one global memory barrier, all recorded
// in a single call. Rendering is ended first because layout changes are not allowed inside it.
void GraphicsCommandList::ResourceBarrier( uint32_t uiCount, const D3D12_RESOURCE_BARRIER* pBarriers ) {
	EndRendering( *m_pImpl );
	std::vector<VkImageMemoryBarrier2> images;
	// The barriers wait for all stages and cover all memory access instead of deriving exact
	// stages from the states. That is coarse, but no transition needs its own stage mapping.
	const VkPipelineStageFlags2 eStages = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	const VkAccessFlags2 eAccess = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
	for ( uint32_t i = 0; i < uiCount; ++i ) {
		const D3D12_RESOURCE_TRANSITION_BARRIER& transition = pBarriers[i].Transition;
		if ( transition.pResource == nullptr ) continue;
		Resource::Impl& res = transition.pResource->GetImpl();
		if ( res.hImage == VK_NULL_HANDLE ) continue; // buffers only need the memory barrier below
		VkImageMemoryBarrier2 barrier{ VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2 };
		barrier.srcStageMask = eStages;
		barrier.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
		barrier.dstStageMask = eStages;
		barrier.dstAccessMask = eAccess;
		// The layouts come from the states the caller names, not from tracking, so StateBefore
		// must be the state the image is really in. The resource's own common layout and its depth
		// flag also take part in the choice.
		barrier.oldLayout = LayoutOfState( transition.StateBefore, res.eCommonLayout, res.bDepth );
		barrier.newLayout = LayoutOfState( transition.StateAfter, res.eCommonLayout, res.bDepth );
		// Ignored families mean that no queue ownership is transferred.
		barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
		barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
		barrier.image = res.hImage;
		// The range takes in all mip levels and array layers, so the image changes layout as a
		// whole.
		barrier.subresourceRange = { static_cast<VkImageAspectFlags>( res.bDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT ), 0,
			VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS };
		images.push_back( barrier );
	}
	// This barrier is recorded even when no image needs a transition, for example when all the
	// resources are buffers.
	VkMemoryBarrier2 memory{ VK_STRUCTURE_TYPE_MEMORY_BARRIER_2 };
	memory.srcStageMask = eStages;
	memory.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
	memory.dstStageMask = eStages;
	memory.dstAccessMask = eAccess;
	VkDependencyInfo dependency{ VK_STRUCTURE_TYPE_DEPENDENCY_INFO };
	dependency.memoryBarrierCount = 1;
	dependency.pMemoryBarriers = &memory;
	dependency.imageMemoryBarrierCount = static_cast<uint32_t>( images.size() );
	dependency.pImageMemoryBarriers = images.data();
	vkCmdPipelineBarrier2( m_pImpl->hCmd, &dependency );
}

void GraphicsCommandList::CopyBufferRegion( Resource* pDst, uint64_t uiDstOffset, Resource* pSrc, uint64_t uiSrcOffset, uint64_t uiBytes ) {
	EndRendering( *m_pImpl );
	Resource::Impl& dst = pDst->GetImpl();
	Resource::Impl& src = pSrc->GetImpl();
	// The offset is tested before it is subtracted, so neither the subtraction nor a sum can wrap.
	// With a size of 256, an offset of 200 and 100 bytes, only 56 bytes are left and the copy is
	// dropped whole, not shortened.
	if ( !dst.hBuffer || !src.hBuffer || uiBytes == 0 || uiDstOffset > dst.uiSize || uiBytes > dst.uiSize - uiDstOffset ||
		uiSrcOffset > src.uiSize || uiBytes > src.uiSize - uiSrcOffset ) {
		std::fprintf( stderr, "d3d12: CopyBufferRegion out of bounds; skipped\n" );
		return;
	}
	// Vulkan takes the source offset first, the opposite of this method's parameter order.
	VkBufferCopy region{ uiSrcOffset, uiDstOffset, uiBytes };
	vkCmdCopyBuffer( m_pImpl->hCmd, src.hBuffer, dst.hBuffer, 1, &region );
}

// Two buffers are copied up to the smaller of their sizes. Images must match in size, and the
// caller must already have moved them to the transfer layouts named in the copy call.
void GraphicsCommandList::CopyResource( Resource* pDst, Resource* pSrc ) {
	EndRendering( *m_pImpl );
	Resource::Impl& dst = pDst->GetImpl();
	Resource::Impl& src = pSrc->GetImpl();
	if ( dst.hBuffer && src.hBuffer ) {
		VkBufferCopy region{ 0, 0, std::min( dst.uiSize, src.uiSize ) };
		vkCmdCopyBuffer( m_pImpl->hCmd, src.hBuffer, dst.hBuffer, 1, &region );
		return;
	}
	const D3D12_RESOURCE_DESC& a = pDst->GetDesc();
	const D3D12_RESOURCE_DESC& b = pSrc->GetDesc();
	// The texel sizes have to agree, not the formats: Vulkan copies raw texels between
	// size-compatible formats.
	if ( !dst.hImage || !src.hImage || a.Width != b.Width || a.Height != b.Height || FormatSize( a.Format ) != FormatSize( b.Format ) ) {
		std::fprintf( stderr, "d3d12: CopyResource between mismatched resources; skipped\n" );
		return;
	}
	VkImageCopy region{};
	region.srcSubresource = { static_cast<VkImageAspectFlags>( src.bDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT ), 0, 0, 1 };
	region.dstSubresource = { static_cast<VkImageAspectFlags>( dst.bDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT ), 0, 0, 1 };
	region.extent = { static_cast<uint32_t>( a.Width ), a.Height, 1 };
	vkCmdCopyImage( m_pImpl->hCmd, src.hImage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, dst.hImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region );
}

void GraphicsCommandList::CopyTextureRegion( const D3D12_TEXTURE_COPY_LOCATION* pDst, uint32_t uiDstX, uint32_t uiDstY, uint32_t,
	const D3D12_TEXTURE_COPY_LOCATION* pSrc, const D3D12_BOX* pSrcBox ) {
	EndRendering( *m_pImpl );
	// The source type decides the direction: a placed footprint as source means buffer to texture,
	// anything else is taken as texture to buffer. The type check below then rejects pairs of two
	// buffers or two textures, so the rest can work with one buffer side and one image side.
	const bool bToImage = pSrc->Type == D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
	const D3D12_TEXTURE_COPY_LOCATION& buffer = bToImage ? *pSrc : *pDst;
	const D3D12_TEXTURE_COPY_LOCATION& image = bToImage ? *pDst : *pSrc;
	if ( buffer.Type != D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT || image.Type != D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX ) {
		std::fprintf( stderr, "d3d12: CopyTextureRegion supports buffer-texture copies only; skipped\n" );
		return;
	}
	Resource::Impl& buf = buffer.pResource->GetImpl();
	Resource::Impl& img = image.pResource->GetImpl();
	const D3D12_SUBRESOURCE_FOOTPRINT& fp = buffer.PlacedFootprint.Footprint;
	const D3D12_RESOURCE_DESC& desc = image.pResource->GetDesc();
	const uint32_t uiTexel = FormatSize( desc.Format );
	// The region: the footprint (or the source box) placed at the destination offset.
	uint32_t uiX = bToImage ? uiDstX : 0, uiY = bToImage ? uiDstY : 0;
	uint32_t uiWidth = fp.Width, uiHeight = fp.Height;
	if ( !bToImage ) {
		uiX = pSrcBox ? pSrcBox->left : 0;
		uiY = pSrcBox ? pSrcBox->top : 0;
		// Without a box the readback is cut to the smaller of footprint and texture, so a
		// footprint larger than the texture still passes the size test.
		uiWidth = pSrcBox ? pSrcBox->right - pSrcBox->left : std::min<uint32_t>( fp.Width, desc.Width );
		uiHeight = pSrcBox ? pSrcBox->bottom - pSrcBox->top : std::min( fp.Height, desc.Height );
	} else if ( pSrcBox ) {
		uiWidth = pSrcBox->right - pSrcBox->left;
		uiHeight = pSrcBox->bottom - pSrcBox->top;
	}
	// The last row counts only its texels, not a full pitch. With offset 0, pitch 256 and 10x4
	// texels of 4 bytes this is 256 * 3 + 40 = 808 bytes.
	const uint64_t uiNeeded = buffer.PlacedFootprint.Offset + uint64_t( fp.RowPitch ) * ( uiHeight ? uiHeight - 1 : 0 ) + uint64_t( uiWidth ) * uiTexel;
	// The zero test on uiTexel has to stand before the modulo. The pitch must be a whole number of
	// texels because Vulkan takes the row length in texels: 256 bytes at 4 bytes each are 64.
	// Position and size are added in 64 bits, so an inverted box, whose width wraps to a huge
	// value, fails here.
	if ( !buf.hBuffer || !img.hImage || uiTexel == 0 || fp.RowPitch % uiTexel != 0 || fp.RowPitch < uiWidth * uiTexel || uiWidth == 0 ||
		uiHeight == 0 || uint64_t( uiX ) + uiWidth > desc.Width || uint64_t( uiY ) + uiHeight > desc.Height || uiNeeded > buf.uiSize ) {
		std::fprintf( stderr, "d3d12: CopyTextureRegion out of bounds; skipped\n" );
		return;
	}
	VkBufferImageCopy region{};
	region.bufferOffset = buffer.PlacedFootprint.Offset;
	region.bufferRowLength = fp.RowPitch / uiTexel;
	// Zero tells Vulkan that the buffer holds just the rows of the copied extent.
	region.bufferImageHeight = 0;
	region.imageSubresource = { static_cast<VkImageAspectFlags>( img.bDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT ), 0, 0, 1 };
	region.imageOffset = { int32_t( uiX ), int32_t( uiY ), 0 };
	region.imageExtent = { uiWidth, uiHeight, 1 };
	if ( bToImage ) {
		if ( pSrcBox ) region.bufferOffset += uint64_t( pSrcBox->top ) * fp.RowPitch + uint64_t( pSrcBox->left ) * uiTexel;
		vkCmdCopyBufferToImage( m_pImpl->hCmd, buf.hBuffer, img.hImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region );
	} else {
		vkCmdCopyImageToBuffer( m_pImpl->hCmd, img.hImage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buf.hBuffer, 1, &region );
	}
}

// Clears by opening and at once ending a rendering instance whose load operation is a clear. The
// image therefore has to be in the color attachment layout, not a transfer layout. A descriptor of
// another kind is ignored.
void GraphicsCommandList::ClearRenderTargetView( D3D12_CPU_DESCRIPTOR_HANDLE rtv, const float pColor[4], uint32_t uiRects, const D3D12_RECT* pRects ) {
	EndRendering( *m_pImpl );
	Descriptor* pRecord = DescriptorAt( rtv.ptr );
	if ( pRecord->eKind != DescriptorKind::RenderTarget ) return;
	VkClearValue clear{};
	for ( int i = 0; i < 4; ++i ) clear.color.float32[i] = pColor[i];
	if ( uiRects == 0 || pRects == nullptr ) {
		BeginRendering( m_pImpl->hCmd, &pRecord, 1, nullptr, nullptr, &clear );
		vkCmdEndRendering( m_pImpl->hCmd );
		return;
	}
	// Each rectangle gets its own instance, because one instance has one render area. Rectangles
	// entirely outside the target are passed over.
	for ( uint32_t i = 0; i < uiRects; ++i ) {
		VkRect2D area;
		if ( !ClipRect( pRects[i], ExtentOf( pRecord ), area ) ) continue;
		BeginRendering( m_pImpl->hCmd, &pRecord, 1, nullptr, &area, &clear );
		vkCmdEndRendering( m_pImpl->hCmd );
	}
}

// Works like ClearRenderTargetView, with the record as depth attachment and no color. Nothing is
// cleared unless the depth flag is set and the record is a depth view.
void GraphicsCommandList::ClearDepthStencilView( D3D12_CPU_DESCRIPTOR_HANDLE dsv, uint32_t uiFlags, float fDepth, uint8_t uiStencil,
	uint32_t uiRects, const D3D12_RECT* pRects ) {
	EndRendering( *m_pImpl );
	Descriptor* pRecord = DescriptorAt( dsv.ptr );
	if ( pRecord->eKind != DescriptorKind::DepthStencil || ( uiFlags & D3D12_CLEAR_FLAG_DEPTH ) == 0 ) return;
	VkClearValue clear{};
	clear.depthStencil = { fDepth, uiStencil };
	if ( uiRects == 0 || pRects == nullptr ) {
		BeginRendering( m_pImpl->hCmd, nullptr, 0, pRecord, nullptr, &clear );
		vkCmdEndRendering( m_pImpl->hCmd );
		return;
	}
	for ( uint32_t i = 0; i < uiRects; ++i ) {
		VkRect2D area;
		if ( !ClipRect( pRects[i], ExtentOf( pRecord ), area ) ) continue;
		BeginRendering( m_pImpl->hCmd, nullptr, 0, pRecord, &area, &clear );
		vkCmdEndRendering( m_pImpl->hCmd );
	}
}

// Only stores the targets; PrepareDraw opens rendering on them at the next draw. Ending the
// current instance here is what makes that draw pick up the new set. The list keeps pointers to
// the descriptor records, so they must stay unchanged until then.
void GraphicsCommandList::OMSetRenderTargets( uint32_t uiCount, const D3D12_CPU_DESCRIPTOR_HANDLE* pRtvs, bool bSingleHandleToRange,
	const D3D12_CPU_DESCRIPTOR_HANDLE* pDsv ) {
	EndRendering( *m_pImpl );
	m_pImpl->uiRenderTargets = std::min<uint32_t>( uiCount, 8 );
	for ( uint32_t i = 0; i < m_pImpl->uiRenderTargets; ++i ) {
		// With a single handle the targets are consecutive records starting at the first handle;
		// otherwise each target has its own handle.
		m_pImpl->RenderTargets[i] = bSingleHandleToRange ? DescriptorAt( pRtvs[0].ptr ) + i : DescriptorAt( pRtvs[i].ptr );
	}
	m_pImpl->pDepth = pDsv ? DescriptorAt( pDsv->ptr ) : nullptr;
}

void GraphicsCommandList::RSSetViewports( uint32_t uiCount, const D3D12_VIEWPORT* pViewports ) {
	// A negative height flips y so that clip space and winding stay as Direct3D has them.
	std::vector<VkViewport> viewports( uiCount );
	for ( uint32_t i = 0; i < uiCount; ++i ) {
		const D3D12_VIEWPORT& v = pViewports[i];
		// A viewport at y 0 with height 720 becomes y 720 with height -720: the origin moves to
		// the bottom edge and the height points up.
		viewports[i] = { v.TopLeftX, v.TopLeftY + v.Height, v.Width, -v.Height, v.MinDepth, v.MaxDepth };
	}
	// Vulkan does not accept a count of zero, so an empty call keeps the viewports set before.
	if ( uiCount ) vkCmdSetViewportWithCount( m_pImpl->hCmd, uiCount, viewports.data() );
}

void GraphicsCommandList::RSSetScissorRects( uint32_t uiCount, const D3D12_RECT* pRects ) {
	std::vector<VkRect2D> rects( uiCount );
	for ( uint32_t i = 0; i < uiCount; ++i ) {
		const D3D12_RECT& r = pRects[i];
		// Vulkan forbids negative scissor offsets. Left -20 and right 100 give x 0 and width 100;
		// left 50 and right 30 give width 0, which draws nothing.
		const int32_t iLeft = std::max( r.left, 0 ), iTop = std::max( r.top, 0 );
		rects[i] = { { iLeft, iTop }, { uint32_t( std::max( r.right - iLeft, 0 ) ), uint32_t( std::max( r.bottom - iTop, 0 ) ) } };
	}
	if ( uiCount ) vkCmdSetScissorWithCount( m_pImpl->hCmd, uiCount, rects.data() );
}

void GraphicsCommandList::IASetPrimitiveTopology( D3D_PRIMITIVE_TOPOLOGY eTopology ) {
	// Triangle lists and topologies without a case below both end up with this value.
	VkPrimitiveTopology eVk = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
	switch ( eTopology ) {
	case D3D_PRIMITIVE_TOPOLOGY_POINTLIST: eVk = VK_PRIMITIVE_TOPOLOGY_POINT_LIST; break;
	case D3D_PRIMITIVE_TOPOLOGY_LINELIST: eVk = VK_PRIMITIVE_TOPOLOGY_LINE_LIST; break;
	case D3D_PRIMITIVE_TOPOLOGY_LINESTRIP: eVk = VK_PRIMITIVE_TOPOLOGY_LINE_STRIP; break;
	case D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: eVk = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP; break;
	default: break;
	}
	vkCmdSetPrimitiveTopology( m_pImpl->hCmd, eVk );
}

// Stores the views for PrepareDraw to bind. Slots from 16 on are dropped: start 14 with count 4
// stores slots 14 and 15. The slot count only grows until Reset, so a later call for slot 0 keeps
// the higher slots bound.
void GraphicsCommandList::IASetVertexBuffers( uint32_t uiStartSlot, uint32_t uiCount, const D3D12_VERTEX_BUFFER_VIEW* pViews ) {
	for ( uint32_t i = 0; i < uiCount && uiStartSlot + i < 16; ++i ) m_pImpl->VertexBuffers[uiStartSlot + i] = pViews[i];
	m_pImpl->uiVertexBuffers = std::max( m_pImpl->uiVertexBuffers, std::min( uiStartSlot + uiCount, 16u ) );
	m_pImpl->bVertexBuffersDirty = true;
}

// A null view empties the stored one and requests no bind.
void GraphicsCommandList::IASetIndexBuffer( const D3D12_INDEX_BUFFER_VIEW* pView ) {
	m_pImpl->IndexBuffer = pView ? *pView : D3D12_INDEX_BUFFER_VIEW{};
	m_pImpl->bIndexBufferDirty = pView != nullptr;
}

// The new state is referenced before the old one is released, so setting the same state again
// cannot destroy it. The Vulkan bind waits for the next draw or dispatch, which also knows the
// bind point.
void GraphicsCommandList::SetPipelineState( PipelineState* pState ) {
	if ( pState ) pState->AddRef();
	if ( m_pImpl->pPipeline ) m_pImpl->pPipeline->Release();
	m_pImpl->pPipeline = pState;
	m_pImpl->bPipelineDirty = true;
}

} // namespace d3d12
