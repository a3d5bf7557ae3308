// Buffers, upload pages, mappers, descriptor heaps and slot allocation on the software device.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXDescriptorHeap.h"
#include "core/platform/rendering/dx12/objects/DXMapper.h"
#include "core/platform/rendering/dx12/objects/DXUploadBuffer.h"
#include "core/platform/rendering/objects/IDManager.h"
#include "engine/standins/d3d12/GpuFixture.h"

namespace {

using ObjectsTest = d3d12::test::GpuTest;

// Slot 1 is freed while 0 and 2 stay taken, so the next call returns 1, and only then does the
// count move on to 3.
TEST( IDManagerTest, HandsOutLowestFreeSlotFirst ) {
	IDManager ids( 256 );
	EXPECT_EQ( ids.Allocate(), 0u );
	EXPECT_EQ( ids.Allocate(), 1u );
	EXPECT_EQ( ids.Allocate(), 2u );
	ids.Free( 1 );
	EXPECT_EQ( ids.Allocate(), 1u );
	EXPECT_EQ( ids.Allocate(), 3u );
}

// With room for one ID the first call takes 0 and the second would give 1, which fails the check 1
// < 1.
TEST( IDManagerDeathTest, RunningOutStops ) {
	IDManager ids( 1 );
	ids.Allocate();
	EXPECT_DEATH( ids.Allocate(), "uiID < m_uiMaxCount" );
}

// Successive pushes extend a single record instead of adding records: 64 + 64 + 16 + 3 * 4 = 156
// bytes, with an instance count of 1.
TEST( BufferTest, PushesFormOneRecord ) {
	Buffer buffer( BufferDesc{} );
	buffer.Push( glm::mat4( 2.0f ) );
	buffer.Push( glm::mat4( 1.0f ) );
	buffer.Push( glm::vec4( 1, 2, 3, 4 ) );
	for ( int i = 0; i < 3; ++i ) buffer.Push( 0.5f );
	EXPECT_EQ( buffer.m_uiTotalSize, 156u );
	EXPECT_EQ( buffer.m_uiInstanceSize, 156u );
	EXPECT_EQ( buffer.m_uiInstanceCount, 1u );
	float fValue = 0;
	// Byte 128 comes right after the two 64-byte matrices, so this is the x of the pushed vector.
	std::memcpy( &fValue, static_cast<const uint8_t*>( buffer.GetData() ) + 128, 4 );
	EXPECT_EQ( fValue, 1.0f );
	buffer.Reset();
	EXPECT_EQ( buffer.m_uiTotalSize, 0u );
	EXPECT_EQ( buffer.m_uiInstanceCount, 0u );
}

// The first SetData fixes the record size at 32 bytes. A 16-byte record before Reset would make
// count times size wrong, so the buffer stops there.
TEST( BufferDeathTest, RecordSizeMayNotChangeBeforeReset ) {
	Buffer buffer( BufferDesc{} );
	const uint8_t records[64] = {};
	buffer.SetData( records, 32, 2 );
	// The pattern is a regular expression, so the two bars of the C++ "or" have to be escaped.
	EXPECT_DEATH( buffer.SetData( records, 16, 1 ), "m_uiInstanceSize == 0 \\|\\| m_uiInstanceSize == instanceSize" );
}

// Three matrices and two vectors make 3 * 64 + 2 * 16 = 224 bytes. The reported size stays 224,
// while the address must be a multiple of 256, as Direct3D 12 demands of constant buffer views.
TEST_F( ObjectsTest, ConstantBufferUploadsIn256ByteBlocks ) {
	BufferDesc desc;
	desc.m_Type = BT_CONSTANT;
	DXBuffer buffer( m_Device.Get(), desc );
	for ( int i = 0; i < 3; ++i ) buffer.Push( glm::mat4( float( i ) ) );
	for ( int i = 0; i < 2; ++i ) buffer.Push( glm::vec4( 7.0f ) );
	buffer.Upload();
	EXPECT_EQ( buffer.GetAllocatedSize(), 224u );
	EXPECT_EQ( buffer.GetGpuAddress() % 256, 0u );
}

// Goes from 10 records to 11 and then uploads 11 again. The sizes are 10 * 144 = 1440 and 11 * 144
// = 1584 bytes, and the repeated size must keep its GPU address.
TEST_F( ObjectsTest, StructuredBufferReallocatesOnlyWhenTheSizeChanges ) {
	BufferDesc desc;
	desc.m_Type = BT_STRUCTURED;
	DXBuffer buffer( m_Device.Get(), desc );
	// Large enough for the bigger upload, so both sizes can read from the same source.
	std::vector<uint8_t> records( 11 * 144, 1 );
	buffer.Reset();
	buffer.SetData( records.data(), 144, 10 );
	buffer.Upload();
	EXPECT_EQ( buffer.GetAllocatedSize(), 1440u );
	buffer.Reset();
	buffer.SetData( records.data(), 144, 11 );
	buffer.Upload();
	// Taken after the growth, since only the next upload, of equal size, has to keep the address.
	const auto uiAddress = buffer.GetGpuAddress();
	EXPECT_EQ( buffer.GetAllocatedSize(), 1584u );
	buffer.Reset();
	buffer.SetData( records.data(), 144, 11 );
	buffer.Upload();
	EXPECT_EQ( buffer.GetGpuAddress(), uiAddress );
}

TEST( DXBufferDeathTest, UploadSizeMustBeAMultipleOf16 ) {
	// The check comes before any device work, so no device is needed.
	DXBuffer buffer( nullptr, BufferDesc{} );
	// One float gives a total of 4 bytes, and 4 % 16 is not 0.
	buffer.Push( 1.0f );
	EXPECT_DEATH( buffer.Upload(), "m_uiTotalSize % 16 == 0" );
}

// Follows one allocator through a full page, an oversized request, a second page and a reset.
TEST_F( ObjectsTest, UploadPagesFitExactlyAndRecycle ) {
	DXUploadBuffer upload( m_Device.Get(), 4096 );
	// A request of exactly the page size is allowed and leaves no room in the first page.
	const auto first = upload.Allocate( 4096, 256 );
	EXPECT_NE( first.m_pCpu, nullptr );
	// One byte more than a page can never fit, so it throws; the page count of 2 below shows that
	// it added no page.
	EXPECT_THROW( upload.Allocate( 4097, 1 ), std::bad_alloc );
	const auto second = upload.Allocate( 16, 16 ); // a new page
	EXPECT_NE( second.m_uiGpu, first.m_uiGpu );
	EXPECT_EQ( upload.GetPageCount(), 2u );
	upload.Reset();
	// After Reset allocation starts again at the first page, and the second is kept. These 64
	// bytes take offsets 0 to 63, so the 256-aligned request below lands at 256.
	EXPECT_EQ( upload.Allocate( 64, 16 ).m_uiGpu, first.m_uiGpu );
	EXPECT_EQ( upload.GetPageCount(), 2u );
	// Alignment moves the offset up within a page.
	EXPECT_EQ( upload.Allocate( 8, 256 ).m_uiGpu, first.m_uiGpu + 256 );
}

// Marks one element in each half, then resizes to the same and to a larger element count.
TEST_F( ObjectsTest, MapperResizeZeroesBothHalvesAndKeepsContentsWhenUnchanged ) {
	MapperDesc desc;
	desc.m_Access = GA_READ_WRITE;
	desc.m_bDoubleBuffered = true;
	DXMapper mapper( m_Device.Get(), desc );
	ASSERT_TRUE( mapper.Resize( 8, 4 ) );
	mapper.GetCpuAddress( 0 )[3] = 0xABCD;
	mapper.GetCpuAddress( 1 )[5] = 0x1234;
	// An unchanged size returns false and leaves the contents alone, so a caller can tell whether
	// its data has to be written again.
	EXPECT_FALSE( mapper.Resize( 8, 4 ) );
	EXPECT_EQ( mapper.GetCpuAddress( 0 )[3], 0xABCDu );
	// Growing from 8 to 16 elements returns true and must clear both halves, including the marked
	// elements 3 and 5.
	ASSERT_TRUE( mapper.Resize( 16, 4 ) );
	for ( uint32_t i = 0; i < 16; ++i ) {
		EXPECT_EQ( mapper.GetCpuAddress( 0 )[i], 0u );
		EXPECT_EQ( mapper.GetCpuAddress( 1 )[i], 0u );
	}
}

// The CPU and GPU halves of a double-buffered mapper are always opposite: 0 and 1 before the flip,
// 1 and 0 after it.
TEST_F( ObjectsTest, FlipSwapsHalvesAndAnnouncesOnlyWhenDoubleBuffered ) {
	MapperDesc desc;
	desc.m_bDoubleBuffered = true;
	DXMapper doubled( m_Device.Get(), desc );
	doubled.Resize( 4, 4 );
	uint32_t* pAnnounced = nullptr;
	// The handler receives the CPU address of the half that has just become current, so code
	// holding the old pointer can replace it.
	doubled.m_OnCurrentHalfChanged.Subscribe( this, [&]( uint32_t*& pAddress ) { pAnnounced = pAddress; } );
	EXPECT_EQ( doubled.GetGpuHalf(), 1u );
	doubled.Flip();
	EXPECT_EQ( doubled.GetCurrentHalf(), 1u );
	EXPECT_EQ( doubled.GetGpuHalf(), 0u );
	EXPECT_EQ( pAnnounced, doubled.GetCpuAddress( 1 ) );

	desc.m_bDoubleBuffered = false;
	DXMapper single( m_Device.Get(), desc, true );
	// With a single half there is nothing to swap, so CPU and GPU both stay on half 0.
	single.Flip();
	EXPECT_EQ( single.GetCurrentHalf(), 0u );
	EXPECT_EQ( single.GetGpuHalf(), 0u );
}

TEST_F( ObjectsTest, DescriptorHeapSlotsAndHandles ) {
	DXDescriptorHeap heap( m_Device.Get(), "Texture SRV", 256 );
	EXPECT_EQ( heap.m_uiMaxCount, 256u );
	EXPECT_EQ( heap.Allocate(), 0u );
	EXPECT_EQ( heap.Allocate(), 1u );
	heap.Free( 1 );
	EXPECT_EQ( heap.Allocate(), 1u );
	// A handle is the heap start plus slot times increment. Slot 3 was not allocated here, so the
	// handle depends on the index alone.
	EXPECT_EQ( heap.GetGpuHandle( 3 ).ptr, heap.GetGpuStart().ptr + 3u * heap.GetIncrement() );
	// A requested count of 0 is raised to 1.
	DXDescriptorHeap tiny( m_Device.Get(), "Empty", 0 );
	EXPECT_EQ( tiny.m_uiMaxCount, 1u );
}

} // namespace
