// One voxel-sized cube per GPU particle; only the three faces turned towards the camera are built
// (18 of the 24 vertices), the last six collapse into a point and draw nothing.
#include "CameraData.hlsli"

struct GPUParticle
{
	float x, y, z;   // world position
	uint colour;     // packed RGBA, red lowest
};
StructuredBuffer<GPUParticle> g_Particles : register( t0 );

struct VSOut
{
	float4 position : SV_Position;
	nointerpolation float4 colour : COLOR0;
	float3 world : TEXCOORD0;
};

static const float kHalfSize = 0.5;

// Corner k (0..3, as two triangles 0 1 2 / 2 1 3) of the face whose normal is axis `axis` times `side`.
float3 FaceCorner( uint axis, float side, uint k )
{
	const float2 uv = float2( ( k == 1 || k == 3 ) ? 1.0 : -1.0, ( k >= 2 ) ? 1.0 : -1.0 );
	float3 corner;
	if ( axis == 0 ) corner = float3( side, uv.x, uv.y );
	else if ( axis == 1 ) corner = float3( uv.x, side, uv.y );
	else corner = float3( uv.x, uv.y, side );
	return corner * kHalfSize;
}

VSOut main( uint vertexId : SV_VertexID, uint instanceId : SV_InstanceID )
{
	const GPUParticle particle = g_Particles[instanceId];
	const float3 centre = float3( particle.x, particle.y, particle.z );
	const float3 toCamera = g_CameraPosition.xyz - centre;

	static const uint kTriangleCorner[6] = { 0, 1, 2, 2, 1, 3 };
	const uint face = vertexId / 6;
	float3 offset = float3( 0.0, 0.0, 0.0 );
	if ( face < 3 )
	{
		const float side = toCamera[face] >= 0.0 ? 1.0 : -1.0;
		offset = FaceCorner( face, side, kTriangleCorner[vertexId % 6] );
	}

	VSOut output;
	output.world = centre + offset;
	output.position = mul( g_ViewProjection, float4( output.world, 1.0 ) );
	output.colour = float4( UnpackColour( particle.colour ).rgb, 1.0 );
	return output;
}
