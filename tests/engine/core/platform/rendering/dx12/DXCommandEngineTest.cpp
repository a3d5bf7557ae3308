/*
 * Exercises an engine that joins a queue, a command list and a fence, along with the helpers that
 * choose an adapter and stop the program on failed results. Work is recorded between Begin() and
 * Execute(), each Execute() raises m_uiFenceValue by one, and a wait must come before results are
 * read or command memory is reused. Most tests copy a small value through GPU buffers and read it
 * back, which proves that the work ran.
 */
#include <gtest/gtest.h>

#include "core/platform/rendering/dx12/DXAdapterChoice.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/DXHelper.h"
#include "engine/standins/d3d12/GpuFixture.h"

using namespace d3d12;

namespace {

class DXCommandEngineTest : public test::GpuTest {
protected:
	// Records a copy of a value into a readback buffer on the engine; returns the buffer.
	Ref<Resource> RecordCopy( DXCommandEngine& engine, uint32_t uiValue ) {
		Ref<Resource> upload = Buffer( D3D12_HEAP_TYPE_UPLOAD, 256 );
		Ref<Resource> readback = Buffer( D3D12_HEAP_TYPE_READBACK, 256 );
		void* pData = nullptr;
		EXPECT_EQ( upload->Map( 0, nullptr, &pData ), S_OK );
		std::memcpy( pData, &uiValue, 4 );
		engine.m_pCommandList->CopyBufferRegion( readback.Get(), 0, upload.Get(), 0, 4 );
		// A D3D12 command list holds no reference to the resources it uses, so the upload buffer
		// is kept here until the copy has run.
		m_Keep.push_back( std::move( upload ) );
		return readback;
	}
	// Map() does not wait for the GPU, so the caller must make sure the copy has finished first.
	static uint32_t FirstWord( Resource* pBuffer ) {
		void* pData = nullptr;
		pBuffer->Map( 0, nullptr, &pData );
		uint32_t uiValue;
		std::memcpy( &uiValue, pData, 4 );
		return uiValue;
	}
	std::vector<Ref<Resource>> m_Keep;
};

TEST_F( DXCommandEngineTest, NewEngineIsIdleAndNamed ) {
	DXCommandEngine engine( m_Device.Get(), 0, "Direct" );
	EXPECT_EQ( engine.m_sName, "Direct" );
	EXPECT_EQ( engine.m_uiFenceValue, 0u );
	EXPECT_EQ( engine.m_pFence->GetCompletedValue(), 0u );
	EXPECT_TRUE( engine.IsIdle() );
	EXPECT_FALSE( engine.m_bRecording );
	EXPECT_EQ( engine.m_pQueue->GetName(), "Direct" );
	EXPECT_EQ( engine.m_pFence->GetName(), "Direct" );
}

TEST_F( DXCommandEngineTest, TypesMapToQueueTypes ) {
	const struct {
		int iType;
		D3D12_COMMAND_LIST_TYPE eExpected;
	} cases[] = { { 1, D3D12_COMMAND_LIST_TYPE_COPY }, { 2, D3D12_COMMAND_LIST_TYPE_COMPUTE }, { 0, D3D12_COMMAND_LIST_TYPE_DIRECT },
		{ 7, D3D12_COMMAND_LIST_TYPE_DIRECT } };
	// Only 1 and 2 select a copy or compute queue; 0 and the unknown 7 both end up with a direct
	// one.
	for ( const auto& c : cases ) {
		DXCommandEngine engine( m_Device.Get(), c.iType, "E" );
		EXPECT_EQ( engine.m_pQueue->GetDesc().Type, c.eExpected ) << c.iType;
	}
}

TEST_F( DXCommandEngineTest, RecordingPatternRunsWorkAndCounts ) {
	DXCommandEngine engine( m_Device.Get(), 0, "VDirect" );
	for ( uint32_t uiRound = 1; uiRound <= 3; ++uiRound ) {
		// From the second round on, this relies on the wait that ended the round before: D3D12
		// allows an allocator to be reset only when the GPU has finished its commands.
		engine.Reset();
		engine.Begin();
		engine.Begin(); // nested: no second list reset (that would fail and stop the program)
		EXPECT_TRUE( engine.m_bRecording );
		// The value differs each round, from 0xAB01 to 0xAB03, so a result cannot be mistaken for
		// that of an earlier round.
		Ref<Resource> readback = RecordCopy( engine, 0xAB00 + uiRound );
		engine.Execute();
		EXPECT_FALSE( engine.m_bRecording );
		EXPECT_EQ( engine.m_uiFenceValue, uiRound );
		engine.WaitForCompletion();
		EXPECT_TRUE( engine.IsIdle() );
		EXPECT_EQ( FirstWord( readback.Get() ), 0xAB00 + uiRound );
	}
	// The counter and the fence must go back to 0 together. If the fence stayed at 3, the next
	// Execute() would wait for value 1, which would look finished before the work had run.
	engine.WaitAndRewind();
	EXPECT_EQ( engine.m_uiFenceValue, 0u );
	EXPECT_EQ( engine.m_pFence->GetCompletedValue(), 0u );
	// After a rewind the values count from 1 again.
	engine.Reset();
	engine.Begin();
	Ref<Resource> readback = RecordCopy( engine, 42 );
	engine.Execute();
	EXPECT_EQ( engine.m_uiFenceValue, 1u );
	engine.WaitAndRewind();
	EXPECT_EQ( FirstWord( readback.Get() ), 42u );
}

TEST_F( DXCommandEngineTest, FlushBarriersRecordsPendingTransitionsOnce ) {
	DXCommandEngine engine( m_Device.Get(), 0, "Direct" );
	Ref<Resource> texture = Texture( 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 0, D3D12_RESOURCE_STATE_COPY_DEST );
	engine.Reset();
	engine.Begin();
	engine.FlushBarriers(); // nothing pending: nothing recorded
	D3D12_RESOURCE_BARRIER barrier;
	// StateBefore must match the state the texture was created in, which is COPY_DEST here.
	barrier.Transition.pResource = texture.Get();
	barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_COPY_DEST;
	barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
	engine.m_Barriers.push_back( barrier );
	engine.FlushBarriers();
	EXPECT_TRUE( engine.m_Barriers.empty() );
	// The pending list is empty now, so this must record nothing. A repeated barrier would name
	// COPY_DEST as the old state of a texture that has already left it.
	engine.FlushBarriers();
	engine.Execute();
	engine.WaitAndRewind();
	// The texture is now a shader resource; a wrong state here would be a validation error.
	ReadBack( texture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE );
}

TEST_F( DXCommandEngineTest, DestructionDrainsTheQueue ) {
	Ref<Resource> readback;
	{
		DXCommandEngine engine( m_Device.Get(), 0, "Texture" );
		engine.Begin();
		readback = RecordCopy( engine, 7 );
		engine.Execute(); // not waited for
	}
	// Nothing in the test waits for the copy, so reading 7 here depends on the engine's destructor
	// waiting for its queue.
	EXPECT_EQ( FirstWord( readback.Get() ), 7u );
}

TEST_F( DXCommandEngineTest, DestroyedWhileRecording ) {
	// The allocator is released before the open list; the list must not outlive its command memory.
	DXCommandEngine engine( m_Device.Get(), 0, "Direct" );
	engine.Begin();
	// The copy is recorded but never executed, so there is no value to check; the test is about
	// the teardown running through.
	Ref<Resource> readback = RecordCopy( engine, 3 );
}

TEST_F( DXCommandEngineTest, WaitForEngineOrdersQueues ) {
	DXCommandEngine first( m_Device.Get(), 0, "Direct" ), second( m_Device.Get(), 1, "Copy" );
	first.Begin();
	Ref<Resource> a = RecordCopy( first, 1 );
	first.Execute();
	// The fence value is read after first.Execute(), which raised it to 1. Read earlier it would
	// be 0, a value the fence already has, and the wait would order nothing.
	second.WaitForEngine( &first, first.m_uiFenceValue );
	second.Begin();
	Ref<Resource> b = RecordCopy( second, 2 );
	second.Execute();
	second.WaitForCompletion();
	// Only the second engine was waited for. The first copy can be read as well because the second
	// queue's work had to come after it.
	EXPECT_EQ( FirstWord( a.Get() ), 1u );
	EXPECT_EQ( FirstWord( b.Get() ), 2u );
}

using DXHelperDeathTest = ::testing::Test;

TEST( DXHelperDeathTest, FailuresStopWithTheMessage ) {
	CheckHResult( S_OK );
	// S_FALSE is a success code although it differs from S_OK, so the check must not simply
	// compare with S_OK.
	CheckHResult( S_FALSE );
	EXPECT_DEATH( CheckHResult( E_FAIL ), "Failure with HRESULT:  Unspecified error\n" );
	EXPECT_DEATH( CheckHResult( E_INVALIDARG ), "Failure with HRESULT:  The parameter is incorrect." );
	// A code without a known message is reported by its hexadecimal value.
	EXPECT_DEATH( CheckHResult( static_cast<HRESULT>( 0x80001234u ) ), "Unknown error 0x80001234" );
	EXPECT_DEATH( CheckDeviceHResult( DXGI_ERROR_DEVICE_REMOVED, nullptr ), "Failure with HRESULT:  The GPU device instance has been suspended." );
}

TEST_F( DXCommandEngineTest, PresentFailureReportsTheDeviceRemovedReason ) {
	CheckDeviceHResult( S_OK, m_Device.Get() );
	GTEST_FLAG_SET( death_test_style, "threadsafe" ); // the driver runs threads
	// The second line needs a device to ask for the reason, so the fixture's device is passed. The
	// pattern stops at the label and leaves the reason text unchecked.
	EXPECT_DEATH( CheckDeviceHResult( E_FAIL, m_Device.Get() ), "Failure with HRESULT:  Unspecified error\nDevice Removed Reason:  " );
}

TEST_F( DXCommandEngineTest, OnlySoftwareAdaptersGiveWarp ) {
	// The loop has no bound of its own and ends when the factory reports DXGI_ERROR_NOT_FOUND. One
	// hardware adapter is enough to skip the test, since WARP is expected only without one.
	for ( uint32_t i = 0;; ++i ) {
		Ref<DXGIAdapter> adapter;
		if ( m_Factory->EnumAdapters1( i, &adapter ) == DXGI_ERROR_NOT_FOUND ) break;
		DXGI_ADAPTER_DESC1 desc;
		adapter->GetDesc1( &desc );
		if ( ( desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE ) == 0 ) GTEST_SKIP() << "a hardware adapter is present: " << desc.Description;
	}
	std::string sDescription = "Unknown";
	::testing::internal::CaptureStderr();
	DXGIAdapter* pChosen = ChooseAdapter( m_Factory.Get(), sDescription );
	const std::string sOutput = ::testing::internal::GetCapturedStderr();
	// The chosen adapter comes back as a raw pointer whose reference the caller has to release.
	pChosen->Release();
	EXPECT_EQ( sOutput, "Direct3D Adapter - WARP12\n" );
	DXGI_ADAPTER_DESC1 warp;
	m_Adapter->GetDesc1( &warp );
	// The starting text "Unknown" must have been replaced by the adapter's own description.
	EXPECT_EQ( sDescription, warp.Description );
}

} // namespace
