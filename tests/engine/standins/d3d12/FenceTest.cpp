#include "GpuFixture.h"

namespace d3d12::test {

using FenceTest = GpuTest;

TEST_F( FenceTest, CpuSignalAndRewind ) {
	EXPECT_EQ( m_Fence->GetCompletedValue(), 0u );
	ASSERT_EQ( m_Fence->Signal( 5 ), S_OK );
	EXPECT_EQ( m_Fence->GetCompletedValue(), 5u );
	ASSERT_EQ( m_Fence->Signal( 0 ), S_OK ); // back to 0, as WaitAndRewind does
	EXPECT_EQ( m_Fence->GetCompletedValue(), 0u );
	ASSERT_EQ( m_Fence->Signal( 2 ), S_OK );
	EXPECT_EQ( m_Fence->GetCompletedValue(), 2u );
	ASSERT_EQ( m_Fence->SetEventOnCompletion( 2, nullptr ), S_OK );
}

TEST_F( FenceTest, QueueSignalsAfterARewindCountFromZero ) {
	ASSERT_EQ( m_List->Close(), S_OK );
	for ( int iRound = 0; iRound < 3; ++iRound ) {
		// Signal 1 and 2 from the queue, wait for 2, then rewind to 0 from the CPU.
		ASSERT_EQ( m_Queue->Signal( m_Fence.Get(), 1 ), S_OK );
		ASSERT_EQ( m_Queue->Signal( m_Fence.Get(), 2 ), S_OK );
		ASSERT_EQ( m_Fence->SetEventOnCompletion( 2, nullptr ), S_OK );
		EXPECT_EQ( m_Fence->GetCompletedValue(), 2u ) << iRound;
		ASSERT_EQ( m_Fence->Signal( 0 ), S_OK );
		EXPECT_EQ( m_Fence->GetCompletedValue(), 0u ) << iRound;
	}
	// A queue signal of a value at or below the current one still lands on that value.
	ASSERT_EQ( m_Queue->Signal( m_Fence.Get(), 3 ), S_OK );
	ASSERT_EQ( m_Queue->Signal( m_Fence.Get(), 3 ), S_OK );
	ASSERT_EQ( m_Fence->SetEventOnCompletion( 3, nullptr ), S_OK );
	EXPECT_EQ( m_Fence->GetCompletedValue(), 3u );
	ASSERT_EQ( m_List->Reset( m_Allocator.Get(), nullptr ), S_OK );
}

TEST_F( FenceTest, EventHookFiresAndUnreachableValuesFail ) {
	void* pSeen = nullptr;
	SetEventSignalHook( [&]( void* pEvent ) { pSeen = pEvent; } );
	int iEvent = 0;
	ASSERT_EQ( m_Queue->Signal( m_Fence.Get(), 1 ), S_OK );
	ASSERT_EQ( m_Fence->SetEventOnCompletion( 1, &iEvent ), S_OK );
	EXPECT_EQ( pSeen, &iEvent );
	// Nothing will ever signal 10: waiting would hang, so the call fails instead.
	EXPECT_EQ( m_Fence->SetEventOnCompletion( 10, &iEvent ), E_INVALIDARG );
	SetEventSignalHook( nullptr );
}

TEST_F( FenceTest, ListsRunInSubmissionOrderAcrossQueues ) {
	// Two queues share one device queue: a copy on the second waits for the first's work.
	D3D12_COMMAND_QUEUE_DESC desc;
	desc.Type = D3D12_COMMAND_LIST_TYPE_COPY;
	Ref<CommandQueue> copyQueue;
	ASSERT_EQ( m_Device->CreateCommandQueue( &desc, &copyQueue ), S_OK );
	Ref<Resource> a = Buffer( D3D12_HEAP_TYPE_UPLOAD, 256 ), b = Buffer( D3D12_HEAP_TYPE_DEFAULT, 256 ), c = Buffer( D3D12_HEAP_TYPE_READBACK, 256 );
	uint32_t* pA = nullptr;
	ASSERT_EQ( a->Map( 0, nullptr, reinterpret_cast<void**>( &pA ) ), S_OK );
	pA[0] = 0xC0FFEE;
	m_List->CopyBufferRegion( b.Get(), 0, a.Get(), 0, 256 );
	ASSERT_EQ( m_List->Close(), S_OK );
	GraphicsCommandList* lists[] = { m_List.Get() };
	m_Queue->ExecuteCommandLists( 1, lists );
	ASSERT_EQ( m_Queue->Signal( m_Fence.Get(), 1 ), S_OK );
	ASSERT_EQ( copyQueue->Wait( m_Fence.Get(), 1 ), S_OK );

	Ref<CommandAllocator> allocator;
	Ref<GraphicsCommandList> list;
	ASSERT_EQ( m_Device->CreateCommandAllocator( D3D12_COMMAND_LIST_TYPE_COPY, &allocator ), S_OK );
	ASSERT_EQ( m_Device->CreateCommandList( 0, D3D12_COMMAND_LIST_TYPE_COPY, allocator.Get(), nullptr, &list ), S_OK );
	list->CopyBufferRegion( c.Get(), 0, b.Get(), 0, 256 );
	ASSERT_EQ( list->Close(), S_OK );
	GraphicsCommandList* copies[] = { list.Get() };
	copyQueue->ExecuteCommandLists( 1, copies );
	Ref<Fence> done;
	ASSERT_EQ( m_Device->CreateFence( 0, D3D12_FENCE_FLAG_NONE, &done ), S_OK );
	ASSERT_EQ( copyQueue->Signal( done.Get(), 1 ), S_OK );
	ASSERT_EQ( done->SetEventOnCompletion( 1, nullptr ), S_OK );
	uint32_t* pC = nullptr;
	ASSERT_EQ( c->Map( 0, nullptr, reinterpret_cast<void**>( &pC ) ), S_OK );
	EXPECT_EQ( pC[0], 0xC0FFEEu );
	// A list still recording is not submitted.
	EXPECT_EQ( m_List->Close(), E_FAIL );
	ASSERT_EQ( m_Allocator->Reset(), S_OK );
	ASSERT_EQ( m_List->Reset( m_Allocator.Get(), nullptr ), S_OK );
	EXPECT_EQ( m_List->Reset( m_Allocator.Get(), nullptr ), E_FAIL );
}

} // namespace d3d12::test
