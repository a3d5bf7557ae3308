// What the voxel vertex and pixel shaders share: the box records and the interpolants.
#include "CameraData.hlsli"

struct AABBData
{
	float cx, cy, cz;   // centre, grid cells
	float hx, hy, hz;   // half size, grid cells (one cell of margin)
	uint modelSlot;
	float distance;
};
StructuredBuffer<AABBData> g_Boxes : register( t0 );

struct VSOut
{
	float4 position : SV_Position;
	float3 grid : TEXCOORD0;                    // surface point of the box, grid space
	nointerpolation float3 boxMin : TEXCOORD1;
	nointerpolation float3 boxMax : TEXCOORD2;
};
