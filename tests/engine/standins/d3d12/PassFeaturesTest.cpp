/*
 * Runs small draws and one compute dispatch through complete pipelines and checks single texels or
 * buffer values against results worked out by hand. Each test builds a root signature and shaders,
 * then the pipeline, then the resources and their views, and only then records commands on the
 * fixture's list. The two drawing tests cover depth testing, blending, a second render target and
 * depth written by the pixel shader. The compute test covers a typed buffer view and root
 * constants. Formats and root parameter indices must agree between pipeline, views and commands.
 */
#include "GpuFixture.h"

namespace d3d12::test {

namespace {

// Two quads (as triangle strips) from SV_VertexID/SV_InstanceID: instance 0 far and red, instance 1 near and
// half-transparent green; both cover the left three quarters of the target.
const char* kVS = R"(
struct VSOut { float4 pos : SV_Position; float4 col : COLOR0; };
VSOut main( uint v : SV_VertexID, uint i : SV_InstanceID ) {
	float2 corner = float2( ( v & 1 ) ? 0.5 : -1.0, ( v & 2 ) ? -1.0 : 1.0 );
	VSOut o;
	o.pos = float4( corner, i == 0 ? 0.8 : 0.2, 1.0 );
	o.col = i == 0 ? float4( 1, 0, 0, 1 ) : float4( 0, 1, 0, 0.5 );
	return o;
}
)";
// Besides the colour, writes the fragment's own depth to the second target. The viewport maps
// depth to 0..1 unchanged, so the near quad stores 0.2 there.
const char* kPS = R"(
struct VSOut { float4 pos : SV_Position; float4 col : COLOR0; };
struct PSOut { float4 colour : SV_Target0; float depth : SV_Target1; };
PSOut main( VSOut i ) {
	PSOut o;
	o.colour = i.col;
	o.depth = i.pos.z;
	return o;
}
)";

} // namespace

using PassFeaturesTest = GpuTest;

// Depth test LESS, two render targets (RGBA8 and R32_FLOAT) and alpha blending in one pass.
TEST_F( PassFeaturesTest, DepthTwoTargetsAndBlending ) {
	// Left without parameters, because the shaders read nothing but system values and interpolated
	// data.
	D3D12_ROOT_SIGNATURE_DESC1 rootDesc;
	Ref<RootSignature> root = MakeRootSignature( rootDesc );
	Ref<Blob> vs = Compile( kVS, "vs_5_1" ), ps = Compile( kPS, "ps_5_1" );
	ASSERT_TRUE( root && vs && ps );
	D3D12_GRAPHICS_PIPELINE_STATE_DESC pso;
	pso.pRootSignature = root.Get();
	pso.VS = { vs->GetBufferPointer(), vs->GetBufferSize() };
	pso.PS = { ps->GetBufferPointer(), ps->GetBufferSize() };
	// Culling is off so that the winding of the strip's triangles does not matter.
	pso.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
	// Without independent blending, the settings of target 0 would apply to target 1 as well, and
	// the distance would be blended instead of stored as written.
	pso.BlendState.IndependentBlendEnable = true;
	pso.BlendState.RenderTarget[0].BlendEnable = true;
	// Result is source * alpha + destination * (1 - alpha). Green at alpha 0.5 over black gives
	// 0.5, which is stored as about 128.
	pso.BlendState.RenderTarget[0].SrcBlend = D3D12_BLEND_SRC_ALPHA;
	pso.BlendState.RenderTarget[0].DestBlend = D3D12_BLEND_INV_SRC_ALPHA;
	pso.NumRenderTargets = 2;
	pso.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
	pso.RTVFormats[1] = DXGI_FORMAT_R32_FLOAT;
	pso.DSVFormat = DXGI_FORMAT_D32_FLOAT;
	Ref<PipelineState> pipeline;
	ASSERT_EQ( m_Device->CreateGraphicsPipelineState( &pso, &pipeline ), S_OK );

	constexpr uint32_t kSize = 32;
	Ref<Resource> colour = Texture( kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET );
	Ref<Resource> distance = Texture( kSize, kSize, DXGI_FORMAT_R32_FLOAT, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET );
	Ref<Resource> depth = Texture( kSize, kSize, DXGI_FORMAT_D32_FLOAT, D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL, D3D12_RESOURCE_STATE_DEPTH_WRITE );
	D3D12_DESCRIPTOR_HEAP_DESC rtvDesc;
	rtvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
	rtvDesc.NumDescriptors = 2;
	D3D12_DESCRIPTOR_HEAP_DESC dsvDesc;
	dsvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_DSV;
	dsvDesc.NumDescriptors = 1;
	Ref<DescriptorHeap> rtvHeap, dsvHeap;
	ASSERT_EQ( m_Device->CreateDescriptorHeap( &rtvDesc, &rtvHeap ), S_OK );
	ASSERT_EQ( m_Device->CreateDescriptorHeap( &dsvDesc, &dsvHeap ), S_OK );
	const D3D12_CPU_DESCRIPTOR_HANDLE rtv0 = rtvHeap->GetCPUDescriptorHandleForHeapStart();
	// Has to be the slot directly after rtv0: OMSetRenderTargets below receives only rtv0 and
	// finds the second view by stepping one descriptor on.
	const D3D12_CPU_DESCRIPTOR_HANDLE rtv1{ rtv0.ptr + m_Device->GetDescriptorHandleIncrementSize( D3D12_DESCRIPTOR_HEAP_TYPE_RTV ) };
	const D3D12_CPU_DESCRIPTOR_HANDLE dsv = dsvHeap->GetCPUDescriptorHandleForHeapStart();
	m_Device->CreateRenderTargetView( colour.Get(), nullptr, rtv0 );
	m_Device->CreateRenderTargetView( distance.Get(), nullptr, rtv1 );
	D3D12_DEPTH_STENCIL_VIEW_DESC dsvView;
	dsvView.Format = DXGI_FORMAT_D32_FLOAT;
	m_Device->CreateDepthStencilView( depth.Get(), &dsvView, dsv );

	const float black[4] = { 0, 0, 0, 1 }, zero[4] = { 0, 0, 0, 0 };
	m_List->ClearRenderTargetView( rtv0, black, 0, nullptr );
	m_List->ClearRenderTargetView( rtv1, zero, 0, nullptr );
	// Cleared to the far end of the range, so the first quad at 0.2 passes LESS.
	m_List->ClearDepthStencilView( dsv, D3D12_CLEAR_FLAG_DEPTH, 1.0f, 0, 0, nullptr );
	m_List->OMSetRenderTargets( 2, &rtv0, true, &dsv ); // one handle to a range of two
	D3D12_VIEWPORT viewport{ 0, 0, float( kSize ), float( kSize ), 0, 1 };
	D3D12_RECT scissor{ 0, 0, int32_t( kSize ), int32_t( kSize ) };
	m_List->RSSetViewports( 1, &viewport );
	m_List->RSSetScissorRects( 1, &scissor );
	m_List->SetPipelineState( pipeline.Get() );
	m_List->SetGraphicsRootSignature( root.Get() );
	m_List->IASetPrimitiveTopology( D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP );
	// The near quad first, then the far one: the depth test must reject the far one.
	m_List->DrawInstanced( 4, 1, 0, 1 );
	// The last argument is the first instance, and the vertex shader picks its quad from
	// SV_InstanceID, so the test relies on that ID including it. Value 0 selects the red quad at
	// depth 0.8, which fails LESS against the 0.2 already stored.
	m_List->DrawInstanced( 4, 1, 0, 0 );
	ExecuteAndWait();

	const auto colours = ReadBack( colour.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET );
	const auto distances = ReadBack( distance.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET );
	// The quads end at x = 0.5 in clip space, which is column (0.5 + 1) / 2 * 32 = 24. Column 8 is
	// therefore inside and column 30 outside.
	const uint32_t uiInside = Texel( colours, kSize, 8, 16 );
	EXPECT_NEAR( int( uiInside & 0xFF ), 0, 1 );                 // the far red quad was rejected
	EXPECT_NEAR( int( ( uiInside >> 8 ) & 0xFF ), 128, 1 );      // green at 50% over black
	EXPECT_EQ( Texel( colours, kSize, 30, 16 ), 0xFF000000u );   // outside both quads
	float fDistance;
	// Row 16, column 8 is texel 16 * 32 + 8 = 520, at byte 2080. The float is copied out because
	// the read-back data is a byte vector.
	std::memcpy( &fDistance, distances.data() + ( 16 * kSize + 8 ) * 4, 4 );
	// A value of 0.8 here would mean that the rejected far quad had still written to the second
	// target.
	EXPECT_NEAR( fDistance, 0.2f, 1e-5f );
	std::memcpy( &fDistance, distances.data() + ( 16 * kSize + 30 ) * 4, 4 );
	// Outside the quads the clear value remains, so the comparison can be exact.
	EXPECT_EQ( fDistance, 0.0f );
}

TEST_F( PassFeaturesTest, PixelShaderDepthOutputIsTested ) {
	// A full-screen triangle at depth 0.9 whose pixel shader writes depth 0.1 on the left half only, drawn
	// over a cleared depth of 0.5: only the left half passes LESS.
	D3D12_ROOT_SIGNATURE_DESC1 rootDesc;
	Ref<RootSignature> root = MakeRootSignature( rootDesc );
	// The corners are (-1, 1), (3, 1) and (-1, -3), so one oversized triangle covers the whole
	// target and no diagonal edge crosses it.
	Ref<Blob> vs = Compile( R"(
float4 main( uint v : SV_VertexID ) : SV_Position {
	float2 p = float2( ( v == 1 ) ? 3.0 : -1.0, ( v == 2 ) ? -3.0 : 1.0 );
	return float4( p, 0.9, 1.0 );
}
)", "vs_5_1" );
	// SV_Position holds pixel centres, so columns 0 to 7 (0.5 to 7.5) write 0.1 and columns 8 to
	// 15 write 0.9.
	Ref<Blob> ps = Compile( R"(
struct PSOut { float4 colour : SV_Target0; float depth : SV_Depth; };
PSOut main( float4 pos : SV_Position ) {
	PSOut o;
	o.colour = float4( 1, 1, 1, 1 );
	o.depth = pos.x < 8.0 ? 0.1 : 0.9;
	return o;
}
)", "ps_5_1" );
	ASSERT_TRUE( root && vs && ps );
	D3D12_GRAPHICS_PIPELINE_STATE_DESC pso;
	pso.pRootSignature = root.Get();
	pso.VS = { vs->GetBufferPointer(), vs->GetBufferSize() };
	pso.PS = { ps->GetBufferPointer(), ps->GetBufferSize() };
	pso.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
	pso.NumRenderTargets = 1;
	pso.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
	pso.DSVFormat = DXGI_FORMAT_D32_FLOAT;
	Ref<PipelineState> pipeline;
	ASSERT_EQ( m_Device->CreateGraphicsPipelineState( &pso, &pipeline ), S_OK );
	Ref<Resource> colour = Texture( 16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET );
	Ref<Resource> depth = Texture( 16, 16, DXGI_FORMAT_D32_FLOAT, D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL, D3D12_RESOURCE_STATE_DEPTH_WRITE );
	D3D12_DESCRIPTOR_HEAP_DESC rtvDesc, dsvDesc;
	rtvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
	rtvDesc.NumDescriptors = 1;
	dsvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_DSV;
	dsvDesc.NumDescriptors = 1;
	Ref<DescriptorHeap> rtvHeap, dsvHeap;
	ASSERT_EQ( m_Device->CreateDescriptorHeap( &rtvDesc, &rtvHeap ), S_OK );
	ASSERT_EQ( m_Device->CreateDescriptorHeap( &dsvDesc, &dsvHeap ), S_OK );
	const D3D12_CPU_DESCRIPTOR_HANDLE rtv = rtvHeap->GetCPUDescriptorHandleForHeapStart(), dsv = dsvHeap->GetCPUDescriptorHandleForHeapStart();
	m_Device->CreateRenderTargetView( colour.Get(), nullptr, rtv );
	m_Device->CreateDepthStencilView( depth.Get(), nullptr, dsv );
	const float clear[4] = { 0, 0, 0, 0 };
	m_List->ClearRenderTargetView( rtv, clear, 0, nullptr );
	// Lies between the two shader depths, and below the triangle's own 0.9. If the test used the
	// rasterized depth instead of the shader's output, no pixel would pass.
	m_List->ClearDepthStencilView( dsv, D3D12_CLEAR_FLAG_DEPTH, 0.5f, 0, 0, nullptr );
	m_List->OMSetRenderTargets( 1, &rtv, false, &dsv );
	D3D12_VIEWPORT viewport{ 0, 0, 16, 16, 0, 1 };
	D3D12_RECT scissor{ 0, 0, 16, 16 };
	m_List->RSSetViewports( 1, &viewport );
	m_List->RSSetScissorRects( 1, &scissor );
	m_List->SetPipelineState( pipeline.Get() );
	m_List->SetGraphicsRootSignature( root.Get() );
	m_List->IASetPrimitiveTopology( D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST );
	m_List->DrawInstanced( 3, 1, 0, 0 );
	ExecuteAndWait();
	const auto pixels = ReadBack( colour.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET );
	EXPECT_EQ( Texel( pixels, 16, 2, 8 ), 0xFFFFFFFFu );
	// Column 13 wrote 0.9, failed against 0.5 and so keeps the transparent black of the clear.
	EXPECT_EQ( Texel( pixels, 16, 13, 8 ), 0u );
	const auto depths = ReadBack( depth.Get(), D3D12_RESOURCE_STATE_DEPTH_WRITE );
	float fDepth;
	// Texel (2, 8) again, at byte (8 * 16 + 2) * 4 = 520. It shows that the shader's depth is also
	// what gets stored, not only what gets tested.
	std::memcpy( &fDepth, depths.data() + ( 8 * 16 + 2 ) * 4, 4 );
	EXPECT_FLOAT_EQ( fDepth, 0.1f );
}

// Each shader invocation writes one element, so a wrong group count, root constant or view shows
// up in the values read back.
TEST_F( PassFeaturesTest, ComputeDispatchWritesATypedBuffer ) {
	D3D12_DESCRIPTOR_RANGE1 range;
	range.RangeType = D3D12_DESCRIPTOR_RANGE_TYPE_UAV;
	D3D12_ROOT_PARAMETER1 params[2];
	params[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
	params[0].DescriptorTable = { 1, &range };
	params[1].ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
	// Register 0, space 0 and one 32-bit value, matching the single uint in the shader's cbuffer.
	params[1].Constants = { 0, 0, 1 };
	D3D12_ROOT_SIGNATURE_DESC1 rootDesc;
	rootDesc.NumParameters = 2;
	rootDesc.pParameters = params;
	Ref<RootSignature> root = MakeRootSignature( rootDesc );
	// The push_constant attribute places the cbuffer in Vulkan push constants, through which the
	// root constant reaches the shader.
	Ref<Blob> cs = Compile( R"(
RWBuffer<uint> g_Out : register( u0 );
[[vk::push_constant]] cbuffer Constants { uint g_Base; };
[numthreads( 8, 1, 1 )] void main( uint3 id : SV_DispatchThreadID ) { g_Out[id.x] = g_Base + id.x * id.x; }
)", "cs_5_1" );
	ASSERT_TRUE( root && cs );
	D3D12_COMPUTE_PIPELINE_STATE_DESC pso;
	pso.pRootSignature = root.Get();
	pso.CS = { cs->GetBufferPointer(), cs->GetBufferSize() };
	Ref<PipelineState> pipeline;
	ASSERT_EQ( m_Device->CreateComputePipelineState( &pso, &pipeline ), S_OK );

	Ref<Resource> out = Buffer( D3D12_HEAP_TYPE_DEFAULT, 64 * 4, D3D12_RESOURCE_STATE_UNORDERED_ACCESS );
	Ref<Resource> readback = Buffer( D3D12_HEAP_TYPE_READBACK, 64 * 4, D3D12_RESOURCE_STATE_COPY_DEST );
	D3D12_DESCRIPTOR_HEAP_DESC heapDesc;
	heapDesc.NumDescriptors = 1;
	// The descriptor table is set from this heap's GPU handle, and only shader-visible heaps have
	// one that shaders can use.
	heapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
	Ref<DescriptorHeap> heap;
	ASSERT_EQ( m_Device->CreateDescriptorHeap( &heapDesc, &heap ), S_OK );
	D3D12_UNORDERED_ACCESS_VIEW_DESC uav;
	// A typed view: the format matches RWBuffer<uint>, and 64 elements of 4 bytes fill the buffer
	// exactly.
	uav.Format = DXGI_FORMAT_R32_UINT;
	uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
	uav.Buffer.NumElements = 64;
	m_Device->CreateUnorderedAccessView( out.Get(), nullptr, &uav, heap->GetCPUDescriptorHandleForHeapStart() );

	m_List->SetPipelineState( pipeline.Get() );
	m_List->SetComputeRootSignature( root.Get() );
	// The first argument of this call and of the constants call below is an index into params, so
	// reordering that array means changing both.
	m_List->SetComputeRootDescriptorTable( 0, heap->GetGPUDescriptorHandleForHeapStart() );
	const uint32_t uiBase = 1000;
	m_List->SetComputeRoot32BitConstants( 1, 1, &uiBase, 0 );
	// 8 groups of 8 threads give IDs 0 to 63, one for each element.
	m_List->Dispatch( 8, 1, 1 );
	// Makes the copy wait for the shader's writes; without it the copy could read the buffer too
	// early.
	Transition( out.Get(), D3D12_RESOURCE_STATE_UNORDERED_ACCESS, D3D12_RESOURCE_STATE_COPY_SOURCE );
	m_List->CopyResource( readback.Get(), out.Get() );
	ExecuteAndWait();
	uint32_t* pValues = nullptr;
	ASSERT_EQ( readback->Map( 0, nullptr, reinterpret_cast<void**>( &pValues ) ), S_OK );
	// The values run from 1000 at index 0 to 1000 + 63 * 63 = 4969 at index 63.
	for ( uint32_t i = 0; i < 64; ++i ) ASSERT_EQ( pValues[i], uiBase + i * i ) << i;
}

} // namespace d3d12::test
