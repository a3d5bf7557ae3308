// The display image: the voxel image (sky where it is empty), the UI over it, then the screen fade.
#include "CameraData.hlsli"

Texture2D<float4> g_Voxels : register( t0 );
Texture2D<float4> g_UI : register( t1 );
SamplerState g_Linear : register( s0 );

struct VSOut
{
	float4 position : SV_Position;
	float2 uv : TEXCOORD0;
};

// A soft vertical gradient: pale near the horizon (bottom), deeper blue overhead (top).
float3 Sky( float2 uv )
{
	const float3 zenith = float3( 0.30, 0.52, 0.86 );
	const float3 horizon = float3( 0.78, 0.88, 0.96 );
	return lerp( zenith, horizon, saturate( uv.y ) );
}

// Bilinear read of a screen image with its edges held: the pass's linear sampler wraps, so the uv is kept
// within the outermost texel centres, where wrapping never blends in the opposite edge.
float4 SampleEdgeClamped( Texture2D<float4> tex, float2 uv )
{
	uint uiWidth, uiHeight;
	tex.GetDimensions( uiWidth, uiHeight );
	const float2 halfTexel = 0.5 / float2( uiWidth, uiHeight );
	return tex.SampleLevel( g_Linear, clamp( uv, halfTexel, 1.0 - halfTexel ), 0 );
}

float4 main( VSOut input ) : SV_Target0
{
	// The voxel image may be smaller than the screen ("ResolutionScale"): bilinear filtering upscales it.
	const float4 voxels = SampleEdgeClamped( g_Voxels, input.uv );
	const float4 ui = SampleEdgeClamped( g_UI, input.uv );
	float3 colour = lerp( Sky( input.uv ), voxels.rgb / max( voxels.a, 1e-4 ), voxels.a );
	colour = lerp( colour, ui.rgb, ui.a );
	return float4( colour * saturate( g_Fade ), 1.0 );
}
