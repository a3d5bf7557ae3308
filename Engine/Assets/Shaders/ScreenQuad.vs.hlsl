// One triangle that covers the screen: vertices (-1, 1), (3, 1), (-1, -3) with uv 0..2.
struct VSOut
{
	float4 position : SV_Position;
	float2 uv : TEXCOORD0;
};

VSOut main( uint vertexId : SV_VertexID )
{
	VSOut output;
	output.uv = float2( ( vertexId << 1 ) & 2, vertexId & 2 );
	output.position = float4( output.uv * float2( 2.0, -2.0 ) + float2( -1.0, 1.0 ), 0.0, 1.0 );
	return output;
}
