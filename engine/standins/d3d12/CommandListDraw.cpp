// Command lists: root parameters, draws and dispatches.
#include <algorithm>
#include <cstring>

#include "d3d12/CommandList.h"

namespace d3d12 {

namespace {

// Drops all addresses, tables and constants of this bind point, even when the same signature is
// set again, so parameters must be set after it. No reference is taken: the signature has to
// outlive its use by the list.
void SetRootSignature( RootBindings& bindings, RootSignature* pRootSignature ) {
	bindings = RootBindings();
	bindings.pRootSignature = pRootSignature;
}

void SetAddress( RootBindings& bindings, uint32_t uiIndex, GPU_VIRTUAL_ADDRESS uiAddress ) {
	if ( uiIndex >= kMaxRootParameters ) return;
	bindings.Addresses[uiIndex] = uiAddress;
	bindings.bDirty = true;
}

// The handle is the address of the table's first descriptor record. Zero stands for a table that
// is not set, and the flush skips it.
void SetTable( RootBindings& bindings, uint32_t uiIndex, D3D12_GPU_DESCRIPTOR_HANDLE table ) {
	if ( uiIndex >= kMaxRootParameters ) return;
	bindings.Tables[uiIndex] = table.ptr;
	bindings.bDirty = true;
}

// Copies root constants into the block that is later pushed as a whole. The signature must be set
// first, because its slot tells where the parameter lies in that block.
void SetConstants( RootBindings& bindings, uint32_t uiIndex, uint32_t uiCount, const void* pData, uint32_t uiOffset ) {
	if ( bindings.pRootSignature == nullptr ) return;
	const auto& slots = bindings.pRootSignature->GetImpl().Slots;
	if ( uiIndex >= slots.size() || slots[uiIndex].eType != D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS ) return;
	const RootSlot& slot = slots[uiIndex];
	const uint32_t uiBytes = uiCount * 4, uiStart = uiOffset * 4;
	// A range that does not fit the slot is ignored whole. In a slot of 16 bytes, offset 2 and
	// count 3 mean start 8 and 12 bytes, but only 8 are left.
	if ( uiStart > slot.uiPushSize || uiBytes > slot.uiPushSize - uiStart ) return;
	std::memcpy( bindings.Constants + slot.uiPushOffset + uiStart, pData, uiBytes );
	bindings.bDirty = true;
}

VkDescriptorType TypeOfRecord( DescriptorKind eKind ) {
	switch ( eKind ) {
	case DescriptorKind::SampledImage: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
	case DescriptorKind::UniformTexelBuffer: return VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER;
	case DescriptorKind::StorageTexelBuffer: return VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
	case DescriptorKind::StorageBuffer: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
	case DescriptorKind::UniformBuffer: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
	// This value equals no slot's descriptor type, so records of other kinds, such as render
	// targets, are skipped in the flush.
	default: return VK_DESCRIPTOR_TYPE_MAX_ENUM;
	}
}

} // namespace

// Runs before a draw or dispatch and does nothing while the bindings are unchanged. After any
// change it pushes all parameters again, not only the changed one. Parameters that cannot be
// resolved are left out, and the rest are still written.
void FlushRootBindings( VulkanDevice& vk, VkCommandBuffer hCmd, VkPipelineBindPoint eBindPoint, RootBindings& bindings ) {
	if ( !bindings.bDirty || bindings.pRootSignature == nullptr ) return;
	bindings.bDirty = false;
	RootSignature::Impl& root = bindings.pRootSignature->GetImpl();
	std::vector<VkWriteDescriptorSet> writes;
	std::vector<VkDescriptorBufferInfo> buffers;
	std::vector<VkDescriptorImageInfo> images;
	std::vector<VkBufferView> texels;
	// The write records point into these vectors: reserve enough that they never move.
	size_t uiDescriptors = 0;
	for ( const RootSlot& slot : root.Slots ) uiDescriptors += slot.uiCount;
	buffers.reserve( uiDescriptors );
	// Samplers are written through image records too, so they need room in the same vector.
	images.reserve( uiDescriptors + root.Samplers.size() );
	texels.reserve( uiDescriptors );
	uint32_t uiPushBytes = 0;
	for ( size_t i = 0; i < root.Slots.size() && i < kMaxRootParameters; ++i ) {
		const RootSlot& slot = root.Slots[i];
		VkWriteDescriptorSet write{ VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET };
		write.dstBinding = slot.uiBinding;
		write.descriptorCount = 1;
		write.descriptorType = slot.eDescriptor;
		switch ( slot.eType ) {
		case D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS:
			// Constants need no descriptor write. The highest end over all slots is kept for one
			// push after the loop: slots at offset 0 with 16 bytes and at 16 with 8 bytes give 24.
			uiPushBytes = std::max( uiPushBytes, slot.uiPushOffset + slot.uiPushSize );
			continue;
		case D3D12_ROOT_PARAMETER_TYPE_CBV:
		case D3D12_ROOT_PARAMETER_TYPE_SRV:
		case D3D12_ROOT_PARAMETER_TYPE_UAV: {
			uint64_t uiOffset = 0;
			Resource* pResource = vk.FindAddress( bindings.Addresses[i], uiOffset );
			if ( pResource == nullptr ) continue;
			// A root view carries only an address, no size, so the range runs to the end of the
			// resource. Uniform buffers are cut to the device limit: with a limit of 65536, a view
			// at the start of a 1 MiB buffer covers its first 65536 bytes.
			VkDeviceSize uiRange = pResource->GetImpl().uiSize - uiOffset;
			if ( slot.eDescriptor == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER ) uiRange = std::min<VkDeviceSize>( uiRange, vk.Limits.maxUniformBufferRange );
			buffers.push_back( { pResource->GetImpl().hBuffer, uiOffset, uiRange } );
			write.pBufferInfo = &buffers.back();
			break;
		}
		case D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE: {
			if ( bindings.Tables[i] == 0 ) continue;
			const Descriptor* pFirst = reinterpret_cast<const Descriptor*>( bindings.Tables[i] );
			// Each descriptor of the table is written on its own, so a type mismatch skips only that one.
			for ( uint32_t d = 0; d < slot.uiCount; ++d ) {
				const Descriptor& record = pFirst[d];
				if ( TypeOfRecord( record.eKind ) != slot.eDescriptor ) continue;
				VkWriteDescriptorSet one = write;
				// The position in the table is the array element of the binding, so a skipped
				// record leaves a gap and does not shift those after it.
				one.dstArrayElement = d;
				switch ( slot.eDescriptor ) {
				case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
					// The layout named here must be the one the image is in when the shader reads
					// it; depth images use their own read-only layout.
					images.push_back( { VK_NULL_HANDLE, record.hImageView, record.pResource->GetImpl().bDepth ? VK_IMAGE_LAYOUT_DEPTH_READ_ONLY_OPTIMAL
						: VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL } );
					one.pImageInfo = &images.back();
					break;
				case VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER:
				case VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER:
					texels.push_back( record.hBufferView );
					one.pTexelBufferView = &texels.back();
					break;
				default:
					buffers.push_back( { record.pResource->GetImpl().hBuffer, record.uiOffset, record.uiRange } );
					one.pBufferInfo = &buffers.back();
					break;
				}
				writes.push_back( one );
			}
			// The table's writes are already in the list, so the shared write below must not be
			// added as well.
			continue;
		}
		}
		writes.push_back( write );
	}
	// These samplers belong to the root signature, so they are written on each flush without the
	// caller binding anything.
	for ( size_t i = 0; i < root.Samplers.size(); ++i ) {
		VkWriteDescriptorSet write{ VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET };
		write.dstBinding = root.SamplerBindings[i];
		write.descriptorCount = 1;
		write.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER;
		images.push_back( { root.Samplers[i], VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED } );
		write.pImageInfo = &images.back();
		writes.push_back( write );
	}
	// The push function belongs to an extension and is looked up through the device. If the lookup
	// yields null, no descriptors are pushed, but the constants still are.
	auto pPush = reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>( vkGetDeviceProcAddr( vk.hDevice, "vkCmdPushDescriptorSetKHR" ) );
	if ( !writes.empty() && pPush ) pPush( hCmd, eBindPoint, root.hLayout, 0, static_cast<uint32_t>( writes.size() ), writes.data() );
	// The push always starts at offset 0 and covers the constants of all slots together.
	if ( uiPushBytes > 0 ) vkCmdPushConstants( hCmd, root.hLayout, VK_SHADER_STAGE_ALL, 0, uiPushBytes, bindings.Constants );
}

// Graphics and compute keep separate bindings. These setters only store values; the next draw or
// dispatch of the same kind pushes them.
void GraphicsCommandList::SetGraphicsRootSignature( RootSignature* p ) { SetRootSignature( m_pImpl->Graphics, p ); }
void GraphicsCommandList::SetGraphicsRootConstantBufferView( uint32_t i, GPU_VIRTUAL_ADDRESS a ) { SetAddress( m_pImpl->Graphics, i, a ); }
void GraphicsCommandList::SetGraphicsRootShaderResourceView( uint32_t i, GPU_VIRTUAL_ADDRESS a ) { SetAddress( m_pImpl->Graphics, i, a ); }
void GraphicsCommandList::SetGraphicsRootUnorderedAccessView( uint32_t i, GPU_VIRTUAL_ADDRESS a ) { SetAddress( m_pImpl->Graphics, i, a ); }
void GraphicsCommandList::SetGraphicsRootDescriptorTable( uint32_t i, D3D12_GPU_DESCRIPTOR_HANDLE t ) { SetTable( m_pImpl->Graphics, i, t ); }
void GraphicsCommandList::SetGraphicsRoot32BitConstants( uint32_t i, uint32_t n, const void* p, uint32_t o ) { SetConstants( m_pImpl->Graphics, i, n, p, o ); }
void GraphicsCommandList::SetComputeRootSignature( RootSignature* p ) { SetRootSignature( m_pImpl->Compute, p ); }
void GraphicsCommandList::SetComputeRootConstantBufferView( uint32_t i, GPU_VIRTUAL_ADDRESS a ) { SetAddress( m_pImpl->Compute, i, a ); }
void GraphicsCommandList::SetComputeRootShaderResourceView( uint32_t i, GPU_VIRTUAL_ADDRESS a ) { SetAddress( m_pImpl->Compute, i, a ); }
void GraphicsCommandList::SetComputeRootUnorderedAccessView( uint32_t i, GPU_VIRTUAL_ADDRESS a ) { SetAddress( m_pImpl->Compute, i, a ); }
void GraphicsCommandList::SetComputeRootDescriptorTable( uint32_t i, D3D12_GPU_DESCRIPTOR_HANDLE t ) { SetTable( m_pImpl->Compute, i, t ); }
void GraphicsCommandList::SetComputeRoot32BitConstants( uint32_t i, uint32_t n, const void* p, uint32_t o ) { SetConstants( m_pImpl->Compute, i, n, p, o ); }

namespace {

// Everything a draw needs, recorded just before it. False when the draw cannot run.
bool PrepareDraw( VulkanDevice& vk, GraphicsCommandList::Impl& impl ) {
	if ( impl.pPipeline == nullptr || impl.pPipeline->GetImpl().eBindPoint != VK_PIPELINE_BIND_POINT_GRAPHICS || impl.Graphics.pRootSignature == nullptr ) {
		std::fprintf( stderr, "d3d12: draw without a graphics pipeline state or root signature; skipped\n" );
		return false;
	}
	// Rendering stays open after a draw, so consecutive draws to the same targets share one
	// instance. Copies, barriers, clears, target changes and dispatches end it.
	if ( !impl.bRendering ) {
		VkRenderingAttachmentInfo colors[8]{};
		VkExtent2D extent{ UINT32_MAX, UINT32_MAX };
		for ( uint32_t i = 0; i < impl.uiRenderTargets; ++i ) {
			const Descriptor* pRecord = impl.RenderTargets[i];
			// The record is read now, at the draw, not when the target was set. A record of
			// another kind cancels the draw before anything is recorded.
			if ( pRecord->eKind != DescriptorKind::RenderTarget ) return false;
			colors[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
			colors[i].imageView = pRecord->hImageView;
			colors[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
			// Loading keeps what earlier clears and draws wrote, which matters because an instance
			// may be reopened many times in one list.
			colors[i].loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
			colors[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
			const D3D12_RESOURCE_DESC& desc = pRecord->pResource->GetDesc();
			extent = { std::min<uint32_t>( extent.width, desc.Width ), std::min( extent.height, desc.Height ) };
		}
		VkRenderingAttachmentInfo depth{ VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO };
		if ( impl.pDepth ) {
			if ( impl.pDepth->eKind != DescriptorKind::DepthStencil ) return false;
			depth.imageView = impl.pDepth->hImageView;
			depth.imageLayout = VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL;
			depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
			depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
			const D3D12_RESOURCE_DESC& desc = impl.pDepth->pResource->GetDesc();
			extent = { std::min<uint32_t>( extent.width, desc.Width ), std::min( extent.height, desc.Height ) };
		}
		// The width is still at its start value only when there is neither a color target nor a
		// depth buffer, so there is no area to render to.
		if ( extent.width == UINT32_MAX ) return false;
		VkRenderingInfo info{ VK_STRUCTURE_TYPE_RENDERING_INFO };
		info.renderArea = { { 0, 0 }, extent };
		info.layerCount = 1;
		info.colorAttachmentCount = impl.uiRenderTargets;
		info.pColorAttachments = colors;
		info.pDepthAttachment = impl.pDepth ? &depth : nullptr;
		vkCmdBeginRendering( impl.hCmd, &info );
		impl.bRendering = true;
	}
	if ( impl.bPipelineDirty ) {
		vkCmdBindPipeline( impl.hCmd, VK_PIPELINE_BIND_POINT_GRAPHICS, impl.pPipeline->GetImpl().hPipeline );
		impl.bPipelineDirty = false;
		// The vertex buffers are bound again after a pipeline change, so that their strides are
		// set after the pipeline bind.
		impl.bVertexBuffersDirty = impl.uiVertexBuffers > 0;
	}
	FlushRootBindings( vk, impl.hCmd, VK_PIPELINE_BIND_POINT_GRAPHICS, impl.Graphics );
	if ( impl.bVertexBuffersDirty ) {
		VkBuffer buffers[16];
		VkDeviceSize offsets[16], sizes[16], strides[16];
		uint32_t uiBound = 0;
		for ( uint32_t i = 0; i < impl.uiVertexBuffers; ++i ) {
			uint64_t uiOffset = 0;
			Resource* pResource = vk.FindAddress( impl.VertexBuffers[i].BufferLocation, uiOffset );
			// The bind call takes a run of slots without holes, so it stops at the first address
			// that belongs to no resource. If slots 0, 1 and 3 resolve but 2 does not, only 0 and
			// 1 are bound.
			if ( pResource == nullptr ) break;
			buffers[i] = pResource->GetImpl().hBuffer;
			offsets[i] = uiOffset;
			// A view may claim more bytes than its resource has left; the size is cut to what
			// remains.
			sizes[i] = std::min<VkDeviceSize>( impl.VertexBuffers[i].SizeInBytes, pResource->GetImpl().uiSize - uiOffset );
			strides[i] = impl.VertexBuffers[i].StrideInBytes;
			uiBound = i + 1;
		}
		if ( uiBound ) vkCmdBindVertexBuffers2( impl.hCmd, 0, uiBound, buffers, offsets, sizes, strides );
		impl.bVertexBuffersDirty = false;
	}
	if ( impl.bIndexBufferDirty ) {
		uint64_t uiOffset = 0;
		Resource* pResource = vk.FindAddress( impl.IndexBuffer.BufferLocation, uiOffset );
		if ( pResource ) {
			// Any format other than R32_UINT is read as 16-bit indices.
			vkCmdBindIndexBuffer( impl.hCmd, pResource->GetImpl().hBuffer, uiOffset,
				impl.IndexBuffer.Format == DXGI_FORMAT_R32_UINT ? VK_INDEX_TYPE_UINT32 : VK_INDEX_TYPE_UINT16 );
		}
		impl.bIndexBufferDirty = false;
	}
	return true;
}

} // namespace

// PrepareDraw brings the command buffer up to date first; when it returns false the draw is
// dropped and recording goes on.
void GraphicsCommandList::DrawInstanced( uint32_t uiVertices, uint32_t uiInstances, uint32_t uiFirstVertex, uint32_t uiFirstInstance ) {
	if ( !PrepareDraw( Vk(), *m_pImpl ) ) return;
	vkCmdDraw( m_pImpl->hCmd, uiVertices, uiInstances, uiFirstVertex, uiFirstInstance );
}

// The index buffer is bound in PrepareDraw too. iBaseVertex is signed and is added to each index
// before the vertex is fetched.
void GraphicsCommandList::DrawIndexedInstanced( uint32_t uiIndices, uint32_t uiInstances, uint32_t uiFirstIndex, int32_t iBaseVertex,
	uint32_t uiFirstInstance ) {
	if ( !PrepareDraw( Vk(), *m_pImpl ) ) return;
	vkCmdDrawIndexed( m_pImpl->hCmd, uiIndices, uiInstances, uiFirstIndex, iBaseVertex, uiFirstInstance );
}

void GraphicsCommandList::Dispatch( uint32_t uiX, uint32_t uiY, uint32_t uiZ ) {
	Impl& impl = *m_pImpl;
	// Vulkan forbids dispatches inside rendering. The next draw opens a new instance on the stored
	// targets.
	if ( impl.bRendering ) {
		vkCmdEndRendering( impl.hCmd );
		impl.bRendering = false;
	}
	// The list has one pipeline slot for both kinds, so a compute pipeline must have been set
	// since the last graphics one.
	if ( impl.pPipeline == nullptr || impl.pPipeline->GetImpl().eBindPoint != VK_PIPELINE_BIND_POINT_COMPUTE || impl.Compute.pRootSignature == nullptr ) {
		std::fprintf( stderr, "d3d12: dispatch without a compute pipeline state or root signature; skipped\n" );
		return;
	}
	// Bound on each dispatch without looking at bPipelineDirty, which tracks the graphics bind
	// only.
	vkCmdBindPipeline( impl.hCmd, VK_PIPELINE_BIND_POINT_COMPUTE, impl.pPipeline->GetImpl().hPipeline );
	impl.bPipelineDirty = true; // the graphics pipeline must be bound again before the next draw
	// Forces the flush to push all compute parameters on each dispatch, whatever was recorded in
	// between.
	impl.Compute.bDirty = true;
	FlushRootBindings( Vk(), impl.hCmd, VK_PIPELINE_BIND_POINT_COMPUTE, impl.Compute );
	vkCmdDispatch( impl.hCmd, uiX, uiY, uiZ );
}

} // namespace d3d12
