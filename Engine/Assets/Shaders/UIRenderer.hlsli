// The sprite record (144 bytes) and the interpolants shared by the UI shaders. Each draw binds its own
// sprite's record at the start of the buffer and its texture at t1.
#include "CameraData.hlsli"

struct SpriteData
{
	float4x4 model;            // 0: scale in its columns 0 and 1, screen position in its translation column
	uint textureSlot;          // 64
	float r, g, b, a;          // 68
	uint zero0, zero1;         // 84
	float textureWidth;        // 92
	float textureHeight;
	uint alignment;            // 100: the sprite's own anchor
	uint screenAlignment;      // 104: the screen's anchor for screen-space sprites
	uint screenSpace;          // 108
	int renderLayer;           // 112
	float tilingX, tilingY;    // 116
	float cullStartX, cullStartY;  // 124
	float cullEndX, cullEndY;      // 132
	uint zero2;                // 140
};
StructuredBuffer<SpriteData> g_Sprites : register( t0 );

struct VSOut
{
	float4 position : SV_Position;
	float2 uv : TEXCOORD0;         // 0..1 over the quad, top left (0, 0)
	nointerpolation float4 colour : COLOR0;
	nointerpolation float4 tilingCull : TEXCOORD1;  // tiling, culling start
	nointerpolation float2 cullEnd : TEXCOORD2;
};

// Anchor of a RenderAlignment value as fractions of width (from the left) and height (from the top).
float2 AlignmentAnchor( uint alignment )
{
	switch ( alignment )
	{
	case 1: return float2( 0.0, 0.0 );  // Top Left
	case 2: return float2( 0.5, 0.0 );  // Top Center
	case 3: return float2( 1.0, 0.0 );  // Top Right
	case 4: return float2( 1.0, 0.5 );  // Right Center
	case 5: return float2( 0.0, 0.5 );  // Left Center
	case 6: return float2( 0.0, 1.0 );  // Bottom Left
	case 7: return float2( 0.5, 1.0 );  // Bottom Center
	case 8: return float2( 1.0, 1.0 );  // Bottom Right
	default: return float2( 0.5, 0.5 ); // Centered
	}
}
