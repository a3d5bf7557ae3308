// One quad per sprite (4-vertex strip), sized by the texture times the model matrix's scale and placed so
// that the sprite's anchor sits at its position. Screen-space sprites count their position in pixels from
// the screen anchor (x right, y up); world sprites go through the view-projection.
#include "UIRenderer.hlsli"

// Higher layers are nearer, so a later layer is never hidden by an earlier one.
float LayerDepth( int layer ) { return 0.5 - clamp( float( layer ), -4000.0, 4000.0 ) * 1e-4; }

VSOut main( uint vertexId : SV_VertexID )
{
	const SpriteData sprite = g_Sprites[0];
	const float2 corner = float2( vertexId & 1, vertexId >> 1 );   // (0,0) (1,0) (0,1) (1,1)
	// HLSL indexes matrices by row: column c of the model matrix is ( m[0][c], m[1][c], m[2][c] ).
	const float2 translation = float2( sprite.model[0][3], sprite.model[1][3] );
	const float2 anchor = AlignmentAnchor( sprite.alignment );

	VSOut output;
	if ( sprite.screenSpace != 0 )
	{
		// Pixels with y down: screen anchor, plus the translation (y up), then the corner's offset from the
		// sprite's own anchor, turned and scaled by the model matrix's x and y columns (a spinning sprite turns).
		const float2 screen = g_Screen.xy;
		const float2 origin = AlignmentAnchor( sprite.screenAlignment ) * screen + float2( translation.x, -translation.y );
		const float2 local = float2( ( corner.x - anchor.x ) * sprite.textureWidth, ( anchor.y - corner.y ) * sprite.textureHeight );
		const float2 axisX = float2( sprite.model[0][0], sprite.model[1][0] );
		const float2 axisY = float2( sprite.model[0][1], sprite.model[1][1] );
		const float2 turned = axisX * local.x + axisY * local.y;
		const float2 pixel = origin + float2( turned.x, -turned.y );
		const float2 ndc = float2( pixel.x / screen.x * 2.0 - 1.0, 1.0 - pixel.y / screen.y * 2.0 );
		output.position = float4( ndc, LayerDepth( sprite.renderLayer ), 1.0 );
	}
	else
	{
		// The quad in the entity's plane, texture pixels as local units, y up.
		const float3 local = float3( ( corner.x - anchor.x ) * sprite.textureWidth, ( anchor.y - corner.y ) * sprite.textureHeight, 0.0 );
		output.position = mul( g_ViewProjection, mul( sprite.model, float4( local, 1.0 ) ) );
	}
	output.uv = corner;
	output.colour = float4( sprite.r, sprite.g, sprite.b, sprite.a );
	output.tilingCull = float4( sprite.tilingX, sprite.tilingY, sprite.cullStartX, sprite.cullStartY );
	output.cullEnd = float2( sprite.cullEndX, sprite.cullEndY );
	return output;
}
