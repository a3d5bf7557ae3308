// The frame's camera record (224 bytes). Matrices are column-major, so mul(M, v) is the engine's M * v.
cbuffer CameraData : register( b0 )
{
	float4x4 g_ViewProjection;   // 0
	float4x4 g_Orientation;      // 64: the camera's world matrix
	float4 g_CameraPosition;     // 128: world, w = 1
	float4 g_GridOrigin;         // 144: world position of render-grid cell (0, 0, 0), w = 1
	float4 g_Screen;             // 160: render width, height (scaled), inverse tan of half fov (0 orthographic), aspect
	float4 g_LightDirection;     // 176: direction the light travels, normalised
	uint4 g_GridSize;            // 192: render grid cells X, Y, Z, then 1
	float g_ResolutionScale;     // 208
	float g_Fade;                // 212: 0 black .. 1 fully visible
	uint g_ParticleCount;        // 216
	uint g_AABBCount;            // 220
};

// Render-grid cells are one world unit; grid space is world space moved to the grid origin.
float3 WorldToGrid( float3 world ) { return world - g_GridOrigin.xyz; }
float3 GridToWorld( float3 grid ) { return grid + g_GridOrigin.xyz; }

// Colours travel packed: red in the lowest byte, alpha in the highest.
float4 UnpackColour( uint packed )
{
	return float4( packed & 0xFF, ( packed >> 8 ) & 0xFF, ( packed >> 16 ) & 0xFF, ( packed >> 24 ) & 0xFF ) / 255.0;
}
