/*
 * Records and submits GPU work for one queue and tracks its completion with a fence counter. The
 * order per use is Reset, Begin, recording, Execute: Reset waits for the earlier submission, and
 * Execute closes the list, submits it and signals the fence. Callers append barriers to
 * m_Barriers, and these reach the list only through FlushBarriers, so they must be flushed before
 * the commands that rely on them and before Execute.
 */
#include "core/platform/rendering/dx12/DXCommandEngine.h"

#include "core/platform/rendering/dx12/DXHelper.h"

using namespace d3d12;

namespace {

D3D12_COMMAND_LIST_TYPE ListTypeOf( int iType ) {
	if ( iType == 1 ) return D3D12_COMMAND_LIST_TYPE_COPY;
	if ( iType == 2 ) return D3D12_COMMAND_LIST_TYPE_COMPUTE;
	return D3D12_COMMAND_LIST_TYPE_DIRECT;
}

} // namespace

DXCommandEngine::DXCommandEngine( Device* pDevice, int iType, const std::string& sName ) : m_pDevice( pDevice ) {
	m_iType = iType;
	m_sName = sName;
	const D3D12_COMMAND_LIST_TYPE eType = ListTypeOf( iType );
	D3D12_COMMAND_QUEUE_DESC desc;
	desc.Type = eType;
	desc.Priority = D3D12_COMMAND_QUEUE_PRIORITY_NORMAL;
	desc.Flags = D3D12_COMMAND_QUEUE_FLAG_NONE;
	desc.NodeMask = 0;
	CheckHResult( m_pDevice->CreateCommandQueue( &desc, &m_pQueue ) );
	CheckHResult( m_pDevice->CreateCommandAllocator( eType, &m_pAllocator ) );
	CheckHResult( m_pDevice->CreateCommandList( 0, eType, m_pAllocator, nullptr, &m_pCommandList ) );
	// A new command list starts open, but Begin resets it, which is allowed only on a closed list.
	CheckHResult( m_pCommandList->Close() );
	CheckHResult( m_pDevice->CreateFence( 0, D3D12_FENCE_FLAG_NONE, &m_pFence ) );
	WaitForCompletion();
	m_uiFenceValue = 0;
	m_pFence->Signal( 0 );
	m_pQueue->SetName( m_sName.c_str() );
	m_pAllocator->SetName( m_sName.c_str() );
	m_pCommandList->SetName( m_sName.c_str() );
	m_pFence->SetName( m_sName.c_str() );
}

DXCommandEngine::~DXCommandEngine() {
	// Drain the queue: signal one more value and wait for it.
	++m_uiFenceValue;
	CheckHResult( m_pQueue->Signal( m_pFence, m_uiFenceValue ) );
	// The GPU must be finished before the allocator and list are released.
	CheckHResult( m_pFence->SetEventOnCompletion( m_uiFenceValue, m_hEvent ) );
	m_Barriers.clear();
	m_pAllocator->Release();
	m_pFence->Release();
	m_pCommandList->Release();
	m_pQueue->Release();
}

void DXCommandEngine::Reset() {
	WaitForCompletion();
	// The allocator's memory may be reused only once the GPU has finished the lists recorded in
	// it, hence the wait first.
	CheckHResult( m_pAllocator->Reset() );
}

void DXCommandEngine::Begin() {
	// Later calls before Execute do nothing, so several callers can record into one list.
	if ( m_bRecording ) return;
	m_bRecording = true;
	CheckHResult( m_pCommandList->Reset( m_pAllocator, nullptr ) );
}

void DXCommandEngine::Execute() {
	CheckHResult( m_pCommandList->Close() );
	m_bRecording = false;
	GraphicsCommandList* lists[] = { m_pCommandList };
	m_pQueue->ExecuteCommandLists( 1, lists );
	Signal();
}

void DXCommandEngine::WaitForEngine( CommandEngine* pOther, uint64_t uiValue ) {
	DXCommandEngine* pEngine = dynamic_cast<DXCommandEngine*>( pOther );
	if ( pEngine == nullptr ) return;
	// The wait happens on the GPU queue; the CPU goes on at once.
	CheckHResult( m_pQueue->Wait( pEngine->m_pFence, uiValue ) );
}

void DXCommandEngine::FlushBarriers() {
	if ( m_Barriers.empty() ) return;
	m_pCommandList->ResourceBarrier( static_cast<uint32_t>( m_Barriers.size() ), m_Barriers.data() );
	m_Barriers.clear();
}

void DXCommandEngine::WaitForCompletion() {
	// The layer's SetEventOnCompletion returns once the fence has the value; the event wait is folded into it.
	CheckHResult( m_pFence->SetEventOnCompletion( m_uiFenceValue, m_hEvent ) );
}

void DXCommandEngine::Signal() {
	// The base class runs first, so the queue signals the value it leaves in m_uiFenceValue.
	CommandEngine::Signal();
	CheckHResult( m_pQueue->Signal( m_pFence, m_uiFenceValue ) );
}

void DXCommandEngine::WaitAndRewind() {
	WaitForCompletion();
	m_uiFenceValue = 0;
	m_pFence->Signal( 0 );
}
