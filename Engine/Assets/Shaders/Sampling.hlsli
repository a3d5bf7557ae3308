// Bilinear filtering by hand from four texel loads. The static samplers of the passes are declared as
// the root layout wants them, but sampled reads on this platform's software rasteriser return the first
// texel whatever the coordinates, so the shaders filter for themselves.

// Wraps texel coordinates into the texture (repeat addressing).
int2 WrapTexel( int2 texel, int2 size ) { return ( texel % size + size ) % size; }
// Clamps texel coordinates to the texture's edge (for screen images, whose edges must not bleed).
int2 ClampTexel( int2 texel, int2 size ) { return clamp( texel, int2( 0, 0 ), size - 1 ); }

// uv in texture space (0..1 spans the texture once); bRepeat selects wrap, else clamp to edge.
float4 SampleBilinear( Texture2D<float4> tex, float2 uv, bool bRepeat )
{
	uint uiWidth, uiHeight;
	tex.GetDimensions( uiWidth, uiHeight );
	const int2 size = int2( uiWidth, uiHeight );
	// Texel centres sit at half-integer positions: shift by half a texel, then blend the four neighbours.
	const float2 position = uv * float2( size ) - 0.5;
	const int2 base = int2( floor( position ) );
	const float2 weight = position - floor( position );
	float4 texels[4];
	[unroll] for ( int i = 0; i < 4; ++i )
	{
		const int2 texel = base + int2( i & 1, i >> 1 );
		texels[i] = tex.Load( int3( bRepeat ? WrapTexel( texel, size ) : ClampTexel( texel, size ), 0 ) );
	}
	return lerp( lerp( texels[0], texels[1], weight.x ), lerp( texels[2], texels[3], weight.x ), weight.y );
}
