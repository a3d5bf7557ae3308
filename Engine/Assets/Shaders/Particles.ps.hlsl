// Colour into target 0, distance from the camera into target 1 (0 stays "no particle"), so the voxel
// pass can put the nearer of particle and voxel in front.
#include "CameraData.hlsli"

struct VSOut
{
	float4 position : SV_Position;
	nointerpolation float4 colour : COLOR0;
	float3 world : TEXCOORD0;
};

struct PSOut
{
	float4 colour : SV_Target0;
	float distance : SV_Target1;
};

PSOut main( VSOut input )
{
	PSOut output;
	output.colour = input.colour;
	output.distance = max( length( input.world - g_CameraPosition.xyz ), 1e-4 );
	return output;
}
