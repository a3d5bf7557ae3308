// Command queues, fences and command allocators.
#include <mutex>

#include "d3d12/VulkanInternal.h"

namespace d3d12 {

namespace {
// Maps Direct3D 12 queues, fences and allocators onto one Vulkan queue, timeline semaphores and
// command pools. The value a fence reports is its semaphore counter minus m_uiBase, and
// m_uiHighest is the largest raw counter value signalled or promised so far. Because a timeline
// only rises, signalling a lower value moves the base instead of the counter. CommandQueue::Signal
// must obtain its raw value from PrepareQueueSignal, which records the promise before the submit.
// An allocator hands out command buffers in order and starts again from the first after Reset.
std::mutex s_HookMutex;
// Guarded by s_HookMutex and called with that mutex held, so a hook must not call
// SetEventSignalHook itself: std::mutex is not recursive.
std::function<void( void* )> s_EventHook;
}

void SetEventSignalHook( std::function<void( void* )> hook ) {
	std::lock_guard<std::mutex> lock( s_HookMutex );
	s_EventHook = std::move( hook );
}

// ---- Fence

Fence::Fence( Device* pDevice, uint64_t uiSemaphore, uint64_t uiInitialValue )
	: DeviceChild( pDevice ), m_uiSemaphore( uiSemaphore ), m_uiHighest( uiInitialValue ) {}

Fence::~Fence() { vkDestroySemaphore( Vk().hDevice, reinterpret_cast<VkSemaphore>( m_uiSemaphore ), nullptr ); }

uint64_t Fence::CounterValue() const {
	uint64_t uiValue = 0;
	vkGetSemaphoreCounterValue( Vk().hDevice, reinterpret_cast<VkSemaphore>( m_uiSemaphore ), &uiValue );
	return uiValue;
}

uint64_t Fence::GetCompletedValue() const {
	const uint64_t uiCounter = CounterValue();
	// A counter below the base reads as 0 rather than wrapping round to a huge unsigned value.
	return uiCounter >= m_uiBase ? uiCounter - m_uiBase : 0;
}

// Blocks the calling thread until the value is reached and only then runs the hook. With a null
// hEvent it is a plain CPU wait.
HRESULT Fence::SetEventOnCompletion( uint64_t uiValue, void* hEvent ) {
	VkSemaphore hSemaphore = reinterpret_cast<VkSemaphore>( m_uiSemaphore );
	const uint64_t uiTarget = m_uiBase + uiValue;
	VkSemaphoreWaitInfo wait{ VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO };
	wait.semaphoreCount = 1;
	wait.pSemaphores = &hSemaphore;
	wait.pValues = &uiTarget;
	// A value nothing will ever signal would block forever; D3D12 would just never fire the event.
	if ( uiTarget > m_uiHighest ) return E_INVALIDARG;
	const VkResult result = vkWaitSemaphores( Vk().hDevice, &wait, UINT64_MAX );
	// The timeout is infinite, so any result other than success is an error and not an expired
	// wait.
	if ( result != VK_SUCCESS ) return DXGI_ERROR_DEVICE_REMOVED;
	if ( hEvent != nullptr ) {
		std::lock_guard<std::mutex> lock( s_HookMutex );
		if ( s_EventHook ) s_EventHook( hEvent );
	}
	return S_OK;
}

HRESULT Fence::Signal( uint64_t uiValue ) {
	const uint64_t uiCounter = CounterValue();
	// A promise above the current counter means a queue signal has not executed yet.
	if ( m_uiHighest > uiCounter ) {
		// Queue signals are still pending: let them land first so the CPU value is the last word.
		std::lock_guard<std::mutex> lock( Vk().QueueMutex );
		vkQueueWaitIdle( Vk().hQueue );
	}
	// Read again because the drain above may have raised the counter.
	const uint64_t uiNow = CounterValue();
	// A timeline signal must be strictly greater than the current counter. With base 0 and counter
	// 10, Signal( 12 ) raises the counter to 12, while Signal( 4 ) sets the base to 6 so that 10
	// reads as 4.
	if ( m_uiBase + uiValue > uiNow ) {
		VkSemaphoreSignalInfo signal{ VK_STRUCTURE_TYPE_SEMAPHORE_SIGNAL_INFO };
		signal.semaphore = reinterpret_cast<VkSemaphore>( m_uiSemaphore );
		signal.value = m_uiBase + uiValue;
		if ( vkSignalSemaphore( Vk().hDevice, &signal ) != VK_SUCCESS ) return E_FAIL;
	} else {
		// A timeline never goes back: move the base so that the current counter reads as uiValue.
		m_uiBase = uiNow - uiValue;
	}
	m_uiHighest = std::max( m_uiHighest, CounterValue() );
	return S_OK;
}

// Returns the raw semaphore value that the caller must then signal on the queue; until that submit
// runs, the fence counts as pending.
uint64_t Fence::PrepareQueueSignal( uint64_t uiValue ) {
	if ( m_uiBase + uiValue <= m_uiHighest ) {
		// Signalling a value not above the last one: drain the queue, then rebase so that the fence
		// reads just below the value and the queue signal lifts it to exactly that value.
		{
			std::lock_guard<std::mutex> lock( Vk().QueueMutex );
			vkQueueWaitIdle( Vk().hQueue );
		}
		const uint64_t uiNow = CounterValue();
		// With base 0, counter 10 and uiValue 4 the base becomes 7: the fence reads 3 now, and the
		// queue signal of raw value 11 makes it read 4.
		m_uiBase = uiNow + 1 - uiValue;
	}
	m_uiHighest = m_uiBase + uiValue;
	return m_uiHighest;
}

// ---- Queue

CommandQueue::CommandQueue( Device* pDevice, const D3D12_COMMAND_QUEUE_DESC& desc ) : DeviceChild( pDevice ), m_Desc( desc ) {}

// Sends all lists as one batch in array order. Lists without a command buffer are skipped, and if
// none remain nothing is submitted.
void CommandQueue::ExecuteCommandLists( uint32_t uiCount, GraphicsCommandList* const* ppLists ) {
	std::vector<VkCommandBufferSubmitInfo> buffers;
	for ( uint32_t i = 0; i < uiCount; ++i ) {
		extern VkCommandBuffer CommandBufferOf( GraphicsCommandList * pList );
		VkCommandBuffer cmd = CommandBufferOf( ppLists[i] );
		if ( cmd == VK_NULL_HANDLE ) continue;
		VkCommandBufferSubmitInfo info{ VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO };
		info.commandBuffer = cmd;
		buffers.push_back( info );
	}
	if ( buffers.empty() ) return;
	VkSubmitInfo2 submit{ VK_STRUCTURE_TYPE_SUBMIT_INFO_2 };
	submit.commandBufferInfoCount = static_cast<uint32_t>( buffers.size() );
	submit.pCommandBufferInfos = buffers.data();
	Vk().Submit( submit );
}

HRESULT CommandQueue::Signal( Fence* pFence, uint64_t uiValue ) {
	if ( pFence == nullptr ) return E_INVALIDARG;
	VkSemaphoreSubmitInfo signal{ VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO };
	signal.semaphore = reinterpret_cast<VkSemaphore>( pFence->Handle() );
	signal.value = pFence->PrepareQueueSignal( uiValue );
	// The batch holds no commands of its own; this mask makes the signal wait for all work
	// submitted to the queue earlier.
	signal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	VkSubmitInfo2 submit{ VK_STRUCTURE_TYPE_SUBMIT_INFO_2 };
	submit.signalSemaphoreInfoCount = 1;
	submit.pSignalSemaphoreInfos = &signal;
	Vk().Submit( submit );
	return S_OK;
}

HRESULT CommandQueue::Wait( Fence* pFence, uint64_t uiValue ) {
	if ( pFence == nullptr ) return E_INVALIDARG;
	VkSemaphoreSubmitInfo wait{ VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO };
	wait.semaphore = reinterpret_cast<VkSemaphore>( pFence->Handle() );
	wait.value = pFence->TimelineValue( uiValue );
	wait.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	VkSubmitInfo2 submit{ VK_STRUCTURE_TYPE_SUBMIT_INFO_2 };
	submit.waitSemaphoreInfoCount = 1;
	submit.pWaitSemaphoreInfos = &wait;
	Vk().Submit( submit );
	return S_OK;
}

// Vulkan requires the host to serialise access to a queue, so the wait is made under QueueMutex.
void CommandQueue::WaitIdle() {
	std::lock_guard<std::mutex> lock( Vk().QueueMutex );
	vkQueueWaitIdle( Vk().hQueue );
}

// ---- Allocator

CommandAllocator::CommandAllocator( Device* pDevice, D3D12_COMMAND_LIST_TYPE eType, uint64_t uiPool )
	: DeviceChild( pDevice ), m_eType( eType ), m_uiPool( uiPool ) {}

// Destroying the pool also frees every buffer listed in m_Buffers, so none is freed by hand. The
// GPU must have finished with them.
CommandAllocator::~CommandAllocator() {
	vkDestroyCommandPool( Vk().hDevice, reinterpret_cast<VkCommandPool>( m_uiPool ), nullptr );
}

// Resets all buffers of the pool at once but keeps them for reuse. None may still be executing.
HRESULT CommandAllocator::Reset() {
	if ( vkResetCommandPool( Vk().hDevice, reinterpret_cast<VkCommandPool>( m_uiPool ), 0 ) != VK_SUCCESS ) return E_FAIL;
	m_uiNextBuffer = 0;
	return S_OK;
}

// Reuses buffers before allocating: after three calls and a Reset, the next three return the same
// handles and a fourth allocates. Returns 0 when allocation fails, leaving the index unchanged.
uint64_t CommandAllocator::AcquireBuffer() {
	if ( m_uiNextBuffer == m_Buffers.size() ) {
		VkCommandBufferAllocateInfo info{ VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO };
		info.commandPool = reinterpret_cast<VkCommandPool>( m_uiPool );
		info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
		info.commandBufferCount = 1;
		VkCommandBuffer cmd = VK_NULL_HANDLE;
		if ( vkAllocateCommandBuffers( Vk().hDevice, &info, &cmd ) != VK_SUCCESS ) return 0;
		m_Buffers.push_back( reinterpret_cast<uint64_t>( cmd ) );
	}
	return m_Buffers[m_uiNextBuffer++];
}

} // namespace d3d12
