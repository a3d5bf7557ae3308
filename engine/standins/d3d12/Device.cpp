// Device: object creation and the descriptor records of heaps.
#include <algorithm>
#include <cstring>

#include "d3d12/VulkanInternal.h"

namespace d3d12 {

// pAdapter must not be null: the device takes a reference of its own on it, separate from the
// caller's, and gives it back in the destructor.
Device::Device( std::unique_ptr<VulkanDevice> pVk, DXGIAdapter* pAdapter ) : m_pVk( std::move( pVk ) ), m_pAdapter( pAdapter ) {
	m_pAdapter->AddRef();
}

Device::~Device() {
	// Without this explicit reset, m_pVk would be destroyed only after the body, when the adapter
	// and its share of the Vulkan instance may already be gone.
	m_pVk.reset();
	m_pAdapter->Release();
}

// Like the other Create methods that return an object, this passes on the one reference a new
// object starts with, so the caller owes exactly one Release.
HRESULT Device::CreateCommandQueue( const D3D12_COMMAND_QUEUE_DESC* pDesc, CommandQueue** ppQueue ) {
	if ( pDesc == nullptr || ppQueue == nullptr ) return E_INVALIDARG;
	*ppQueue = new CommandQueue( this, *pDesc );
	return S_OK;
}

HRESULT Device::CreateCommandAllocator( D3D12_COMMAND_LIST_TYPE eType, CommandAllocator** ppAllocator ) {
	if ( ppAllocator == nullptr ) return E_INVALIDARG;
	*ppAllocator = nullptr;
	// The flags stay zero, so by Vulkan's rules the command buffers of this pool cannot be reset
	// one by one, only together with the pool.
	VkCommandPoolCreateInfo info{ VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO };
	info.queueFamilyIndex = m_pVk->uiQueueFamily;
	VkCommandPool hPool = VK_NULL_HANDLE;
	if ( vkCreateCommandPool( m_pVk->hDevice, &info, nullptr, &hPool ) != VK_SUCCESS ) return E_OUTOFMEMORY;
	*ppAllocator = new CommandAllocator( this, eType, reinterpret_cast<uint64_t>( hPool ) );
	return S_OK;
}

HRESULT Device::CreateCommandList( uint32_t, D3D12_COMMAND_LIST_TYPE eType, CommandAllocator* pAllocator, PipelineState* pInitialState,
	GraphicsCommandList** ppList ) {
	if ( pAllocator == nullptr || ppList == nullptr ) return E_INVALIDARG;
	GraphicsCommandList* pList = new GraphicsCommandList( this, eType );
	// Reset is what opens the new list for recording. If it fails, the list is still held only
	// here, so the Release below frees it and the caller gets null.
	const HRESULT hr = pList->Reset( pAllocator, pInitialState );
	if ( FAILED( hr ) ) {
		pList->Release();
		*ppList = nullptr;
		return hr;
	}
	*ppList = pList;
	return S_OK;
}

HRESULT Device::CreateFence( uint64_t uiInitialValue, D3D12_FENCE_FLAGS, Fence** ppFence ) {
	if ( ppFence == nullptr ) return E_INVALIDARG;
	*ppFence = nullptr;
	VkSemaphoreTypeCreateInfo type{ VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO };
	type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
	// The semaphore counter and the Fence must start from the same number, because Fence maps its
	// values to timeline values by adding a base.
	type.initialValue = uiInitialValue;
	VkSemaphoreCreateInfo info{ VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO };
	// This chained struct makes the semaphore a timeline one. Without it Vulkan would create a
	// binary semaphore, which has no counter to read or wait on.
	info.pNext = &type;
	VkSemaphore hSemaphore = VK_NULL_HANDLE;
	if ( vkCreateSemaphore( m_pVk->hDevice, &info, nullptr, &hSemaphore ) != VK_SUCCESS ) return E_OUTOFMEMORY;
	*ppFence = new Fence( this, reinterpret_cast<uint64_t>( hSemaphore ), uiInitialValue );
	return S_OK;
}

HRESULT Device::CheckFeatureSupport( D3D12_FEATURE eFeature, void* pData, uint32_t uiSize ) const {
	if ( eFeature != D3D12_FEATURE_ROOT_SIGNATURE || pData == nullptr || uiSize < sizeof( D3D12_FEATURE_DATA_ROOT_SIGNATURE ) ) return E_INVALIDARG;
	// The value the caller put in the struct is not read; the answer is 1.1 in each case.
	static_cast<D3D12_FEATURE_DATA_ROOT_SIGNATURE*>( pData )->HighestVersion = D3D_ROOT_SIGNATURE_VERSION_1_1;
	return S_OK;
}

HRESULT Device::GetDeviceRemovedReason() const { return S_OK; }

HRESULT Device::QueryInfoQueue( InfoQueue** ppInfoQueue ) {
	if ( ppInfoQueue == nullptr ) return E_INVALIDARG;
	*ppInfoQueue = nullptr;
	if ( !m_pVk->pInstance->bValidation ) return E_NOINTERFACE;
	*ppInfoQueue = new InfoQueue( this );
	return S_OK;
}

// ---- Descriptor heaps

void Descriptor::Clear() {
	// Views are destroyed before the reference is dropped, since Release may free the image or
	// buffer they were made from.
	if ( hImageView ) vkDestroyImageView( hDevice, hImageView, nullptr );
	if ( hBufferView ) vkDestroyBufferView( hDevice, hBufferView, nullptr );
	if ( pResource ) pResource->Release();
	// The heap constructor sets hDevice once per record, so it has to survive the wipe: later
	// views in this slot are created and destroyed with it.
	const VkDevice hKeep = hDevice;
	*this = Descriptor();
	hDevice = hKeep;
}

// other must be a different record, because Clear runs before its fields are read.
void Descriptor::CopyFrom( const Descriptor& other ) {
	// Views are Vulkan objects of their own: a copy makes new ones of the same resource.
	Clear();
	eKind = other.eKind;
	pResource = other.pResource;
	// The copy holds its own reference, so the source record can be overwritten or its heap freed
	// without affecting this one.
	if ( pResource ) pResource->AddRef();
	uiOffset = other.uiOffset;
	uiRange = other.uiRange;
	eFormat = other.eFormat;
	// Records without a view object, such as constant or structured buffers, are complete once the
	// fields above are copied.
	if ( other.hImageView ) {
		VkImageViewCreateInfo info{ VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO };
		info.image = pResource->GetImpl().hImage;
		info.viewType = VK_IMAGE_VIEW_TYPE_2D;
		info.format = ToVkFormat( eFormat );
		info.subresourceRange = { static_cast<VkImageAspectFlags>( IsDepthFormat( eFormat ) ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT ), 0, 1, 0, 1 };
		Check( vkCreateImageView( hDevice, &info, nullptr, &hImageView ), "vkCreateImageView" );
	}
	if ( other.hBufferView ) {
		VkBufferViewCreateInfo info{ VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO };
		info.buffer = pResource->GetImpl().hBuffer;
		info.format = ToVkFormat( eFormat );
		info.offset = uiOffset;
		info.range = uiRange;
		Check( vkCreateBufferView( hDevice, &info, nullptr, &hBufferView ), "vkCreateBufferView" );
	}
}

// The record vector gets its full size here and must not be resized later: handles are raw
// addresses into it, and growth would move the records.
DescriptorHeap::DescriptorHeap( Device* pDevice, const D3D12_DESCRIPTOR_HEAP_DESC& desc )
	: DeviceChild( pDevice ), m_Desc( desc ), m_Records( desc.NumDescriptors ) {
	for ( Descriptor& record : m_Records ) record.hDevice = Vk().hDevice;
}

DescriptorHeap::~DescriptorHeap() {
	// This runs before the DeviceChild base is torn down, so the Vulkan device still exists while
	// the views are destroyed.
	for ( Descriptor& record : m_Records ) record.Clear();
}

D3D12_CPU_DESCRIPTOR_HANDLE DescriptorHeap::GetCPUDescriptorHandleForHeapStart() const {
	return { reinterpret_cast<size_t>( m_Records.data() ) };
}

D3D12_GPU_DESCRIPTOR_HANDLE DescriptorHeap::GetGPUDescriptorHandleForHeapStart() const {
	if ( ( m_Desc.Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE ) == 0 ) return { 0 };
	return { reinterpret_cast<uint64_t>( m_Records.data() ) };
}

HRESULT Device::CreateDescriptorHeap( const D3D12_DESCRIPTOR_HEAP_DESC* pDesc, DescriptorHeap** ppHeap ) {
	if ( pDesc == nullptr || ppHeap == nullptr ) return E_INVALIDARG;
	*ppHeap = nullptr;
	if ( pDesc->NumDescriptors == 0 || pDesc->NumDescriptors > 1000000 ) return E_INVALIDARG;
	*ppHeap = new DescriptorHeap( this, *pDesc );
	return S_OK;
}

// Handles are byte addresses, so the step is the record size and is the same for all heap types.
// Descriptor 3 lies at the heap start plus 3 * sizeof( Descriptor ).
uint32_t Device::GetDescriptorHandleIncrementSize( D3D12_DESCRIPTOR_HEAP_TYPE ) const { return sizeof( Descriptor ); }

namespace {

// Fills a record for a texture. With a null resource or a buffer the record stays cleared, which
// also drops whatever the slot held before.
void MakeImageView( Descriptor& record, Resource* pResource, DXGI_FORMAT eFormat, DescriptorKind eKind ) {
	record.Clear();
	if ( pResource == nullptr || pResource->GetImpl().hImage == VK_NULL_HANDLE ) return;
	// The resolved format is stored in the record, so CopyFrom can rebuild the same view without
	// seeing the original description.
	if ( eFormat == DXGI_FORMAT_UNKNOWN ) eFormat = pResource->GetDesc().Format;
	pResource->AddRef();
	record.pResource = pResource;
	record.eKind = eKind;
	record.eFormat = eFormat;
	VkImageViewCreateInfo info{ VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO };
	info.image = pResource->GetImpl().hImage;
	info.viewType = VK_IMAGE_VIEW_TYPE_2D;
	info.format = ToVkFormat( eFormat );
	// The view covers mip level 0 and array layer 0 only. The aspect follows from the format, not
	// from eKind.
	info.subresourceRange = { static_cast<VkImageAspectFlags>( IsDepthFormat( eFormat ) ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT ), 0, 1, 0, 1 };
	Check( vkCreateImageView( record.hDevice, &info, nullptr, &record.hImageView ), "vkCreateImageView" );
}

// Fills a record for a range of a buffer, counted in elements of uiStride bytes, or of the
// format's size when the stride is 0. A range that starts at or past the end leaves the record
// cleared.
void MakeBufferView( Descriptor& record, Resource* pResource, DXGI_FORMAT eFormat, uint64_t uiFirst, uint32_t uiCount, uint32_t uiStride,
	bool bWritable ) {
	record.Clear();
	if ( pResource == nullptr || pResource->GetImpl().hBuffer == VK_NULL_HANDLE ) return;
	const uint64_t uiElement = uiStride != 0 ? uiStride : FormatSize( eFormat );
	const uint64_t uiSize = pResource->GetImpl().uiSize;
	if ( uiElement == 0 || uiFirst * uiElement >= uiSize ) return;
	pResource->AddRef();
	record.pResource = pResource;
	record.eFormat = eFormat;
	record.uiOffset = uiFirst * uiElement;
	// The range is cut at the end of the buffer. With stride 16, first element 4, count 10 and a
	// 200 byte buffer, the offset is 64 and the range min( 160, 136 ) = 136.
	record.uiRange = std::min<uint64_t>( uint64_t( uiCount ) * uiElement, uiSize - record.uiOffset );
	// Structured data is described by offset and range alone and needs no VkBufferView. Readable
	// and writable views get the same kind here; bWritable matters only for typed buffers below.
	if ( uiStride != 0 || eFormat == DXGI_FORMAT_UNKNOWN ) {
		record.eKind = DescriptorKind::StorageBuffer;
		return;
	}
	record.eKind = bWritable ? DescriptorKind::StorageTexelBuffer : DescriptorKind::UniformTexelBuffer;
	VkBufferViewCreateInfo info{ VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO };
	info.buffer = pResource->GetImpl().hBuffer;
	info.format = ToVkFormat( eFormat );
	info.offset = record.uiOffset;
	info.range = record.uiRange;
	Check( vkCreateBufferView( record.hDevice, &info, nullptr, &record.hBufferView ), "vkCreateBufferView" );
}

} // namespace

void Device::CreateShaderResourceView( Resource* pResource, const D3D12_SHADER_RESOURCE_VIEW_DESC* pDesc, D3D12_CPU_DESCRIPTOR_HANDLE dest ) {
	Descriptor& record = *DescriptorAt( dest.ptr );
	// A null description takes the image path and uses the texture's own format.
	if ( pDesc != nullptr && pDesc->ViewDimension == D3D12_SRV_DIMENSION_BUFFER ) {
		MakeBufferView( record, pResource, pDesc->Format, pDesc->Buffer.FirstElement, pDesc->Buffer.NumElements,
			pDesc->Buffer.StructureByteStride, false );
	} else {
		MakeImageView( record, pResource, pDesc ? pDesc->Format : DXGI_FORMAT_UNKNOWN, DescriptorKind::SampledImage );
	}
}

void Device::CreateUnorderedAccessView( Resource* pResource, Resource*, const D3D12_UNORDERED_ACCESS_VIEW_DESC* pDesc,
	D3D12_CPU_DESCRIPTOR_HANDLE dest ) {
	Descriptor& record = *DescriptorAt( dest.ptr );
	// Only buffer views are built here; any other request empties the slot, so no earlier
	// descriptor lingers in it.
	if ( pDesc == nullptr || pDesc->ViewDimension != D3D12_UAV_DIMENSION_BUFFER ) {
		record.Clear();
		return;
	}
	MakeBufferView( record, pResource, pDesc->Format, pDesc->Buffer.FirstElement, pDesc->Buffer.NumElements, pDesc->Buffer.StructureByteStride, true );
}

void Device::CreateConstantBufferView( const D3D12_CONSTANT_BUFFER_VIEW_DESC* pDesc, D3D12_CPU_DESCRIPTOR_HANDLE dest ) {
	Descriptor& record = *DescriptorAt( dest.ptr );
	record.Clear();
	uint64_t uiOffset = 0;
	// The description carries just a GPU address, so the owning buffer has to be looked up;
	// uiOffset receives the position inside it. If none is found, the record stays cleared.
	Resource* pResource = pDesc ? m_pVk->FindAddress( pDesc->BufferLocation, uiOffset ) : nullptr;
	if ( pResource == nullptr ) return;
	pResource->AddRef();
	record.pResource = pResource;
	record.eKind = DescriptorKind::UniformBuffer;
	record.uiOffset = uiOffset;
	// The size is limited to what is left of the buffer: 256 bytes at offset 768 of a 1000 byte
	// buffer give a range of 232.
	record.uiRange = std::min<uint64_t>( pDesc->SizeInBytes, pResource->GetImpl().uiSize - uiOffset );
}

void Device::CreateRenderTargetView( Resource* pResource, const D3D12_RENDER_TARGET_VIEW_DESC* pDesc, D3D12_CPU_DESCRIPTOR_HANDLE dest ) {
	MakeImageView( *DescriptorAt( dest.ptr ), pResource, pDesc ? pDesc->Format : DXGI_FORMAT_UNKNOWN, DescriptorKind::RenderTarget );
}

void Device::CreateDepthStencilView( Resource* pResource, const D3D12_DEPTH_STENCIL_VIEW_DESC* pDesc, D3D12_CPU_DESCRIPTOR_HANDLE dest ) {
	MakeImageView( *DescriptorAt( dest.ptr ), pResource, pDesc ? pDesc->Format : DXGI_FORMAT_UNKNOWN, DescriptorKind::DepthStencil );
}

void Device::CopyDescriptorsSimple( uint32_t uiCount, D3D12_CPU_DESCRIPTOR_HANDLE dest, D3D12_CPU_DESCRIPTOR_HANDLE src, D3D12_DESCRIPTOR_HEAP_TYPE ) {
	// The heap type can be ignored because all heaps use the same record. Each step clears the
	// target and creates new views, so a copy costs Vulkan calls, not just a memory copy.
	for ( uint32_t i = 0; i < uiCount; ++i ) DescriptorAt( dest.ptr )[i].CopyFrom( DescriptorAt( src.ptr )[i] );
}

} // namespace d3d12
