#pragma once
// Recording state of a command list (internal to the layer).
#include "d3d12/VulkanInternal.h"

namespace d3d12 {

constexpr uint32_t kMaxRootParameters = 32;
constexpr uint32_t kMaxPushConstantBytes = 128;

// What the list has bound at one bind point (graphics or compute).
struct RootBindings {
	RootSignature* pRootSignature = nullptr;
	GPU_VIRTUAL_ADDRESS Addresses[kMaxRootParameters] = {};
	uint64_t Tables[kMaxRootParameters] = {};
	uint8_t Constants[kMaxPushConstantBytes] = {};
	bool bDirty = true;
};

struct GraphicsCommandList::Impl {
	VkCommandBuffer hCmd = VK_NULL_HANDLE;
	CommandAllocator* pAllocator = nullptr; // referenced: it owns hCmd
	bool bRecording = false;
	bool bRendering = false;
	RootBindings Graphics;
	RootBindings Compute;
	PipelineState* pPipeline = nullptr;
	bool bPipelineDirty = true;
	Descriptor* RenderTargets[8] = {};
	uint32_t uiRenderTargets = 0;
	Descriptor* pDepth = nullptr;
	D3D12_VERTEX_BUFFER_VIEW VertexBuffers[16] = {};
	uint32_t uiVertexBuffers = 0;
	bool bVertexBuffersDirty = false;
	D3D12_INDEX_BUFFER_VIEW IndexBuffer{};
	bool bIndexBufferDirty = false;
};

VkCommandBuffer CommandBufferOf( GraphicsCommandList* pList );
// Writes the bound root parameters as push descriptors and push constants.
void FlushRootBindings( VulkanDevice& vk, VkCommandBuffer hCmd, VkPipelineBindPoint eBindPoint, RootBindings& bindings );

} // namespace d3d12
