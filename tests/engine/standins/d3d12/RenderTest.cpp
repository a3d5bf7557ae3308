/*
 * Clears and draws into small render targets through the Direct3D 12 interface and compares single
 * texels, read back to the CPU, with packed colours. Tests that draw call MakeColourPipeline
 * first, because it creates the root signature, pipeline and colour buffer that DrawTriangle
 * binds. The clear and draw commands go into the shared m_List and reach the GPU only at
 * ExecuteAndWait, so ReadBack comes after it and is told the state the target was left in. The
 * last test works the other way round: it names a wrong state on purpose and counts the validation
 * messages.
 */
#include "GpuFixture.h"

namespace d3d12::test {

namespace {

// Side of the square targets. The texels checked below are worked out for 64, so a new size means
// recomputing them.
constexpr uint32_t kSize = 64;
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000; // RGBA bytes, red lowest

// A triangle from SV_VertexID in Direct3D clip space, coloured from the constant buffer at b0.
const char* kTriangleVS = R"(
float4 main( uint id : SV_VertexID ) : SV_Position {
	// Clockwise on screen (Direct3D's front face): top centre, bottom right, bottom left; upper half only.
	float2 p[3] = { float2( 0.0, 1.0 ), float2( 0.5, 0.0 ), float2( -0.5, 0.0 ) };
	return float4( p[id], 0.5, 1.0 );
}
)";
const char* kColourPS = R"(
cbuffer Colour : register( b0 ) { float4 g_Colour; };
float4 main() : SV_Target0 { return g_Colour; }
)";

} // namespace

class RenderTest : public GpuTest {
protected:
	void SetUp() override {
		GpuTest::SetUp();
		// A failed ASSERT in the base SetUp returns only from that function, so without this check
		// the code below would go on with a fixture that is not ready.
		if ( HasFatalFailure() ) return;
		D3D12_DESCRIPTOR_HEAP_DESC rtv;
		rtv.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
		// Two slots, because the swap chain test keeps a view of both back buffers at once.
		rtv.NumDescriptors = 2;
		ASSERT_EQ( m_Device->CreateDescriptorHeap( &rtv, &m_RtvHeap ), S_OK );
	}

	// The distance between descriptors depends on the device, so slot i is found with the queried
	// increment and not with a sizeof. Only 0 and 1 are valid, and nothing checks it here.
	D3D12_CPU_DESCRIPTOR_HANDLE Rtv( uint32_t i ) {
		D3D12_CPU_DESCRIPTOR_HANDLE handle = m_RtvHeap->GetCPUDescriptorHandleForHeapStart();
		handle.ptr += i * m_Device->GetDescriptorHandleIncrementSize( D3D12_DESCRIPTOR_HEAP_TYPE_RTV );
		return handle;
	}

	// A pipeline drawing kTriangleVS in one colour from a root CBV.
	void MakeColourPipeline( D3D12_CULL_MODE eCull ) {
		D3D12_ROOT_PARAMETER1 param;
		param.ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
		param.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
		D3D12_ROOT_SIGNATURE_DESC1 desc;
		desc.NumParameters = 1;
		desc.pParameters = &param;
		m_Root = MakeRootSignature( desc );
		Ref<Blob> vs = Compile( kTriangleVS, "vs_5_0" ), ps = Compile( kColourPS, "ps_5_0" );
		// ASSERT macros leave the enclosing function with a plain return, which is why this helper
		// and SetUp return void.
		ASSERT_TRUE( m_Root && vs && ps );
		D3D12_GRAPHICS_PIPELINE_STATE_DESC pso;
		pso.pRootSignature = m_Root.Get();
		pso.VS = { vs->GetBufferPointer(), vs->GetBufferSize() };
		pso.PS = { ps->GetBufferPointer(), ps->GetBufferSize() };
		// The one state the tests vary: BACK keeps the clockwise triangle, FRONT removes it and
		// NONE takes winding out of the result.
		pso.RasterizerState.CullMode = eCull;
		// DrawTriangle binds no depth buffer, so depth testing has to be off.
		pso.DepthStencilState.DepthEnable = false;
		pso.NumRenderTargets = 1;
		// Must match the format of the targets drawn to, here both the plain textures and the swap
		// chain buffers.
		pso.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
		ASSERT_EQ( m_Device->CreateGraphicsPipelineState( &pso, &m_Pipeline ), S_OK );
		// Constant buffer views work in units of 256 bytes, though the shader reads only the first
		// 16. Resources in an upload heap have to be in GENERIC_READ.
		m_Colour = Buffer( D3D12_HEAP_TYPE_UPLOAD, 256, D3D12_RESOURCE_STATE_GENERIC_READ );
		float* pColour = nullptr;
		ASSERT_EQ( m_Colour->Map( 0, nullptr, reinterpret_cast<void**>( &pColour ) ), S_OK );
		// The floats 0, 1, 0, 1 are stored in the target as bytes 00 FF 00 FF, which reads back as
		// kGreen.
		const float green[4] = { 0, 1, 0, 1 };
		std::memcpy( pColour, green, sizeof( green ) );
	}

	// Only records; the caller must already have the target in RENDER_TARGET state and must call
	// ExecuteAndWait afterwards.
	void DrawTriangle( D3D12_CPU_DESCRIPTOR_HANDLE rtv ) {
		m_List->OMSetRenderTargets( 1, &rtv, false, nullptr );
		// Maps clip y = 1 to row 0 and y = 0 to row 32, so the corners land at (32, 0), (48, 32)
		// and (16, 32) in pixels.
		D3D12_VIEWPORT viewport{ 0, 0, float( kSize ), float( kSize ), 0, 1 };
		// Direct3D 12 has scissoring on at all times, so a draw without a rectangle set would
		// produce nothing.
		D3D12_RECT scissor{ 0, 0, int32_t( kSize ), int32_t( kSize ) };
		m_List->RSSetViewports( 1, &viewport );
		m_List->RSSetScissorRects( 1, &scissor );
		m_List->SetPipelineState( m_Pipeline.Get() );
		// Has to come before the constant buffer call, whose index 0 refers to a parameter of this
		// root signature.
		m_List->SetGraphicsRootSignature( m_Root.Get() );
		m_List->SetGraphicsRootConstantBufferView( 0, m_Colour->GetGPUVirtualAddress() );
		m_List->IASetPrimitiveTopology( D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST );
		m_List->DrawInstanced( 3, 1, 0, 0 );
	}

	Ref<DescriptorHeap> m_RtvHeap;
	// These three stay null until MakeColourPipeline has run; the clear tests never need them.
	Ref<RootSignature> m_Root;
	Ref<PipelineState> m_Pipeline;
	Ref<Resource> m_Colour;
};

TEST_F( RenderTest, ClearRenderTargetWholeAndRectangles ) {
	Ref<Resource> target = Texture( kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET );
	// With a null description the view takes its format from the resource.
	m_Device->CreateRenderTargetView( target.Get(), nullptr, Rtv( 0 ) );
	const float red[4] = { 1, 0, 0, 1 }, blue[4] = { 0, 0, 1, 1 };
	m_List->ClearRenderTargetView( Rtv( 0 ), red, 0, nullptr );
	const D3D12_RECT rects[2] = { { 0, 0, 8, 8 }, { 60, 60, 200, 200 } }; // the second is clipped to the target
	// Right and bottom edges are exclusive: the first rectangle covers texels 0 to 7, so (8, 8)
	// stays red, and the second is cut down to 60 to 63, so (63, 63) turns blue.
	m_List->ClearRenderTargetView( Rtv( 0 ), blue, 2, rects );
	ExecuteAndWait();
	const auto pixels = ReadBack( target.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET );
	EXPECT_EQ( Texel( pixels, kSize, 3, 3 ), kBlue );
	EXPECT_EQ( Texel( pixels, kSize, 8, 8 ), kRed );
	EXPECT_EQ( Texel( pixels, kSize, 63, 63 ), kBlue );
	EXPECT_EQ( Texel( pixels, kSize, 32, 32 ), kRed );
}

TEST_F( RenderTest, R32FloatTargetKeepsTheClearValue ) {
	Ref<Resource> target = Texture( 8, 8, DXGI_FORMAT_R32_FLOAT, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET );
	m_Device->CreateRenderTargetView( target.Get(), nullptr, Rtv( 0 ) );
	// A one-channel target takes only the first component; a 9 in the result would mean that the
	// wrong one was used.
	const float value[4] = { 0.25f, 9, 9, 9 };
	m_List->ClearRenderTargetView( Rtv( 0 ), value, 0, nullptr );
	ExecuteAndWait();
	const auto pixels = ReadBack( target.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET );
	float fValue;
	// Byte 36 is texel 9, which is (1, 1) in packed rows of 8, so the check also depends on the
	// second row. 0.25 is exact in binary, hence the plain equality.
	std::memcpy( &fValue, pixels.data() + 4 * 9, 4 );
	EXPECT_EQ( fValue, 0.25f );
}

// Direct3D conventions: +y is up in clip space, clockwise triangles are front faces.
TEST_F( RenderTest, TriangleLandsInTheUpperHalfAndIsFrontFacing ) {
	MakeColourPipeline( D3D12_CULL_MODE_BACK );
	Ref<Resource> target = Texture( kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET );
	m_Device->CreateRenderTargetView( target.Get(), nullptr, Rtv( 0 ) );
	// Alpha is 0 too, so an untouched texel reads as 0 and cannot be mistaken for a drawn one.
	const float black[4] = { 0, 0, 0, 0 };
	m_List->ClearRenderTargetView( Rtv( 0 ), black, 0, nullptr );
	DrawTriangle( Rtv( 0 ) );
	ExecuteAndWait();
	const auto pixels = ReadBack( target.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET );
	EXPECT_EQ( Texel( pixels, kSize, 32, 24 ), kGreen ); // inside, upper half
	// With y flipped the triangle would cover this texel, so the check catches a wrong clip space
	// direction.
	EXPECT_EQ( Texel( pixels, kSize, 32, 40 ), 0u );     // lower half stays clear
	// In the upper half but outside the slanted edge: near row 2 the triangle is only about 2
	// texels wide around x = 32.
	EXPECT_EQ( Texel( pixels, kSize, 2, 2 ), 0u );
}

TEST_F( RenderTest, CullingFrontFacesHidesTheClockwiseTriangle ) {
	MakeColourPipeline( D3D12_CULL_MODE_FRONT );
	Ref<Resource> target = Texture( kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET );
	m_Device->CreateRenderTargetView( target.Get(), nullptr, Rtv( 0 ) );
	const float black[4] = { 0, 0, 0, 0 };
	m_List->ClearRenderTargetView( Rtv( 0 ), black, 0, nullptr );
	DrawTriangle( Rtv( 0 ) );
	ExecuteAndWait();
	// The same texel is green under back-face culling, so a 0 here shows that culling removed the
	// triangle.
	EXPECT_EQ( Texel( ReadBack( target.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET ), kSize, 32, 24 ), 0u );
}

TEST_F( RenderTest, OffscreenSwapChainDrawAndFlip ) {
	MakeColourPipeline( D3D12_CULL_MODE_NONE );
	DXGI_SWAP_CHAIN_DESC1 desc;
	desc.Width = kSize;
	desc.Height = kSize;
	Ref<DXGISwapChain> swapChain;
	ASSERT_EQ( m_Factory->CreateSwapChainOffscreen( m_Queue.Get(), &desc, &swapChain ), S_OK );
	Ref<Resource> buffers[2];
	ASSERT_EQ( swapChain->GetBuffer( 0, &buffers[0] ), S_OK );
	ASSERT_EQ( swapChain->GetBuffer( 1, &buffers[1] ), S_OK );
	// Two buffers give the valid indices 0 and 1, so 2 must be refused.
	EXPECT_EQ( swapChain->GetBuffer( 2, &buffers[1] ), DXGI_ERROR_INVALID_CALL );
	// Fetched again because the refused call was handed the same pointer, and the rest of the test
	// needs buffer 1.
	ASSERT_EQ( swapChain->GetBuffer( 1, &buffers[1] ), S_OK );
	m_Device->CreateRenderTargetView( buffers[0].Get(), nullptr, Rtv( 0 ) );
	m_Device->CreateRenderTargetView( buffers[1].Get(), nullptr, Rtv( 1 ) );

	// Frame 1 into buffer 0: triangle over blue; frame 2 into buffer 1: red only.
	const float blue[4] = { 0, 0, 1, 1 }, red[4] = { 1, 0, 0, 1 };
	EXPECT_EQ( swapChain->GetCurrentBackBufferIndex(), 0u );
	// A back buffer rests in PRESENT: it has to leave that state before the clear and be back in
	// it before Present.
	Transition( buffers[0].Get(), D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET );
	m_List->ClearRenderTargetView( Rtv( 0 ), blue, 0, nullptr );
	DrawTriangle( Rtv( 0 ) );
	Transition( buffers[0].Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT );
	ExecuteAndWait();
	ASSERT_EQ( swapChain->Present( 1, 0 ), S_OK );
	EXPECT_EQ( swapChain->GetCurrentBackBufferIndex(), 1u );
	Transition( buffers[1].Get(), D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET );
	m_List->ClearRenderTargetView( Rtv( 1 ), red, 0, nullptr );
	Transition( buffers[1].Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT );
	ExecuteAndWait();
	ASSERT_EQ( swapChain->Present( 0, 0 ), S_OK );
	EXPECT_EQ( swapChain->GetCurrentBackBufferIndex(), 0u );

	const auto first = ReadBack( buffers[0].Get(), D3D12_RESOURCE_STATE_PRESENT );
	const auto second = ReadBack( buffers[1].Get(), D3D12_RESOURCE_STATE_PRESENT );
	EXPECT_EQ( Texel( first, kSize, 32, 24 ), kGreen );
	// Row 50 lies below the triangle's base at row 32, so the blue clear shows through.
	EXPECT_EQ( Texel( first, kSize, 32, 50 ), kBlue );
	EXPECT_EQ( Texel( second, kSize, 32, 24 ), kRed );

	// Resizing gives new buffers of the new size.
	ASSERT_EQ( swapChain->ResizeBuffers( 2, 32, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 0 ), S_OK );
	Ref<Resource> resized;
	ASSERT_EQ( swapChain->GetBuffer( 0, &resized ), S_OK );
	EXPECT_EQ( resized->GetDesc().Width, 32u );
	EXPECT_EQ( resized->GetDesc().Height, 16u );
	EXPECT_EQ( swapChain->GetCurrentBackBufferIndex(), 0u );

	// A resize that cannot be served leaves no buffers: presenting then fails instead of crashing.
	resized.Reset();
	// 1 << 20 is 1048576 texels, far above the 16384 that Direct3D 12 allows for a 2D texture
	// side.
	EXPECT_EQ( swapChain->ResizeBuffers( 2, 1u << 20, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 0 ), E_INVALIDARG );
	EXPECT_EQ( swapChain->Present( 0, 0 ), DXGI_ERROR_INVALID_CALL );
	EXPECT_EQ( swapChain->GetBuffer( 0, &resized ), DXGI_ERROR_INVALID_CALL );
}

TEST_F( RenderTest, ValidationErrorsAreReported ) {
	// The fixture's handler fails the test; count instead, to see that errors do arrive.
	uint32_t uiErrors = 0;
	SetValidationMessageHandler( [&]( const char* ) { ++uiErrors; } );
	Ref<Resource> target = Texture( 8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET );
	ReadBack( target.Get(), D3D12_RESOURCE_STATE_COPY_DEST ); // a barrier from the wrong state
	// Not an exact count, since one wrong barrier may cause several messages.
	EXPECT_GT( uiErrors, 0u );
}

} // namespace d3d12::test
