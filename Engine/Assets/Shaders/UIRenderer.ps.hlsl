// Texture times colour; the uv repeats by the tiling (wrap sampler) and pixels outside the culling
// rectangle (in untiled uv) are dropped. So are fully clear pixels: the pass writes the source alpha as the
// target's alpha (its alpha blend is ONE, ZERO), so a clear texel drawn over another sprite would otherwise cut a
// hole in that sprite's coverage, through which post-processing shows the scene.
#include "UIRenderer.hlsli"

Texture2D<float4> g_Texture : register( t1 );
SamplerState g_Linear : register( s0 );

float4 main( VSOut input ) : SV_Target0
{
	const float2 cullStart = input.tilingCull.zw;
	if ( any( input.uv < cullStart ) || any( input.uv > input.cullEnd ) ) discard;
	const float4 colour = g_Texture.Sample( g_Linear, input.uv * input.tilingCull.xy ) * input.colour;
	if ( colour.a <= 0.0 ) discard;
	return colour;
}
