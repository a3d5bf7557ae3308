#pragma once
// The Direct3D 12 layer, backed by Vulkan 1.3. Objects are reference counted (Release frees at zero) and are
// used from one thread, like the renderer uses them. What maps how:
// - every command queue submits to the one Vulkan queue of the device, in order;
// - a fence is a timeline semaphore with a per-fence base, so its value may be set back from the CPU;
// - descriptor heaps hold CPU-side records; GPU descriptor handles point at those records and are resolved
//   into push descriptors at draw time; a root signature is one push-descriptor set plus push constants;
// - a resource state names a Vulkan image layout; barriers are full memory barriers plus layout changes;
// - render targets are drawn with dynamic rendering, opened at the first draw and closed before any
//   barrier, copy, clear or Close.
// Contract violations the device would catch (bad handles, wrong states) are left to the Vulkan validation
// layers, which EnableDebugLayer turns on and whose errors go to the validation message handler.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "d3d12/Blob.h"
#include "d3d12/D3D12PipelineTypes.h"
#include "d3d12/D3D12Types.h"

namespace d3d12 {

struct VulkanDevice;
struct Descriptor;
class Device;
class DXGIAdapter;

// Debug layer: must be enabled before the factory is created. Validation errors are written to stderr,
// counted, and passed to the handler.
void EnableDebugLayer();
bool IsDebugLayerEnabled();
void SetValidationMessageHandler( std::function<void( const char* )> handler );
uint32_t GetValidationErrorCount();

// A Win32-style event handle is signalled through this hook (set by the platform layer) once a fence
// reaches the value given to SetEventOnCompletion.
void SetEventSignalHook( std::function<void( void* )> hook );

class Object {
public:
	Object() = default;
	Object( const Object& ) = delete;
	Object& operator=( const Object& ) = delete;
	unsigned long AddRef() { return ++m_uiRefs; }
	unsigned long Release() {
		const unsigned long uiLeft = --m_uiRefs;
		if ( uiLeft == 0 ) delete this;
		return uiLeft;
	}
	// UTF-8 names; shown in validation messages.
	HRESULT SetName( const char* pName ) { m_sName = pName ? pName : ""; return S_OK; }
	const std::string& GetName() const { return m_sName; }

protected:
	virtual ~Object() = default;

private:
	std::atomic<unsigned long> m_uiRefs{ 1 };
	std::string m_sName;
};

// Owning pointer that releases its object; tests and helpers use it.
template <typename T>
class Ref {
public:
	Ref() = default;
	~Ref() { Reset(); }
	Ref( const Ref& ) = delete;
	Ref& operator=( const Ref& ) = delete;
	Ref( Ref&& other ) noexcept : m_p( other.m_p ) { other.m_p = nullptr; }
	Ref& operator=( Ref&& other ) noexcept { if ( this != std::addressof( other ) ) { Reset(); m_p = other.m_p; other.m_p = nullptr; } return *this; }
	T* Get() const { return m_p; }
	T* operator->() const { return m_p; }
	T** operator&() { Reset(); return &m_p; }
	explicit operator bool() const { return m_p != nullptr; }
	void Reset() { if ( m_p ) m_p->Release(); m_p = nullptr; }

private:
	T* m_p = nullptr;
};

// Children keep their device alive.
class DeviceChild : public Object {
public:
	explicit DeviceChild( Device* pDevice );
	Device* GetDevice() const { return m_pDevice; }

protected:
	~DeviceChild() override;
	VulkanDevice& Vk() const;
	Device* m_pDevice;
};

class Resource final : public DeviceChild {
public:
	// pData gets the persistent mapping of a CPU-visible buffer; textures and DEFAULT buffers cannot be mapped.
	HRESULT Map( uint32_t uiSubresource, const D3D12_RANGE* pReadRange, void** ppData );
	void Unmap( uint32_t uiSubresource, const D3D12_RANGE* pWrittenRange ) {}
	GPU_VIRTUAL_ADDRESS GetGPUVirtualAddress() const { return m_uiAddress; }
	const D3D12_RESOURCE_DESC& GetDesc() const { return m_Desc; }

	// Layer internals.
	struct Impl;
	Impl& GetImpl() { return *m_pImpl; }
	Resource( Device* pDevice, const D3D12_RESOURCE_DESC& desc, std::unique_ptr<Impl> pImpl, GPU_VIRTUAL_ADDRESS uiAddress );

private:
	~Resource() override;
	D3D12_RESOURCE_DESC m_Desc;
	std::unique_ptr<Impl> m_pImpl;
	GPU_VIRTUAL_ADDRESS m_uiAddress = 0;
};

class DescriptorHeap final : public DeviceChild {
public:
	D3D12_CPU_DESCRIPTOR_HANDLE GetCPUDescriptorHandleForHeapStart() const;
	// Only shader-visible heaps have GPU handles; others answer 0.
	D3D12_GPU_DESCRIPTOR_HANDLE GetGPUDescriptorHandleForHeapStart() const;
	const D3D12_DESCRIPTOR_HEAP_DESC& GetDesc() const { return m_Desc; }

	DescriptorHeap( Device* pDevice, const D3D12_DESCRIPTOR_HEAP_DESC& desc );

private:
	~DescriptorHeap() override;
	D3D12_DESCRIPTOR_HEAP_DESC m_Desc;
	std::vector<Descriptor> m_Records;
};

class RootSignature final : public DeviceChild {
public:
	struct Impl;
	Impl& GetImpl() { return *m_pImpl; }
	RootSignature( Device* pDevice, std::unique_ptr<Impl> pImpl );

private:
	~RootSignature() override;
	std::unique_ptr<Impl> m_pImpl;
};

class PipelineState final : public DeviceChild {
public:
	struct Impl;
	Impl& GetImpl() { return *m_pImpl; }
	PipelineState( Device* pDevice, std::unique_ptr<Impl> pImpl );

private:
	~PipelineState() override;
	std::unique_ptr<Impl> m_pImpl;
};

class Fence final : public DeviceChild {
public:
	uint64_t GetCompletedValue() const;
	// Blocks until the fence reaches uiValue, then signals hEvent through the event hook. A null event just blocks.
	HRESULT SetEventOnCompletion( uint64_t uiValue, void* hEvent );
	// Sets the value from the CPU; a lower value rewinds the fence.
	HRESULT Signal( uint64_t uiValue );

	// Layer internals: the timeline value a queue signal of uiValue must use.
	uint64_t PrepareQueueSignal( uint64_t uiValue );
	uint64_t TimelineValue( uint64_t uiValue ) const { return m_uiBase + uiValue; }
	uint64_t Handle() const { return m_uiSemaphore; }
	Fence( Device* pDevice, uint64_t uiSemaphore, uint64_t uiInitialValue );

private:
	~Fence() override;
	uint64_t CounterValue() const;
	uint64_t m_uiSemaphore = 0; // VkSemaphore
	uint64_t m_uiBase = 0;      // timeline value that stands for logical 0
	uint64_t m_uiHighest = 0;   // highest timeline value signalled or queued
};

class CommandAllocator final : public DeviceChild {
public:
	// The GPU must be done with every list recorded from this allocator.
	HRESULT Reset();

	// Layer internals.
	uint64_t AcquireBuffer(); // VkCommandBuffer
	D3D12_COMMAND_LIST_TYPE GetType() const { return m_eType; }
	CommandAllocator( Device* pDevice, D3D12_COMMAND_LIST_TYPE eType, uint64_t uiPool );

private:
	~CommandAllocator() override;
	D3D12_COMMAND_LIST_TYPE m_eType;
	uint64_t m_uiPool = 0; // VkCommandPool
	std::vector<uint64_t> m_Buffers;
	size_t m_uiNextBuffer = 0;
};

class GraphicsCommandList final : public DeviceChild {
public:
	HRESULT Close();
	// Starts a new recording on a fresh command buffer of the allocator (the previous one may still run).
	HRESULT Reset( CommandAllocator* pAllocator, PipelineState* pInitialState );

	void ResourceBarrier( uint32_t uiCount, const D3D12_RESOURCE_BARRIER* pBarriers );
	void CopyBufferRegion( Resource* pDst, uint64_t uiDstOffset, Resource* pSrc, uint64_t uiSrcOffset, uint64_t uiBytes );
	void CopyResource( Resource* pDst, Resource* pSrc );
	void CopyTextureRegion( const D3D12_TEXTURE_COPY_LOCATION* pDst, uint32_t uiDstX, uint32_t uiDstY, uint32_t uiDstZ,
		const D3D12_TEXTURE_COPY_LOCATION* pSrc, const D3D12_BOX* pSrcBox );

	void ClearRenderTargetView( D3D12_CPU_DESCRIPTOR_HANDLE rtv, const float pColor[4], uint32_t uiRects, const D3D12_RECT* pRects );
	void ClearDepthStencilView( D3D12_CPU_DESCRIPTOR_HANDLE dsv, uint32_t uiFlags, float fDepth, uint8_t uiStencil,
		uint32_t uiRects, const D3D12_RECT* pRects );
	void OMSetRenderTargets( uint32_t uiCount, const D3D12_CPU_DESCRIPTOR_HANDLE* pRtvs, bool bSingleHandleToRange,
		const D3D12_CPU_DESCRIPTOR_HANDLE* pDsv );
	void RSSetViewports( uint32_t uiCount, const D3D12_VIEWPORT* pViewports );
	void RSSetScissorRects( uint32_t uiCount, const D3D12_RECT* pRects );
	void IASetPrimitiveTopology( D3D_PRIMITIVE_TOPOLOGY eTopology );
	void IASetVertexBuffers( uint32_t uiStartSlot, uint32_t uiCount, const D3D12_VERTEX_BUFFER_VIEW* pViews );
	void IASetIndexBuffer( const D3D12_INDEX_BUFFER_VIEW* pView );

	void SetPipelineState( PipelineState* pState );
	void SetDescriptorHeaps( uint32_t uiCount, DescriptorHeap* const* ppHeaps ) {}
	void SetGraphicsRootSignature( RootSignature* pRootSignature );
	void SetGraphicsRootConstantBufferView( uint32_t uiIndex, GPU_VIRTUAL_ADDRESS uiAddress );
	void SetGraphicsRootShaderResourceView( uint32_t uiIndex, GPU_VIRTUAL_ADDRESS uiAddress );
	void SetGraphicsRootUnorderedAccessView( uint32_t uiIndex, GPU_VIRTUAL_ADDRESS uiAddress );
	void SetGraphicsRootDescriptorTable( uint32_t uiIndex, D3D12_GPU_DESCRIPTOR_HANDLE table );
	void SetGraphicsRoot32BitConstants( uint32_t uiIndex, uint32_t uiCount, const void* pData, uint32_t uiOffset );
	void SetComputeRootSignature( RootSignature* pRootSignature );
	void SetComputeRootConstantBufferView( uint32_t uiIndex, GPU_VIRTUAL_ADDRESS uiAddress );
	void SetComputeRootShaderResourceView( uint32_t uiIndex, GPU_VIRTUAL_ADDRESS uiAddress );
	void SetComputeRootUnorderedAccessView( uint32_t uiIndex, GPU_VIRTUAL_ADDRESS uiAddress );
	void SetComputeRootDescriptorTable( uint32_t uiIndex, D3D12_GPU_DESCRIPTOR_HANDLE table );
	void SetComputeRoot32BitConstants( uint32_t uiIndex, uint32_t uiCount, const void* pData, uint32_t uiOffset );

	void DrawInstanced( uint32_t uiVertices, uint32_t uiInstances, uint32_t uiFirstVertex, uint32_t uiFirstInstance );
	void DrawIndexedInstanced( uint32_t uiIndices, uint32_t uiInstances, uint32_t uiFirstIndex, int32_t iBaseVertex,
		uint32_t uiFirstInstance );
	void Dispatch( uint32_t uiX, uint32_t uiY, uint32_t uiZ );

	// Layer internals.
	struct Impl;
	Impl& GetImpl() { return *m_pImpl; }
	D3D12_COMMAND_LIST_TYPE GetType() const { return m_eType; }
	GraphicsCommandList( Device* pDevice, D3D12_COMMAND_LIST_TYPE eType );

private:
	~GraphicsCommandList() override;
	D3D12_COMMAND_LIST_TYPE m_eType;
	std::unique_ptr<Impl> m_pImpl;
};

class CommandQueue final : public DeviceChild {
public:
	void ExecuteCommandLists( uint32_t uiCount, GraphicsCommandList* const* ppLists );
	HRESULT Signal( Fence* pFence, uint64_t uiValue );
	HRESULT Wait( Fence* pFence, uint64_t uiValue );
	const D3D12_COMMAND_QUEUE_DESC& GetDesc() const { return m_Desc; }
	// Blocks until everything submitted so far has run (all queues share one).
	void WaitIdle();

	CommandQueue( Device* pDevice, const D3D12_COMMAND_QUEUE_DESC& desc );

private:
	D3D12_COMMAND_QUEUE_DESC m_Desc;
};

// Message filters are accepted and ignored: validation messages have their own identifiers.
struct D3D12_INFO_QUEUE_FILTER {
	uint32_t NumDenyIDs = 0;
	const uint32_t* pDenyIDList = nullptr;
};
class InfoQueue final : public DeviceChild {
public:
	using DeviceChild::DeviceChild;
	HRESULT AddStorageFilterEntries( const D3D12_INFO_QUEUE_FILTER* pFilter ) { return S_OK; }
};

enum D3D12_FEATURE : uint32_t { D3D12_FEATURE_ROOT_SIGNATURE = 12 };
struct D3D12_FEATURE_DATA_ROOT_SIGNATURE {
	D3D_ROOT_SIGNATURE_VERSION HighestVersion = D3D_ROOT_SIGNATURE_VERSION_1_1;
};

class Device final : public Object {
public:
	HRESULT CreateCommandQueue( const D3D12_COMMAND_QUEUE_DESC* pDesc, CommandQueue** ppQueue );
	HRESULT CreateCommandAllocator( D3D12_COMMAND_LIST_TYPE eType, CommandAllocator** ppAllocator );
	// The new list is open for recording on the allocator, as in Direct3D 12.
	HRESULT CreateCommandList( uint32_t uiNodeMask, D3D12_COMMAND_LIST_TYPE eType, CommandAllocator* pAllocator,
		PipelineState* pInitialState, GraphicsCommandList** ppList );
	HRESULT CreateFence( uint64_t uiInitialValue, D3D12_FENCE_FLAGS eFlags, Fence** ppFence );
	// Memory of a new resource reads as zero; textures start in the layout of uiInitialState.
	HRESULT CreateCommittedResource( const D3D12_HEAP_PROPERTIES* pHeap, D3D12_HEAP_FLAGS eFlags, const D3D12_RESOURCE_DESC* pDesc,
		uint32_t uiInitialState, const D3D12_CLEAR_VALUE* pClearValue, Resource** ppResource );
	HRESULT CreateDescriptorHeap( const D3D12_DESCRIPTOR_HEAP_DESC* pDesc, DescriptorHeap** ppHeap );
	uint32_t GetDescriptorHandleIncrementSize( D3D12_DESCRIPTOR_HEAP_TYPE eType ) const;
	void CreateShaderResourceView( Resource* pResource, const D3D12_SHADER_RESOURCE_VIEW_DESC* pDesc, D3D12_CPU_DESCRIPTOR_HANDLE dest );
	void CreateUnorderedAccessView( Resource* pResource, Resource* pCounter, const D3D12_UNORDERED_ACCESS_VIEW_DESC* pDesc,
		D3D12_CPU_DESCRIPTOR_HANDLE dest );
	void CreateConstantBufferView( const D3D12_CONSTANT_BUFFER_VIEW_DESC* pDesc, D3D12_CPU_DESCRIPTOR_HANDLE dest );
	void CreateRenderTargetView( Resource* pResource, const D3D12_RENDER_TARGET_VIEW_DESC* pDesc, D3D12_CPU_DESCRIPTOR_HANDLE dest );
	void CreateDepthStencilView( Resource* pResource, const D3D12_DEPTH_STENCIL_VIEW_DESC* pDesc, D3D12_CPU_DESCRIPTOR_HANDLE dest );
	void CopyDescriptorsSimple( uint32_t uiCount, D3D12_CPU_DESCRIPTOR_HANDLE dest, D3D12_CPU_DESCRIPTOR_HANDLE src,
		D3D12_DESCRIPTOR_HEAP_TYPE eType );
	HRESULT CreateRootSignature( uint32_t uiNodeMask, const void* pBlob, size_t uiBlobSize, RootSignature** ppRootSignature );
	HRESULT CreateGraphicsPipelineState( const D3D12_GRAPHICS_PIPELINE_STATE_DESC* pDesc, PipelineState** ppState );
	HRESULT CreateComputePipelineState( const D3D12_COMPUTE_PIPELINE_STATE_DESC* pDesc, PipelineState** ppState );
	void GetCopyableFootprints( const D3D12_RESOURCE_DESC* pDesc, uint32_t uiFirst, uint32_t uiCount, uint64_t uiBaseOffset,
		D3D12_PLACED_SUBRESOURCE_FOOTPRINT* pLayouts, uint32_t* pNumRows, uint64_t* pRowSizes, uint64_t* pTotalBytes ) const;
	HRESULT CheckFeatureSupport( D3D12_FEATURE eFeature, void* pData, uint32_t uiSize ) const;
	HRESULT GetDeviceRemovedReason() const;
	// Answers only while the debug layer is on.
	HRESULT QueryInfoQueue( InfoQueue** ppInfoQueue );

	// Layer internals.
	VulkanDevice& Vk() const { return *m_pVk; }
	explicit Device( std::unique_ptr<VulkanDevice> pVk, DXGIAdapter* pAdapter );

private:
	~Device() override;
	std::unique_ptr<VulkanDevice> m_pVk;
	DXGIAdapter* m_pAdapter;
};

// Creates a device on the adapter (null: the first adapter). With ppDevice null it only tests that one can be created.
HRESULT D3D12CreateDevice( DXGIAdapter* pAdapter, D3D_FEATURE_LEVEL eLevel, Device** ppDevice );

// Root signatures travel as blobs in the layer's own format; version 1.0 and 1.1 share it.
HRESULT D3D12SerializeVersionedRootSignature( const D3D12_VERSIONED_ROOT_SIGNATURE_DESC* pDesc, Blob** ppBlob, Blob** ppError );
HRESULT D3D12SerializeRootSignature( const D3D12_ROOT_SIGNATURE_DESC1* pDesc, D3D_ROOT_SIGNATURE_VERSION eVersion, Blob** ppBlob,
	Blob** ppError );

} // namespace d3d12

#include "d3d12/DXGI.h"
