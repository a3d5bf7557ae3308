// Debug overlay vertices: 2D position, uv and colour, projected by 16 root constants (the orthographic
// matrix of the overlay's display rectangle).
[[vk::push_constant]] cbuffer Projection { float4x4 g_Projection; };

struct VSIn
{
	float2 position : POSITION;
	float2 uv : TEXCOORD0;
	float4 colour : COLOR0;
};

struct VSOut
{
	float4 position : SV_Position;
	float4 colour : COLOR0;
	float2 uv : TEXCOORD0;
};

VSOut main( VSIn input )
{
	VSOut output;
	output.position = mul( g_Projection, float4( input.position, 0.0, 1.0 ) );
	output.colour = input.colour;
	output.uv = input.uv;
	return output;
}
