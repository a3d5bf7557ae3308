/*
 * Gives every test its own device, queue, fence and one open command list, and wraps the steps
 * that most GPU tests repeat. A test records into m_List, directly or through Transition, then
 * calls ExecuteAndWait, which submits the work, blocks until it is done and reopens the list.
 * ReadBack goes through the same path, so it also submits whatever was recorded before it.
 */
#pragma once
// A device on the software adapter (lavapipe) with the validation layers on: any validation error fails
// the running test. Helpers record, run and read back small amounts of GPU work (Texel reads a read-back texel).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d3d12/D3D12.h"
#include "d3dcompiler/D3DCompiler.h"
#include "d3d12/TextureReadBack.h"

namespace d3d12::test {

class GpuTest : public ::testing::Test {
protected:
	// The debug layer and the message handler come first so that they cover device creation and
	// everything after it. ADD_FAILURE marks the test as failed but lets it run on, while a failed
	// ASSERT here keeps the test body from running.
	void SetUp() override {
		EnableDebugLayer();
		SetValidationMessageHandler( []( const char* pMessage ) { ADD_FAILURE() << "Vulkan validation error: " << pMessage; } );
		ASSERT_EQ( CreateDXGIFactory2( 0, &m_Factory ), S_OK );
		if ( FAILED( m_Factory->EnumWarpAdapter( &m_Adapter ) ) ) {
			ASSERT_EQ( m_Factory->EnumAdapters1( 0, &m_Adapter ), S_OK );
		}
		ASSERT_EQ( D3D12CreateDevice( m_Adapter.Get(), D3D_FEATURE_LEVEL_11_0, &m_Device ), S_OK );
		D3D12_COMMAND_QUEUE_DESC queue;
		ASSERT_EQ( m_Device->CreateCommandQueue( &queue, &m_Queue ), S_OK );
		ASSERT_EQ( m_Device->CreateCommandAllocator( D3D12_COMMAND_LIST_TYPE_DIRECT, &m_Allocator ), S_OK );
		// A new list is already open for recording, so tests need no Reset before their first
		// command.
		ASSERT_EQ( m_Device->CreateCommandList( 0, D3D12_COMMAND_LIST_TYPE_DIRECT, m_Allocator.Get(), nullptr, &m_List ), S_OK );
		ASSERT_EQ( m_Device->CreateFence( 0, D3D12_FENCE_FLAG_NONE, &m_Fence ), S_OK );
	}
	// Releases the objects before the device, adapter and factory they came from. The handler is
	// removed last so that validation errors raised during destruction still fail the test.
	void TearDown() override {
		m_List.Reset();
		m_Allocator.Reset();
		m_Fence.Reset();
		m_Queue.Reset();
		m_Device.Reset();
		m_Adapter.Reset();
		m_Factory.Reset();
		SetValidationMessageHandler( nullptr );
	}

	// Closes the list, runs it, waits, and opens the list again.
	void ExecuteAndWait() {
		// A failed ASSERT in this helper returns from the helper only; the calling test carries
		// on.
		ASSERT_EQ( m_List->Close(), S_OK );
		GraphicsCommandList* lists[] = { m_List.Get() };
		m_Queue->ExecuteCommandLists( 1, lists );
		// Every submission waits for a new, higher value (1, then 2), so an earlier signal cannot
		// satisfy a later wait.
		ASSERT_EQ( m_Queue->Signal( m_Fence.Get(), ++m_uiFenceValue ), S_OK );
		// A null event makes the call block until the value is reached. The allocator may be reset
		// only after that, because the GPU reads its memory while the list runs.
		ASSERT_EQ( m_Fence->SetEventOnCompletion( m_uiFenceValue, nullptr ), S_OK );
		ASSERT_EQ( m_Allocator->Reset(), S_OK );
		ASSERT_EQ( m_List->Reset( m_Allocator.Get(), nullptr ), S_OK );
	}

	Ref<Resource> Buffer( D3D12_HEAP_TYPE eHeap, uint64_t uiSize, uint32_t uiState = D3D12_RESOURCE_STATE_COMMON ) {
		return MakeBuffer( m_Device.Get(), eHeap, uiSize, uiState );
	}

	Ref<Resource> Texture( uint32_t uiWidth, uint32_t uiHeight, DXGI_FORMAT eFormat, uint32_t uiFlags, uint32_t uiState ) {
		D3D12_HEAP_PROPERTIES heap;
		D3D12_RESOURCE_DESC desc;
		desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
		desc.Width = uiWidth;
		desc.Height = uiHeight;
		desc.Format = eFormat;
		desc.Flags = uiFlags;
		Ref<Resource> resource;
		// EXPECT is used because ASSERT cannot return from a function with a result; on failure
		// the caller gets an empty Ref.
		EXPECT_EQ( m_Device->CreateCommittedResource( &heap, D3D12_HEAP_FLAG_NONE, &desc, uiState, nullptr, &resource ), S_OK );
		return resource;
	}

	// No state is tracked here, so uiBefore must be the state the resource is really in at this
	// point of the list.
	void Transition( Resource* pResource, uint32_t uiBefore, uint32_t uiAfter ) {
		D3D12_RESOURCE_BARRIER barrier;
		barrier.Transition.pResource = pResource;
		barrier.Transition.StateBefore = uiBefore;
		barrier.Transition.StateAfter = uiAfter;
		m_List->ResourceBarrier( 1, &barrier );
	}

	// Copies a texture in state uiState to the CPU (tightly packed rows) and returns it to that state.
	std::vector<uint8_t> ReadBack( Resource* pTexture, uint32_t uiState ) {
		// Must live until ExecuteAndWait has finished, since the recorded copy writes to it and
		// Rows is read afterwards.
		TextureReadBack readBack( m_Device.Get(), pTexture );
		readBack.Record( m_List.Get(), uiState );
		ExecuteAndWait();
		return readBack.Rows();
	}

	// Compiles HLSL text; fails the test with the compiler's message on error.
	Ref<Blob> Compile( const char* pSource, const char* pTarget ) {
		// The entry point must be called main. On failure the returned Ref may be empty, so
		// callers test it before use.
		Ref<Blob> code, errors;
		const HRESULT hr = d3dcompiler::D3DCompile( pSource, std::strlen( pSource ), "test.hlsl", nullptr, nullptr, "main", pTarget, 0, 0, &code, &errors );
		EXPECT_EQ( hr, S_OK ) << ( errors ? static_cast<const char*>( errors->GetBufferPointer() ) : "" );
		return code;
	}

	Ref<RootSignature> MakeRootSignature( const D3D12_ROOT_SIGNATURE_DESC1& desc ) {
		Ref<Blob> blob, error;
		EXPECT_EQ( D3D12SerializeRootSignature( &desc, D3D_ROOT_SIGNATURE_VERSION_1_1, &blob, &error ), S_OK );
		Ref<RootSignature> root;
		// Skips creation when serializing gave no blob, which would otherwise be dereferenced; the
		// result is then empty.
		if ( blob ) {
			EXPECT_EQ( m_Device->CreateRootSignature( 0, blob->GetBufferPointer(), blob->GetBufferSize(), &root ), S_OK );
		}
		return root;
	}

	Ref<DXGIFactory> m_Factory;
	Ref<DXGIAdapter> m_Adapter;
	Ref<Device> m_Device;
	Ref<CommandQueue> m_Queue;
	Ref<CommandAllocator> m_Allocator;
	Ref<GraphicsCommandList> m_List;
	Ref<Fence> m_Fence;
	// Last value signalled by ExecuteAndWait; signals that a test sends to m_Fence itself do not
	// change it.
	uint64_t m_uiFenceValue = 0;
};

} // namespace d3d12::test
