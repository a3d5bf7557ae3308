/*
 * Records buffer and texture copies on the fixture's open command list, runs them and compares the
 * bytes that come back with bytes computed on the CPU. Data enters through a mapped upload buffer
 * or a cleared render target, passes through GPU memory, and returns through a readback buffer or
 * the fixture's ReadBack. Two tests also record copies that must be dropped, for bad ranges and
 * for mismatched sizes. Nothing can be checked until ExecuteAndWait has returned, since recording
 * alone moves no data.
 */
#include "GpuFixture.h"

namespace d3d12::test {

using CopyTest = GpuTest;

TEST_F( CopyTest, BufferUploadAndReadBackRoundTrip ) {
	// 64 KiB plus 12 gives 65548 bytes, so the copy does not end on a 64 KiB boundary.
	constexpr uint64_t kSize = 64 * 1024 + 12;
	Ref<Resource> upload = Buffer( D3D12_HEAP_TYPE_UPLOAD, kSize, D3D12_RESOURCE_STATE_GENERIC_READ );
	Ref<Resource> gpu = Buffer( D3D12_HEAP_TYPE_DEFAULT, kSize, D3D12_RESOURCE_STATE_COPY_DEST );
	Ref<Resource> readback = Buffer( D3D12_HEAP_TYPE_READBACK, kSize + 16, D3D12_RESOURCE_STATE_COPY_DEST );
	ASSERT_TRUE( upload && gpu && readback );
	EXPECT_NE( upload->GetGPUVirtualAddress(), gpu->GetGPUVirtualAddress() );
	uint8_t* pUpload = nullptr;
	ASSERT_EQ( upload->Map( 0, nullptr, reinterpret_cast<void**>( &pUpload ) ), S_OK );
	// The pattern starts 3, 10, 17 and repeats after 256 bytes, because 7 is odd and the cast
	// keeps the low 8 bits.
	for ( uint64_t i = 0; i < kSize; ++i ) pUpload[i] = static_cast<uint8_t>( i * 7 + 3 );
	upload->Unmap( 0, nullptr );
	EXPECT_NE( gpu->Map( 0, nullptr, nullptr ), S_OK ); // GPU memory is not mappable

	// The readback buffer's first 16 bytes come from the new (zeroed) GPU buffer before the upload lands.
	m_List->CopyBufferRegion( readback.Get(), 0, gpu.Get(), 0, 16 );
	m_List->CopyBufferRegion( gpu.Get(), 0, upload.Get(), 0, kSize );
	// This barrier also orders the two copies: the upload must have landed in the GPU buffer
	// before the next copy reads from it.
	Transition( gpu.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_SOURCE );
	m_List->CopyBufferRegion( readback.Get(), 16, gpu.Get(), 0, kSize );
	ExecuteAndWait();

	uint8_t* pBack = nullptr;
	ASSERT_EQ( readback->Map( 0, nullptr, reinterpret_cast<void**>( &pBack ) ), S_OK );
	for ( int i = 0; i < 16; ++i ) ASSERT_EQ( pBack[i], 0 ) << i;
	// The payload starts at byte 16, right after the zeroed prefix, which is why the readback
	// buffer is 16 bytes larger than the others.
	for ( uint64_t i = 0; i < kSize; ++i ) ASSERT_EQ( pBack[16 + i], static_cast<uint8_t>( i * 7 + 3 ) ) << i;
}

TEST_F( CopyTest, OutOfBoundsBufferCopyIsSkipped ) {
	Ref<Resource> a = Buffer( D3D12_HEAP_TYPE_UPLOAD, 256 );
	Ref<Resource> b = Buffer( D3D12_HEAP_TYPE_READBACK, 128 );
	// Ends at 64 + 128 = 192, past the 128 bytes of the destination.
	m_List->CopyBufferRegion( b.Get(), 64, a.Get(), 0, 128 );
	// The source range wraps: UINT64_MAX - 8 + 16 overflows to 7, so a bounds check that simply
	// adds offset and size would accept it.
	m_List->CopyBufferRegion( b.Get(), 0, a.Get(), UINT64_MAX - 8, 16 );
	ExecuteAndWait();
	uint8_t* pBack = nullptr;
	ASSERT_EQ( b->Map( 0, nullptr, reinterpret_cast<void**>( &pBack ) ), S_OK );
	EXPECT_EQ( pBack[127], 0 );
}

// The parameter is a width and height pair, in texels.
class TextureRoundTrip : public GpuTest, public ::testing::WithParamInterface<std::pair<uint32_t, uint32_t>> {};

TEST_P( TextureRoundTrip, UploadedTexelsReadBackExactly ) {
	const auto [uiWidth, uiHeight] = GetParam();
	Ref<Resource> texture = Texture( uiWidth, uiHeight, DXGI_FORMAT_R8G8B8A8_UNORM, 0, D3D12_RESOURCE_STATE_COPY_DEST );
	D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint;
	uint64_t uiRowSize = 0, uiTotal = 0;
	uint32_t uiRows = 0;
	m_Device->GetCopyableFootprints( &texture->GetDesc(), 0, 1, 0, &footprint, &uiRows, &uiRowSize, &uiTotal );
	EXPECT_EQ( footprint.Footprint.RowPitch % D3D12_TEXTURE_DATA_PITCH_ALIGNMENT, 0u );
	EXPECT_EQ( uiRows, uiHeight );
	// The row size is the unpadded length, 4 bytes per texel; only the row pitch includes the
	// alignment padding.
	EXPECT_EQ( uiRowSize, uiWidth * 4ull );
	Ref<Resource> staging = Buffer( D3D12_HEAP_TYPE_UPLOAD, uiTotal, D3D12_RESOURCE_STATE_GENERIC_READ );
	uint8_t* pStaging = nullptr;
	ASSERT_EQ( staging->Map( 0, nullptr, reinterpret_cast<void**>( &pStaging ) ), S_OK );
	std::vector<uint8_t> expected( uiRowSize * uiHeight );
	// Mixing in i >> 8 makes neighbouring 256-byte blocks differ: byte 0 is 0 and byte 256 is 1.
	// Rows placed at a wrong pitch therefore show up as a mismatch.
	for ( size_t i = 0; i < expected.size(); ++i ) expected[i] = static_cast<uint8_t>( ( i * 31 ) ^ ( i >> 8 ) );
	// The expected rows are tightly packed and the staging rows are padded, so they are copied one
	// at a time. At width 100 and a pitch of 512, row 1 moves from byte 400 to byte 512.
	for ( uint32_t y = 0; y < uiHeight; ++y ) std::memcpy( pStaging + y * footprint.Footprint.RowPitch, expected.data() + y * uiRowSize, uiRowSize );

	D3D12_TEXTURE_COPY_LOCATION dst;
	dst.pResource = texture.Get();
	D3D12_TEXTURE_COPY_LOCATION src;
	src.pResource = staging.Get();
	src.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
	src.PlacedFootprint = footprint;
	m_List->CopyTextureRegion( &dst, 0, 0, 0, &src, nullptr );
	Transition( texture.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE );
	ExecuteAndWait();
	// ReadBack strips the padding again, so its result can be compared directly with the packed
	// array.
	EXPECT_EQ( ReadBack( texture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE ), expected );
}

TEST_F( CopyTest, CopyResourceBetweenTextures ) {
	// The render target's cleared colour reaches a second texture (as the finished voxel image is copied).
	Ref<Resource> a = Texture( 24, 12, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET );
	Ref<Resource> b = Texture( 24, 12, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE );
	Ref<Resource> small = Texture( 8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 0, D3D12_RESOURCE_STATE_COPY_DEST );
	D3D12_DESCRIPTOR_HEAP_DESC heapDesc;
	heapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
	heapDesc.NumDescriptors = 1;
	Ref<DescriptorHeap> heap;
	ASSERT_EQ( m_Device->CreateDescriptorHeap( &heapDesc, &heap ), S_OK );
	m_Device->CreateRenderTargetView( a.Get(), nullptr, heap->GetCPUDescriptorHandleForHeapStart() );
	const float colour[4] = { 0, 0, 1, 1 };
	m_List->ClearRenderTargetView( heap->GetCPUDescriptorHandleForHeapStart(), colour, 0, nullptr );
	Transition( a.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE );
	Transition( b.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_DEST );
	m_List->CopyResource( b.Get(), a.Get() );
	m_List->CopyResource( small.Get(), a.Get() ); // sizes differ: skipped
	Transition( b.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE );
	Transition( a.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_RENDER_TARGET );
	ExecuteAndWait();
	const auto pixels = ReadBack( b.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE );
	// Texel (23, 11) is the last of the 24 by 12 image, so a copy that stopped early would fail
	// here. Opaque blue reads as 0xFFFF0000 because red sits in the lowest byte.
	EXPECT_EQ( Texel( pixels, 24, 23, 11 ), 0xFFFF0000u );
	EXPECT_EQ( Texel( ReadBack( small.Get(), D3D12_RESOURCE_STATE_COPY_DEST ), 8, 0, 0 ), 0u );
}

// Width 100 needs padding after its 400-byte rows, width 256 gives 1024-byte rows that are already
// aligned, and 1 by 1 has a single 4-byte row.
INSTANTIATE_TEST_SUITE_P( Sizes, TextureRoundTrip, ::testing::Values( std::make_pair( 100u, 50u ), std::make_pair( 256u, 256u ), std::make_pair( 1u, 1u ) ) );

} // namespace d3d12::test
