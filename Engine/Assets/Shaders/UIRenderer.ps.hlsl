// Texture times colour; the uv repeats by the tiling (wrap sampler) and pixels outside the culling
// rectangle (in untiled uv) are dropped.
#include "UIRenderer.hlsli"

Texture2D<float4> g_Texture : register( t1 );
SamplerState g_Linear : register( s0 );

float4 main( VSOut input ) : SV_Target0
{
	const float2 cullStart = input.tilingCull.zw;
	if ( any( input.uv < cullStart ) || any( input.uv > input.cullEnd ) ) discard;
	return g_Texture.Sample( g_Linear, input.uv * input.tilingCull.xy ) * input.colour;
}
