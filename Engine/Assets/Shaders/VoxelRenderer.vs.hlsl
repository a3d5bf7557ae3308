// One box per instance, drawn as a 14-vertex cube strip spanning centre +/- half size in grid cells.
// The pass culls front faces, so the back faces are drawn and the camera may stand inside a box.
#include "VoxelCommon.hlsli"

VSOut main( uint vertexId : SV_VertexID, uint instanceId : SV_InstanceID )
{
	// Corner bits of the classic 14-vertex single-strip cube: vertex i takes bit i of each mask.
	const uint bit = 1u << vertexId;
	const float3 corner = float3( ( 0x287Au & bit ) != 0, ( 0x02AFu & bit ) != 0, ( 0x31E3u & bit ) != 0 );

	const AABBData box = g_Boxes[instanceId];
	const float3 centre = float3( box.cx, box.cy, box.cz );
	const float3 halfSize = float3( box.hx, box.hy, box.hz );

	VSOut output;
	output.grid = centre + ( corner * 2.0 - 1.0 ) * halfSize;
	output.position = mul( g_ViewProjection, float4( GridToWorld( output.grid ), 1.0 ) );
	output.boxMin = centre - halfSize;
	output.boxMax = centre + halfSize;
	return output;
}
