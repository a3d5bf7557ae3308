#pragma once
// Internals of the Direct3D 12 layer shared by its source files: the Vulkan objects behind the API objects.
// Vulkan create-info records are written as { sType } with the remaining fields zeroed.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <vulkan/vulkan.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "d3d12/D3D12.h"

namespace d3d12 {

struct VulkanInstance {
	VkInstance hInstance = VK_NULL_HANDLE;
	VkDebugUtilsMessengerEXT hMessenger = VK_NULL_HANDLE;
	bool bValidation = false;
	bool bSurfaces = false;
	~VulkanInstance();
};
std::shared_ptr<VulkanInstance> CreateVulkanInstance( HRESULT& hr );

struct VulkanDevice {
	std::shared_ptr<VulkanInstance> pInstance;
	VkPhysicalDevice hPhysical = VK_NULL_HANDLE;
	VkDevice hDevice = VK_NULL_HANDLE;
	VkQueue hQueue = VK_NULL_HANDLE;
	uint32_t uiQueueFamily = 0;
	bool bSwapchain = false;
	VkPhysicalDeviceMemoryProperties MemoryProperties{};
	VkPhysicalDeviceLimits Limits{};
	std::mutex QueueMutex;
	// One-time work at resource creation (zero-fill, first layout).
	VkCommandPool hSetupPool = VK_NULL_HANDLE;
	// Fake GPU virtual addresses: start of each buffer's range. Guarded, so resources may be created and
	// released on a loading thread while the main thread records.
	mutable std::mutex AddressMutex;
	std::map<GPU_VIRTUAL_ADDRESS, Resource*> Addresses;
	GPU_VIRTUAL_ADDRESS uiNextAddress = 0x100000000ull;
	GPU_VIRTUAL_ADDRESS ReserveAddress( uint64_t uiSize );
	void AddAddress( GPU_VIRTUAL_ADDRESS uiAddress, Resource* pResource );
	void RemoveAddress( GPU_VIRTUAL_ADDRESS uiAddress );

	~VulkanDevice();
	// Submits and waits; cmd is recorded by the callback.
	template <typename F> void RunOnce( F&& record );
	void Submit( const VkSubmitInfo2& info );
	// Finds the buffer holding the address; offset receives the distance from its start.
	Resource* FindAddress( GPU_VIRTUAL_ADDRESS uiAddress, uint64_t& uiOffset ) const;
	int32_t FindMemoryType( uint32_t uiTypeBits, VkMemoryPropertyFlags eWanted ) const;
};

VkFormat ToVkFormat( DXGI_FORMAT eFormat );
bool IsDepthFormat( DXGI_FORMAT eFormat );
// Layout of an image in a resource state; eCommon is the layout of the COMMON/PRESENT state.
VkImageLayout LayoutOfState( uint32_t uiState, VkImageLayout eCommon, bool bDepth );
void Check( VkResult result, const char* pWhat );

struct Resource::Impl {
	VulkanDevice* pVk = nullptr;
	VkBuffer hBuffer = VK_NULL_HANDLE;
	VkImage hImage = VK_NULL_HANDLE;
	VkDeviceMemory hMemory = VK_NULL_HANDLE;
	VkDeviceSize uiSize = 0;
	void* pMapped = nullptr;
	VkImageLayout eCommonLayout = VK_IMAGE_LAYOUT_GENERAL;
	bool bDepth = false;
	~Impl();
};

enum class DescriptorKind : uint32_t { None, SampledImage, UniformTexelBuffer, StorageBuffer, StorageTexelBuffer, UniformBuffer, RenderTarget, DepthStencil };

// One slot of a descriptor heap. CPU and GPU handles point at it; its size is the handle increment.
struct Descriptor {
	DescriptorKind eKind = DescriptorKind::None;
	Resource* pResource = nullptr; // referenced while the descriptor lives
	VkImageView hImageView = VK_NULL_HANDLE;
	VkBufferView hBufferView = VK_NULL_HANDLE;
	VkDeviceSize uiOffset = 0;
	VkDeviceSize uiRange = 0;
	DXGI_FORMAT eFormat = DXGI_FORMAT_UNKNOWN;
	VkDevice hDevice = VK_NULL_HANDLE;
	void Clear();
	void CopyFrom( const Descriptor& other );
};
inline Descriptor* DescriptorAt( size_t uiPtr ) { return reinterpret_cast<Descriptor*>( uiPtr ); }

// Where a root parameter lands in the pipeline layout.
struct RootSlot {
	D3D12_ROOT_PARAMETER_TYPE eType = D3D12_ROOT_PARAMETER_TYPE_CBV;
	uint32_t uiBinding = 0;     // first binding (descriptors)
	uint32_t uiCount = 1;       // descriptors in a table
	VkDescriptorType eDescriptor = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
	uint32_t uiPushOffset = 0;  // bytes (constants)
	uint32_t uiPushSize = 0;
	VkShaderStageFlags eStages = VK_SHADER_STAGE_ALL;
};

struct RootSignature::Impl {
	VkDevice hDevice = VK_NULL_HANDLE;
	VkDescriptorSetLayout hSetLayout = VK_NULL_HANDLE;
	VkPipelineLayout hLayout = VK_NULL_HANDLE;
	std::vector<VkSampler> Samplers;         // static samplers, pushed at each flush
	std::vector<uint32_t> SamplerBindings;   // their bindings, in the same order
	std::vector<RootSlot> Slots;
	~Impl();
};

struct PipelineState::Impl {
	VkDevice hDevice = VK_NULL_HANDLE;
	VkPipeline hPipeline = VK_NULL_HANDLE;
	VkPipelineBindPoint eBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
	RootSignature* pRootSignature = nullptr; // referenced
	~Impl();
};

template <typename F> void VulkanDevice::RunOnce( F&& record ) {
	VkCommandBufferAllocateInfo alloc{ VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO };
	alloc.commandPool = hSetupPool;
	alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
	alloc.commandBufferCount = 1;
	VkCommandBuffer cmd = VK_NULL_HANDLE;
	Check( vkAllocateCommandBuffers( hDevice, &alloc, &cmd ), "vkAllocateCommandBuffers" );
	VkCommandBufferBeginInfo begin{ VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO };
	begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
	vkBeginCommandBuffer( cmd, &begin );
	record( cmd );
	vkEndCommandBuffer( cmd );
	VkCommandBufferSubmitInfo cmdInfo{ VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO };
	cmdInfo.commandBuffer = cmd;
	VkSubmitInfo2 submit{ VK_STRUCTURE_TYPE_SUBMIT_INFO_2 };
	submit.commandBufferInfoCount = 1;
	submit.pCommandBufferInfos = &cmdInfo;
	{
		std::lock_guard<std::mutex> lock( QueueMutex );
		Check( vkQueueSubmit2( hQueue, 1, &submit, VK_NULL_HANDLE ), "vkQueueSubmit2" );
		Check( vkQueueWaitIdle( hQueue ), "vkQueueWaitIdle" );
	}
	vkFreeCommandBuffers( hDevice, hSetupPool, 1, &cmd );
}

// A full barrier between all earlier and later work, with an optional layout change of one image.
void RecordBarrier( VkCommandBuffer cmd, VkImage hImage, VkImageLayout eOld, VkImageLayout eNew, bool bDepth );

} // namespace d3d12
