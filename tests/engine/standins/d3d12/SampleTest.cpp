/*
 * Draws a 4 x 4 target from a 2 x 2 texture through static samplers and compares each pixel with a
 * value computed on the CPU. SetUp builds the pipeline and records the texture upload without
 * submitting it, so the first Draw sends that copy to the GPU together with its own commands. Draw
 * selects the shader's read path by pointing the root constant buffer at that mode's slot in the
 * upload buffer. PointTexel and LinearTexel predict the picture, and Near allows for small
 * rounding differences.
 */
#include "GpuFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace d3d12::test {

namespace {

// A full-screen triangle from the vertex id; no vertex buffer.
const char* kVS = R"(
float4 main( uint id : SV_VertexID ) : SV_Position {
	const float2 p = float2( ( id << 1 ) & 2, id & 2 );
	return float4( p * 2.0 - 1.0, 0.0, 1.0 );
}
)";
// Every pixel of the 4 x 4 target reads the 2 x 2 texture at its own centre, through one of three paths:
// Sample with the point sampler (shifted by whole turns, so wrapping must hold), SampleLevel with the
// linear sampler, and Sample with the linear sampler.
const char* kPS = R"(
Texture2D g_Texture : register( t0 );
SamplerState g_Point : register( s0 );
SamplerState g_Linear : register( s1 );
cbuffer Mode : register( b0 ) { uint g_uiMode; };
float4 main( float4 pos : SV_Position ) : SV_Target0 {
	const float2 uv = pos.xy / 4.0;
	if ( g_uiMode == 0 ) return g_Texture.Sample( g_Point, uv + float2( 1.0, -2.0 ) );
	if ( g_uiMode == 1 ) return g_Texture.SampleLevel( g_Linear, uv, 0 );
	return g_Texture.Sample( g_Linear, uv );
}
)";

// The pixel shader divides the position by a literal 4.0, so the two have to change together.
constexpr uint32_t kSize = 4;

// Texels: red rises along x, green along y, blue only in the far corner, alpha opaque.
constexpr uint32_t kTexels[2][2] = { { 0xFF000000, 0xFF0000FF }, { 0xFF00FF00, 0xFFFFFFFF } };

// Channel 0 is red in the low byte and channel 3 is alpha in the high byte: Channel( 0xFF00FF00, 1
// ) is 255.
uint8_t Channel( uint32_t uiPixel, int i ) { return uint8_t( ( uiPixel >> ( 8 * i ) ) & 0xFF ); }

// What a point sampler returns for pixel (x, y): the texel under its centre.
uint32_t PointTexel( uint32_t x, uint32_t y ) { return kTexels[y * 2 / kSize][x * 2 / kSize]; }

// What a linear sampler with clamped edges returns for pixel (x, y), per channel.
uint32_t LinearTexel( uint32_t x, uint32_t y ) {
	// Turns a pixel centre into the share of the second texel. Pixels 0 to 3 give -0.25, 0.25,
	// 0.75 and 1.25, which clamp to 0, 0.25, 0.75 and 1; the clamp is what models the clamped
	// edge.
	auto weight = []( uint32_t uiPixel ) { return std::clamp( ( uiPixel + 0.5f ) / kSize * 2.0f - 0.5f, 0.0f, 1.0f ); };
	const float fX = weight( x ), fY = weight( y );
	uint32_t uiResult = 0;
	for ( int c = 0; c < 4; ++c ) {
		const float fTop = Channel( kTexels[0][0], c ) * ( 1 - fX ) + Channel( kTexels[0][1], c ) * fX;
		const float fBottom = Channel( kTexels[1][0], c ) * ( 1 - fX ) + Channel( kTexels[1][1], c ) * fX;
		// For pixel (1, 1) both weights are 0.25: red and green come to 63.75 and round to 64,
		// blue to 15.9 and rounds to 16, alpha stays 255, so the result is 0xFF104040.
		uiResult |= uint32_t( std::lround( fTop * ( 1 - fY ) + fBottom * fY ) ) << ( 8 * c );
	}
	return uiResult;
}

// Accepts a difference of up to 2 in each channel, since hardware filters with weights of limited
// precision. The texel channels are 0 or 255, so this cannot hide a wrong texel under point
// sampling.
bool Near( uint32_t uiPixel, uint32_t uiWant ) {
	for ( int c = 0; c < 4; ++c ) {
		if ( std::abs( int( Channel( uiPixel, c ) ) - int( Channel( uiWant, c ) ) ) > 2 ) return false;
	}
	return true;
}

} // namespace

class SampleTest : public GpuTest {
protected:
	void SetUp() override {
		GpuTest::SetUp();
		if ( HasFatalFailure() ) return;
		// Root layout: mode constant b0, SRV table t0, static samplers s0 (point, wrap) and s1 (linear, clamp).
		D3D12_DESCRIPTOR_RANGE1 range;
		range.RangeType = D3D12_DESCRIPTOR_RANGE_TYPE_SRV;
		D3D12_ROOT_PARAMETER1 params[2];
		params[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
		params[0].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
		params[1].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
		// The range, parameters and samplers are only pointed at, so they must stay alive until
		// MakeRootSignature has read them.
		params[1].DescriptorTable = { 1, &range };
		params[1].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
		D3D12_STATIC_SAMPLER_DESC samplers[2];
		// Sets neither an address mode nor a register, so wrap and s0 rest on the initial values
		// of the struct.
		samplers[0].Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
		samplers[0].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
		samplers[1].Filter = D3D12_FILTER_MIN_MAG_MIP_LINEAR;
		// LinearTexel assumes clamping; with wrapping, the border pixels would take a quarter of
		// their value from the opposite edge.
		samplers[1].AddressU = samplers[1].AddressV = samplers[1].AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
		samplers[1].ComparisonFunc = D3D12_COMPARISON_FUNC_ALWAYS;
		samplers[1].ShaderRegister = 1;
		D3D12_ROOT_SIGNATURE_DESC1 rootDesc;
		rootDesc.NumParameters = 2;
		rootDesc.pParameters = params;
		rootDesc.NumStaticSamplers = 2;
		rootDesc.pStaticSamplers = samplers;
		rootDesc.Flags = 29;
		m_Root = MakeRootSignature( rootDesc );
		Ref<Blob> vs = Compile( kVS, "vs_5_1" ), ps = Compile( kPS, "ps_5_1" );
		ASSERT_TRUE( m_Root && vs && ps );
		D3D12_GRAPHICS_PIPELINE_STATE_DESC pso;
		pso.pRootSignature = m_Root.Get();
		pso.VS = { vs->GetBufferPointer(), vs->GetBufferSize() };
		pso.PS = { ps->GetBufferPointer(), ps->GetBufferSize() };
		pso.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
		pso.DepthStencilState.DepthEnable = false;
		pso.NumRenderTargets = 1;
		pso.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
		ASSERT_EQ( m_Device->CreateGraphicsPipelineState( &pso, &m_Pipeline ), S_OK );

		// The 2 x 2 texture, uploaded and made readable; the mode constants, one per 256 bytes.
		m_Texture = Texture( 2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, 0, D3D12_RESOURCE_STATE_COPY_DEST );
		// Layout: texel rows at 0 and 256, mode constants at 1024, 1280 and 1536. The last
		// 256-byte slot ends at 1792, within the 2048.
		m_Upload = Buffer( D3D12_HEAP_TYPE_UPLOAD, 2048, D3D12_RESOURCE_STATE_GENERIC_READ );
		uint8_t* pUpload = nullptr;
		ASSERT_EQ( m_Upload->Map( 0, nullptr, reinterpret_cast<void**>( &pUpload ) ), S_OK );
		// A row holds only 8 bytes, but Direct3D 12 wants row pitches in multiples of 256 for
		// buffer to texture copies.
		for ( int y = 0; y < 2; ++y ) std::memcpy( pUpload + y * 256, kTexels[y], 8 );
		for ( uint32_t uiMode = 0; uiMode < 3; ++uiMode ) std::memcpy( pUpload + 1024 + uiMode * 256, &uiMode, 4 );
		D3D12_TEXTURE_COPY_LOCATION dst, src;
		dst.pResource = m_Texture.Get();
		src.pResource = m_Upload.Get();
		src.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
		// The final 256 is the row pitch and has to equal the stride of the copy loop above.
		src.PlacedFootprint.Footprint = { DXGI_FORMAT_R8G8B8A8_UNORM, 2, 2, 1, 256 };
		m_List->CopyTextureRegion( &dst, 0, 0, 0, &src, nullptr );
		// Recorded after the copy and before any draw, because the pixel shader may read the
		// texture only in this state.
		Transition( m_Texture.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE );

		D3D12_DESCRIPTOR_HEAP_DESC heapDesc;
		heapDesc.NumDescriptors = 1;
		// Shaders reach the texture through this heap, so it must be shader visible. The render
		// target heap below is used through CPU handles and needs no such flag.
		heapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
		ASSERT_EQ( m_Device->CreateDescriptorHeap( &heapDesc, &m_Heap ), S_OK );
		D3D12_SHADER_RESOURCE_VIEW_DESC srv;
		srv.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
		srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
		m_Device->CreateShaderResourceView( m_Texture.Get(), &srv, m_Heap->GetCPUDescriptorHandleForHeapStart() );
		D3D12_DESCRIPTOR_HEAP_DESC rtvDesc;
		rtvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
		rtvDesc.NumDescriptors = 1;
		ASSERT_EQ( m_Device->CreateDescriptorHeap( &rtvDesc, &m_RtvHeap ), S_OK );
		// Draw records no barrier for the target, so it has to be in this state again whenever
		// Draw is called.
		m_Target = Texture( kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET );
		m_Device->CreateRenderTargetView( m_Target.Get(), nullptr, m_RtvHeap->GetCPUDescriptorHandleForHeapStart() );
	}
	void TearDown() override {
		// Released by hand because members otherwise live until the fixture's destructor, which
		// runs after GpuTest::TearDown.
		m_Target.Reset();
		m_RtvHeap.Reset();
		m_Heap.Reset();
		m_Upload.Reset();
		m_Texture.Reset();
		m_Pipeline.Reset();
		m_Root.Reset();
		GpuTest::TearDown();
	}

	// Draws the target with the given read path and returns its pixels.
	std::vector<uint8_t> Draw( uint32_t uiMode ) {
		// There is no clear: vertex ids 0, 1 and 2 give clip corners (-1, -1), (3, -1) and (-1,
		// 3), a triangle that covers the whole target, so nothing is left from an earlier mode.
		const D3D12_CPU_DESCRIPTOR_HANDLE rtv = m_RtvHeap->GetCPUDescriptorHandleForHeapStart();
		m_List->OMSetRenderTargets( 1, &rtv, false, nullptr );
		D3D12_VIEWPORT viewport{ 0, 0, float( kSize ), float( kSize ), 0, 1 };
		D3D12_RECT scissor{ 0, 0, int32_t( kSize ), int32_t( kSize ) };
		m_List->RSSetViewports( 1, &viewport );
		m_List->RSSetScissorRects( 1, &scissor );
		m_List->SetPipelineState( m_Pipeline.Get() );
		m_List->SetGraphicsRootSignature( m_Root.Get() );
		DescriptorHeap* heaps[] = { m_Heap.Get() };
		// The heap has to be bound before the table below, whose handle points into it.
		m_List->SetDescriptorHeaps( 1, heaps );
		// Mode 2, for example, reads its constant at 1024 + 512 = 1536.
		m_List->SetGraphicsRootConstantBufferView( 0, m_Upload->GetGPUVirtualAddress() + 1024 + uiMode * 256 );
		m_List->SetGraphicsRootDescriptorTable( 1, m_Heap->GetGPUDescriptorHandleForHeapStart() );
		m_List->IASetPrimitiveTopology( D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST );
		m_List->DrawInstanced( 3, 1, 0, 0 );
		ExecuteAndWait();
		return ReadBack( m_Target.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET );
	}

	Ref<RootSignature> m_Root;
	Ref<PipelineState> m_Pipeline;
	Ref<Resource> m_Texture, m_Upload, m_Target;
	Ref<DescriptorHeap> m_Heap, m_RtvHeap;
};

TEST_F( SampleTest, StaticSamplersFilterAndAddressAsDeclared ) {
	const struct {
		uint32_t uiMode;
		// Predicts the pixel at (x, y). PointTexel uses integer division, so pixels 0 and 1 map to
		// texel 0, and 2 and 3 to texel 1.
		uint32_t ( *pExpected )( uint32_t, uint32_t );
		const char* pName;
	} cases[] = {
		{ 0, PointTexel, "Sample, point, wrap" },
		{ 1, LinearTexel, "SampleLevel, linear, clamp" },
		{ 2, LinearTexel, "Sample, linear, clamp" },
	};
	for ( const auto& test : cases ) {
		// Two texels spread over four pixels is magnification, so Sample reads level 0 just as
		// SampleLevel does, and both linear modes share one prediction.
		const auto pixels = Draw( test.uiMode );
		for ( uint32_t y = 0; y < kSize; ++y ) {
			for ( uint32_t x = 0; x < kSize; ++x ) {
				const uint32_t uiPixel = Texel( pixels, kSize, x, y ), uiWant = test.pExpected( x, y );
				// EXPECT and not ASSERT, so that one run lists all the wrong pixels of all modes.
				EXPECT_TRUE( Near( uiPixel, uiWant ) ) << test.pName << " at (" << x << ", " << y << "): " << std::hex << uiPixel << " want " << uiWant;
			}
		}
	}
}

} // namespace d3d12::test
