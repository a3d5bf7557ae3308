/*
 * Draws one full-screen triangle with descriptor tables, a root view, root constants, a static
 * sampler and an input layout all in use, then compares three pixels with values worked out by
 * hand. One upload buffer, split into fixed sections, supplies the texture rows, the scale, the
 * integers and the vertices. Copies, state transitions and the draw go into the fixture's single
 * command list, which must be executed and waited for before the target is read back.
 */
#include "GpuFixture.h"

#include <cstdlib>

namespace d3d12::test {

namespace {

// Every kind of root parameter at once; each output channel comes from one of them.
const char* kVS = R"(
struct VSIn { float2 pos : POSITION; float2 uv : TEXCOORD0; float4 col : COLOR0; };
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; float4 col : COLOR0; };
VSOut main( VSIn i ) {
	VSOut o;
	o.pos = float4( i.pos, 0.0, 1.0 );
	o.uv = i.uv;
	o.col = i.col;
	return o;
}
)";
// Red needs the texture, the sampler and the root view, green the vertex colour, blue the root
// constants and alpha the writable buffer, so a wrong channel narrows down which binding failed.
const char* kPS = R"(
struct Scale { uint pad; float scale; };
Texture2D g_Texture : register( t0 );
StructuredBuffer<Scale> g_Scale : register( t1 );
RWBuffer<uint> g_Values : register( u0 );
SamplerState g_Point : register( s0 );
// Root constants are push constants; the HLSL front end rejects a register on them.
[[vk::push_constant]] cbuffer Constants { float4 g_Constants; };
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; float4 col : COLOR0; };
float4 main( VSOut i ) : SV_Target0 {
	float4 t = g_Texture.Sample( g_Point, i.uv );
	return float4( t.r * g_Scale[0].scale, i.col.g, g_Constants.y, g_Values[1] / 255.0 );
}
)";

// The layout must agree with the input elements: position at byte 0, texture coordinates at 8,
// colour at 16, and a stride of 20.
struct Vertex {
	float fX, fY, fU, fV;
	uint32_t uiColour;
};

// Compares channel by channel, with red in the lowest byte. A difference of 1 is allowed because
// values such as 0.5 * 255 = 127.5 may round either way. The casts to int keep the subtraction
// from wrapping when the pixel is darker than expected.
bool Near( uint32_t uiPixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a ) {
	const uint8_t want[4] = { r, g, b, a };
	for ( int i = 0; i < 4; ++i ) {
		if ( std::abs( int( ( uiPixel >> ( 8 * i ) ) & 0xFF ) - int( want[i] ) ) > 1 ) return false;
	}
	return true;
}

} // namespace

using BindingTest = GpuTest;

TEST_F( BindingTest, TablesRootViewsConstantsSamplersAndInputLayout ) {
	// Root layout: SRV table t0, UAV table u0, root SRV t1, four constants at b1, a static point sampler s0.
	D3D12_DESCRIPTOR_RANGE1 srvRange, uavRange;
	srvRange.RangeType = D3D12_DESCRIPTOR_RANGE_TYPE_SRV;
	uavRange.RangeType = D3D12_DESCRIPTOR_RANGE_TYPE_UAV;
	D3D12_ROOT_PARAMETER1 params[4];
	params[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
	// Only a pointer to the range is stored, so both ranges must outlive the call to
	// MakeRootSignature.
	params[0].DescriptorTable = { 1, &srvRange };
	params[0].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
	params[1].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
	params[1].DescriptorTable = { 1, &uavRange };
	params[2].ParameterType = D3D12_ROOT_PARAMETER_TYPE_SRV;
	// Register 1 keeps this view apart from the texture, which has t0 through the first table.
	params[2].Descriptor.ShaderRegister = 1;
	params[2].Descriptor.Flags = D3D12_ROOT_DESCRIPTOR_FLAG_DATA_VOLATILE;
	params[3].ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
	// Register 1, space 0, four 32-bit values: the 16 bytes of the shader's one float4.
	params[3].Constants = { 1, 0, 4 };
	D3D12_STATIC_SAMPLER_DESC sampler;
	sampler.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
	D3D12_ROOT_SIGNATURE_DESC1 rootDesc;
	rootDesc.NumParameters = 4;
	rootDesc.pParameters = params;
	rootDesc.NumStaticSamplers = 1;
	rootDesc.pStaticSamplers = &sampler;
	rootDesc.Flags = 29;
	Ref<RootSignature> root = MakeRootSignature( rootDesc );
	Ref<Blob> vs = Compile( kVS, "vs_5_1" ), ps = Compile( kPS, "ps_5_1" );
	ASSERT_TRUE( root && vs && ps );

	// The input layout lists the elements in another order than the shader declares them.
	const D3D12_INPUT_ELEMENT_DESC elements[] = {
		{ "COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 16, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0 },
		{ "POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0 },
		{ "TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0 },
	};
	D3D12_GRAPHICS_PIPELINE_STATE_DESC pso;
	pso.pRootSignature = root.Get();
	pso.VS = { vs->GetBufferPointer(), vs->GetBufferSize() };
	pso.PS = { ps->GetBufferPointer(), ps->GetBufferSize() };
	// Elements are matched to shader inputs by semantic name and index. Pairing them by position
	// in the list would feed the colour bytes into the vertex position.
	pso.InputLayout = { elements, 3 };
	pso.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
	pso.DepthStencilState.DepthEnable = false;
	pso.NumRenderTargets = 1;
	pso.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
	Ref<PipelineState> pipeline;
	ASSERT_EQ( m_Device->CreateGraphicsPipelineState( &pso, &pipeline ), S_OK );

	// Resources: a red 2x2 texture, a structured buffer with scale 0.5, a uint buffer, a full-screen triangle.
	Ref<Resource> texture = Texture( 2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, 0, D3D12_RESOURCE_STATE_COPY_DEST );
	// Sections of the upload buffer: texture rows at 0 and 256, the scale at 1024, the integers at
	// 2048 and the vertices at 3072. The copies and views below repeat these offsets, so they must
	// change together.
	Ref<Resource> upload = Buffer( D3D12_HEAP_TYPE_UPLOAD, 4096, D3D12_RESOURCE_STATE_GENERIC_READ );
	uint8_t* pUpload = nullptr;
	ASSERT_EQ( upload->Map( 0, nullptr, reinterpret_cast<void**>( &pUpload ) ), S_OK );
	// A row holds only 8 bytes, but D3D12 wants rows of texture data 256 bytes apart, which the
	// footprint's pitch below repeats.
	for ( int i = 0; i < 2; ++i ) std::memcpy( pUpload + i * 256, "\xFF\x00\x00\xFF\xFF\x00\x00\xFF", 8 );
	// The padding is not zero, so a shader reading the scale from the wrong offset would not get
	// 0.5.
	const struct { uint32_t uiPad; float fScale; } scale{ 7, 0.5f };
	std::memcpy( pUpload + 1024, &scale, sizeof( scale ) );
	// The shader reads element 1. Reading element 0 by mistake would give an alpha of 0 instead of
	// 255.
	const uint32_t values[2] = { 0, 255 };
	std::memcpy( pUpload + 2048, values, sizeof( values ) );
	// The triangle reaches out to 3 on both axes so that it covers the whole -1 to 1 square.
	// Texture coordinates run to 2 at the far corners and so stay within 0 to 1 on screen.
	const Vertex vertices[3] = { { -1, -1, 0, 0, 0xFF00FF00 }, { -1, 3, 0, 2, 0xFF00FF00 }, { 3, -1, 2, 0, 0xFF00FF00 } };
	std::memcpy( pUpload + 3072, vertices, sizeof( vertices ) );
	Ref<Resource> valueBuffer = Buffer( D3D12_HEAP_TYPE_DEFAULT, 256, D3D12_RESOURCE_STATE_COPY_DEST );
	m_List->CopyBufferRegion( valueBuffer.Get(), 0, upload.Get(), 2048, 8 );
	D3D12_TEXTURE_COPY_LOCATION dst, src;
	dst.pResource = texture.Get();
	src.pResource = upload.Get();
	src.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
	src.PlacedFootprint.Footprint = { DXGI_FORMAT_R8G8B8A8_UNORM, 2, 2, 1, 256 };
	m_List->CopyTextureRegion( &dst, 0, 0, 0, &src, nullptr );
	// Both resources were just copy destinations. They must change state after the copies and
	// before the draw that reads them.
	Transition( texture.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE );
	Transition( valueBuffer.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_UNORDERED_ACCESS );

	D3D12_DESCRIPTOR_HEAP_DESC heapDesc;
	heapDesc.NumDescriptors = 2;
	heapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
	Ref<DescriptorHeap> heap;
	ASSERT_EQ( m_Device->CreateDescriptorHeap( &heapDesc, &heap ), S_OK );
	// The distance between descriptors depends on the device, so it is queried. The same step
	// places the buffer view in slot 1 here and selects that slot for the second table later.
	const uint32_t uiStep = m_Device->GetDescriptorHandleIncrementSize( D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV );
	D3D12_SHADER_RESOURCE_VIEW_DESC srv;
	srv.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
	srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
	m_Device->CreateShaderResourceView( texture.Get(), &srv, heap->GetCPUDescriptorHandleForHeapStart() );
	D3D12_UNORDERED_ACCESS_VIEW_DESC uav;
	uav.Format = DXGI_FORMAT_R32_UINT;
	uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
	// 64 elements of 4 bytes span the whole 256-byte buffer, though only the first two are filled.
	uav.Buffer.NumElements = 64;
	m_Device->CreateUnorderedAccessView( valueBuffer.Get(), nullptr, &uav, { heap->GetCPUDescriptorHandleForHeapStart().ptr + uiStep } );

	D3D12_DESCRIPTOR_HEAP_DESC rtvDesc;
	rtvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
	rtvDesc.NumDescriptors = 1;
	Ref<DescriptorHeap> rtvHeap;
	ASSERT_EQ( m_Device->CreateDescriptorHeap( &rtvDesc, &rtvHeap ), S_OK );
	Ref<Resource> target = Texture( 16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET );
	const D3D12_CPU_DESCRIPTOR_HANDLE rtv = rtvHeap->GetCPUDescriptorHandleForHeapStart();
	m_Device->CreateRenderTargetView( target.Get(), nullptr, rtv );

	m_List->OMSetRenderTargets( 1, &rtv, false, nullptr );
	D3D12_VIEWPORT viewport{ 0, 0, 16, 16, 0, 1 };
	D3D12_RECT scissor{ 0, 0, 16, 16 };
	m_List->RSSetViewports( 1, &viewport );
	m_List->RSSetScissorRects( 1, &scissor );
	m_List->SetPipelineState( pipeline.Get() );
	// The root signature is set before any root argument, because changing it discards the
	// arguments already bound. The heap likewise has to be bound before tables that point into it.
	m_List->SetGraphicsRootSignature( root.Get() );
	DescriptorHeap* heaps[] = { heap.Get() };
	m_List->SetDescriptorHeaps( 1, heaps );
	const D3D12_GPU_DESCRIPTOR_HANDLE table = heap->GetGPUDescriptorHandleForHeapStart();
	m_List->SetGraphicsRootDescriptorTable( 0, table );
	m_List->SetGraphicsRootDescriptorTable( 1, { table.ptr + uiStep } );
	// A root view takes a GPU address directly and needs no descriptor. The upload buffer can be
	// read in place, so the scale is never copied.
	m_List->SetGraphicsRootShaderResourceView( 2, upload->GetGPUVirtualAddress() + 1024 );
	const float constant = 0.25f;
	// Writes one value at offset 1, which is g_Constants.y. The other three are left unset, and
	// the shader does not read them.
	m_List->SetGraphicsRoot32BitConstants( 3, 1, &constant, 1 );
	// The view covers 3 vertices of 20 bytes, 60 bytes in all.
	const D3D12_VERTEX_BUFFER_VIEW vbv{ upload->GetGPUVirtualAddress() + 3072, sizeof( vertices ), sizeof( Vertex ) };
	m_List->IASetVertexBuffers( 0, 1, &vbv );
	m_List->IASetPrimitiveTopology( D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST );
	m_List->DrawInstanced( 3, 1, 0, 0 );
	ExecuteAndWait();
	const auto pixels = ReadBack( target.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET );
	// Samples the first pixel, one near the middle and the last. 7 * 16 + 9 = 121 is row 7, column
	// 9 of the 16-pixel-wide target, found at byte 484 of the data read back.
	for ( uint32_t uiAt : { 0u, 7u * 16 + 9, 255u } ) {
		uint32_t uiPixel;
		std::memcpy( &uiPixel, pixels.data() + uiAt * 4, 4 );
		// Red is 1.0 * 0.5, about 128; green is the vertex colour's 255; blue is 0.25 * 255 =
		// 63.75, about 64; alpha is 255 / 255, fully opaque.
		EXPECT_TRUE( Near( uiPixel, 128, 255, 64, 255 ) ) << std::hex << uiPixel << " at " << std::dec << uiAt;
	}
}

} // namespace d3d12::test
