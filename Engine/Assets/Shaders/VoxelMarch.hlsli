// Ray-marches the render grid inside one box: a voxel DDA (Amanatides and Woo) from where the camera ray
// enters the box to where it leaves, stopping at the first filled cell. Lambert light from the frame's
// light direction plus ambient; with VOXEL_SHADOWS a second march towards the light darkens hidden cells.
// Particles are composited by distance; SV_Depth carries the hit distance so farther boxes lose.
#include "VoxelCommon.hlsli"

RWBuffer<uint> g_Cells : register( u0 );            // X * Y * Z packed colours; 0 = empty
Texture2D<float4> g_ParticleColour : register( t1 );
Texture2D<float> g_ParticleDistance : register( t2 );

static const float kAmbient = 0.35;
static const float kFar = 16384.0;     // distances map to depth as distance / kFar
static const uint kMaxSteps = 1024;

// A cell is filled when its alpha byte is set; cells outside the grid are empty.
uint CellAt( int3 cell )
{
	if ( any( cell < 0 ) || any( cell >= int3( g_GridSize.xyz ) ) ) return 0;
	const uint packed = g_Cells[cell.x + g_GridSize.x * ( cell.y + g_GridSize.y * cell.z )];
	return ( packed >> 24 ) != 0 ? packed : 0;
}

// Slab test: the ray's entry and exit distances through [boxMin, boxMax], and the axis it enters by.
float2 IntersectBox( float3 origin, float3 invDir, float3 boxMin, float3 boxMax, out uint entryAxis )
{
	const float3 t0 = ( boxMin - origin ) * invDir;
	const float3 t1 = ( boxMax - origin ) * invDir;
	const float3 tNear = min( t0, t1 );
	const float3 tFar = max( t0, t1 );
	entryAxis = ( tNear.x > tNear.y && tNear.x > tNear.z ) ? 0 : ( tNear.y > tNear.z ? 1 : 2 );
	return float2( max( max( tNear.x, tNear.y ), tNear.z ), min( min( tFar.x, tFar.y ), tFar.z ) );
}

struct Hit
{
	bool found;
	float distance;
	uint colour;
	float3 normal;
};

// Walks cell by cell from tStart to tEnd; each step crosses the nearest cell boundary on one axis.
Hit March( float3 origin, float3 dir, float tStart, float tEnd, uint startAxis )
{
	Hit hit;
	hit.found = false;
	hit.distance = tEnd;
	hit.colour = 0;
	hit.normal = float3( 0.0, 0.0, 0.0 );

	const float3 safeDir = dir + ( dir == 0.0 ) * 1e-7;
	const float3 invDir = 1.0 / safeDir;
	const int3 stepDir = int3( sign( safeDir ) );
	const float3 tDelta = abs( invDir );
	int3 cell = int3( floor( origin + dir * ( tStart + 1e-4 ) ) );
	// Distance along the ray to the next boundary on each axis.
	float3 tMax = ( float3( cell ) + ( stepDir > 0 ) - origin ) * invDir;
	uint axis = startAxis;
	float t = tStart;

	for ( uint i = 0; i < kMaxSteps && t <= tEnd; ++i )
	{
		const uint packed = CellAt( cell );
		if ( packed != 0 )
		{
			hit.found = true;
			hit.distance = t;
			hit.colour = packed;
			hit.normal = float3( 0.0, 0.0, 0.0 );
			hit.normal[axis] = -float( stepDir[axis] );
			return hit;
		}
		axis = ( tMax.x < tMax.y && tMax.x < tMax.z ) ? 0 : ( tMax.y < tMax.z ? 1 : 2 );
		t = tMax[axis];
		cell[axis] += stepDir[axis];
		tMax[axis] += tDelta[axis];
	}
	return hit;
}

// True when a filled cell lies between the point and the light (within the grid).
bool InShadow( float3 surface, float3 normal )
{
	const float3 toLight = -g_LightDirection.xyz;
	const float3 origin = surface + normal * 1e-3;
	const float3 gridMax = float3( g_GridSize.xyz );
	uint axis;
	const float2 span = IntersectBox( origin, 1.0 / ( toLight + ( toLight == 0.0 ) * 1e-7 ), float3( 0.0, 0.0, 0.0 ), gridMax, axis );
	return March( origin, toLight, 0.0, max( span.y, 0.0 ), axis ).found;
}

float3 Shade( Hit hit, float3 surface )
{
	float lambert = saturate( dot( hit.normal, -g_LightDirection.xyz ) );
#if VOXEL_SHADOWS
	if ( lambert > 0.0 && InShadow( surface, hit.normal ) ) lambert = 0.0;
#endif
	return UnpackColour( hit.colour ).rgb * ( kAmbient + ( 1.0 - kAmbient ) * lambert );
}

struct PSOut
{
	float4 colour : SV_Target0;
	float depth : SV_Depth;
};

PSOut main( VSOut input )
{
	const float3 origin = WorldToGrid( g_CameraPosition.xyz );
	const float3 dir = normalize( input.grid - origin );
	uint entryAxis;
	const float2 span = IntersectBox( origin, 1.0 / ( dir + ( dir == 0.0 ) * 1e-7 ), input.boxMin, input.boxMax, entryAxis );
	const float tStart = max( span.x, 0.0 );
	// An empty span (the ray misses the box) marches nothing.
	const Hit hit = March( origin, dir, tStart, span.y, span.x > 0.0 ? entryAxis : 0 );

	// A particle nearer than the voxel (or with no voxel behind it) is shown instead.
	const int3 pixel = int3( input.position.xy, 0 );
	const float particleDistance = g_ParticleDistance.Load( pixel );
	const bool particleInFront = particleDistance > 0.0 && ( !hit.found || particleDistance < hit.distance );
	if ( !hit.found && !particleInFront ) discard;

	PSOut output;
	if ( particleInFront )
	{
		output.colour = float4( g_ParticleColour.Load( pixel ).rgb, 1.0 );
		output.depth = saturate( particleDistance / kFar );
	}
	else
	{
		output.colour = float4( Shade( hit, origin + dir * hit.distance ), 1.0 );
		output.depth = saturate( hit.distance / kFar );
	}
	return output;
}
