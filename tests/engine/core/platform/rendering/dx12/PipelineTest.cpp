// Whole frames through the Direct3D 12 render context on lavapipe, read back pixel by pixel, with the
// validation layers failing any test that trips them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "core/platform/rendering/dx12/DXRenderPass.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXMapper.h"
#include "core/platform/rendering/managers/TextureManager.h"
#include "d3d12/RenderFixture.h"

namespace {

using namespace rendertest;

constexpr uint32_t kRed = 0xFF0000FFu;   // opaque red, red in the lowest byte
constexpr uint32_t kGreen = 0xFF00FF00u;

class PipelineTest : public RenderTest {
protected:
	// A camera at `eye` (grid origin at the world origin) looking at `target`, 60 degrees vertical.
	void LookAt( const glm::vec3& eye, const glm::vec3& target ) {
		CameraData& camera = m_pContext->m_CameraData;
		const float fAspect = float( m_pContext->m_uiRenderWidth ) / float( m_pContext->m_uiRenderHeight );
		const float fFov = glm::radians( 60.0f );
		camera.m_Projection = glm::perspectiveLH_NO( fFov, fAspect, 0.1f, 10000.0f );
		camera.m_View = glm::lookAtLH( eye, target, glm::vec3( 0, 1, 0 ) );
		camera.m_ViewProjection = camera.m_Projection * camera.m_View;
		camera.m_Orientation = glm::inverse( camera.m_View );
		camera.m_fInvTanHalfFov = 1.0f / std::tan( fFov / 2.0f );
		camera.m_fAspectRatio = fAspect;
		camera.m_vPosition = glm::vec4( eye, 1.0f );
		camera.m_vGridOrigin = glm::vec4( 0, 0, 0, 1 );
	}

	// An 8 x 8 x 8 grid with one filled cell at (4, 4, 4) and its box.
	void OneCellGrid( uint32_t uiColour ) {
		m_pContext->ResizeVoxelData( glm::uvec3( 8 ) );
		m_pContext->m_pVoxelData[4 + 8 * ( 4 + 8 * 4 )] = uiColour;
		// The GPU reads the half the CPU is not writing: publish the written half.
		m_pContext->m_pVoxelDataMapper->Flip();
		AABBData box;
		box.m_vCenter = glm::vec3( 4 );
		box.m_vHalfSize = glm::vec3( 2 );
		m_pContext->SubmitAABB( box );
		m_pContext->MarkVoxelDataDirty();
	}

	// The voxel image the last voxel frame rendered (set 0).
	std::vector<uint8_t> VoxelImage() { return Read( m_pContext->GetPass( "Voxel" )->GetView( 0 ) ); }

	// Pixel (x, y, top-left origin) at which a world point appears.
	glm::ivec2 ProjectToPixel( const glm::vec3& point, uint32_t uiWidth, uint32_t uiHeight ) {
		const glm::vec4 clip = m_pContext->m_CameraData.m_ViewProjection * glm::vec4( point, 1.0f );
		const glm::vec2 ndc = glm::vec2( clip ) / clip.w;
		return glm::ivec2( int( ( ndc.x * 0.5f + 0.5f ) * float( uiWidth ) ), int( ( 0.5f - ndc.y * 0.5f ) * float( uiHeight ) ) );
	}

	// Shaded red of a face lit at the frame's light direction: ambient plus Lambert.
	static int ShadedRed( const glm::vec3& normal ) {
		const float fLambert = std::max( glm::dot( normal, -glm::vec3( LightDirection() ) ), 0.0f );
		return int( 255.0f * ( 0.35f + 0.65f * fLambert ) + 0.5f );
	}

	uint32_t AddTexture( const std::vector<uint32_t>& texels, uint32_t uiWidth, uint32_t uiHeight ) {
		return m_pContext->m_pTextureManager->CreateTexture( m_pContext->GetEngine( "Texture" ), "Test Texture",
			reinterpret_cast<const uint8_t*>( texels.data() ), uiWidth, uiHeight );
	}

	// A screen-space sprite anchored top left at pixel (x, y) of size (w, h) from a 2 x 1 texture.
	SpriteData ScreenSprite( uint32_t uiSlot, float x, float y, float fScale ) {
		SpriteData sprite;
		sprite.m_Model = glm::scale( glm::translate( glm::mat4( 1.0f ), glm::vec3( x, -y, 0 ) ), glm::vec3( fScale, fScale, 1 ) );
		sprite.m_uiTextureSlot = uiSlot;
		sprite.m_TextureSize = glm::vec2( 2, 1 );
		sprite.m_uiAlignment = 1;       // Top Left
		sprite.m_uiScreenAlignment = 1; // Top Left
		sprite.m_uiScreenSpace = 1;
		return sprite;
	}
};

TEST_F( PipelineTest, TextureUploadRoundTrip ) {
	StartContext( 16, 16 );
	for ( auto [uiWidth, uiHeight] : { std::pair{ 100u, 50u }, std::pair{ 256u, 256u } } ) {
		std::vector<uint32_t> texels( uiWidth * uiHeight );
		for ( uint32_t i = 0; i < texels.size(); ++i ) texels[i] = i * 2654435761u;
		const uint32_t uiSlot = AddTexture( texels, uiWidth, uiHeight );
		DXView* pView = m_pContext->m_pTextureManager->GetTexture( uiSlot );
		ASSERT_NE( pView, nullptr );
		EXPECT_EQ( pView->m_uiState, d3d12::D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE );
		const std::vector<uint8_t> back = Read( pView );
		ASSERT_EQ( back.size(), texels.size() * 4 );
		EXPECT_EQ( std::memcmp( back.data(), texels.data(), back.size() ), 0 ) << uiWidth << "x" << uiHeight;
	}
}

TEST_F( PipelineTest, VoxelPassDrawsOneCellFromOutsideAndFromInsideItsBox ) {
	m_Settings.m_bShadowsEnabled = false;
	StartContext();
	OneCellGrid( kRed );
	for ( const glm::vec3 eye : { glm::vec3( 4.5f, 4.5f, -10.0f ), glm::vec3( 4.5f, 4.5f, 3.0f ) } ) {
		LookAt( eye, glm::vec3( 4.5f, 4.5f, 8.0f ) );
		m_pContext->MarkVoxelDataDirty();
		PresentAndWait();
		const std::vector<uint8_t> image = VoxelImage();
		const uint32_t uiCentre = Texel( image, 64, 32, 32 );
		EXPECT_NEAR( Channel( uiCentre, 0 ), ShadedRed( glm::vec3( 0, 0, -1 ) ), 2 ) << "eye z " << eye.z;
		EXPECT_EQ( Channel( uiCentre, 1 ), 0 );
		EXPECT_EQ( Channel( uiCentre, 3 ), 255 );
		EXPECT_EQ( Texel( image, 64, 1, 1 ), 0u ) << "eye z " << eye.z;
	}
}

TEST_F( PipelineTest, EmptyGridDrawsNothing ) {
	StartContext();
	m_pContext->ResizeVoxelData( glm::uvec3( 8 ) );
	AABBData box;
	box.m_vCenter = glm::vec3( 4 );
	box.m_vHalfSize = glm::vec3( 5 );
	m_pContext->SubmitAABB( box );
	LookAt( glm::vec3( 4, 4, -10 ), glm::vec3( 4, 4, 4 ) );
	PresentAndWait();
	const std::vector<uint8_t> image = VoxelImage();
	for ( size_t i = 0; i < image.size(); ++i ) ASSERT_EQ( image[i], 0 ) << i;
}

TEST_F( PipelineTest, ParticleLandsAtItsProjectedPixelAndCompositesByDistance ) {
	m_Settings.m_bShadowsEnabled = false;
	StartContext();
	OneCellGrid( kRed );
	LookAt( glm::vec3( 1.0f, 2.0f, -10.0f ), glm::vec3( 4.5f, 4.5f, 4.5f ) );
	// The particle sits between the camera and the cell, off the view axis.
	const glm::vec3 particle( 3.0f, 2.5f, -2.0f );
	m_pContext->m_pParticleMapper->Resize( 1, sizeof( GPUParticle ) );
	GPUParticle record;
	record.m_vPosition = particle;
	record.m_uiColour = kGreen;
	std::memcpy( m_pContext->m_pParticleMapper->GetCpuAddress( 0 ), &record, sizeof( record ) );
	m_pContext->SetParticleCount( 1 );
	PresentAndWait();

	DXRenderPass* pParticles = m_pContext->GetPass( "Particles" );
	const std::vector<uint8_t> colour = Read( pParticles->GetView( 0 ) );
	const std::vector<uint8_t> distance = Read( pParticles->GetView( 1 ) );
	const glm::ivec2 pixel = ProjectToPixel( particle, 64, 64 );
	EXPECT_EQ( Texel( colour, 64, pixel.x, pixel.y ), kGreen );
	const float fExpected = glm::distance( particle, glm::vec3( 1.0f, 2.0f, -10.0f ) );
	EXPECT_NEAR( TexelFloat( distance, 64, pixel.x, pixel.y ), fExpected, 0.6f );
	// The mirrored pixel (a flipped y or x convention) stays empty.
	EXPECT_EQ( Texel( colour, 64, 63 - pixel.x, 63 - pixel.y ), 0u );
	EXPECT_EQ( TexelFloat( distance, 64, 1, 1 ), 0.0f );
	// The voxel image shows the particle where it is nearer than the voxels.
	EXPECT_EQ( Texel( VoxelImage(), 64, pixel.x, pixel.y ), kGreen );
}

TEST_F( PipelineTest, NoParticlesClearTheTargetsOnceWithTheClearRules ) {
	StartContext();
	LookAt( glm::vec3( 0, 0, -10 ), glm::vec3( 0 ) );
	DXRenderPass* pParticles = m_pContext->GetPass( "Particles" );
	pParticles->m_Data.m_ClearColor = glm::vec4( 0.25f, 0.5f, 0.5f, 0.75f );
	m_pContext->m_pParticleMapper->Resize( 1, sizeof( GPUParticle ) );
	GPUParticle record;
	record.m_uiColour = kGreen;
	std::memcpy( m_pContext->m_pParticleMapper->GetCpuAddress( 0 ), &record, sizeof( record ) );
	m_pContext->SetParticleCount( 1 );
	PresentAndWait();
	EXPECT_TRUE( pParticles->m_bDrewLastFrame );

	m_pContext->SetParticleCount( 0 );
	PresentAndWait();
	EXPECT_FALSE( pParticles->m_bDrewLastFrame );
	EXPECT_FALSE( pParticles->m_bNeedsEnd );
	for ( int iFrame = 0; iFrame < 2; ++iFrame ) {
		// Distance targets take the clear colour's x, colour targets its w, both in red only.
		const std::vector<uint8_t> colour = Read( pParticles->GetView( 0 ) );
		const std::vector<uint8_t> distance = Read( pParticles->GetView( 1 ) );
		for ( uint32_t y = 0; y < 64; y += 9 ) {
			for ( uint32_t x = 0; x < 64; x += 9 ) {
				ASSERT_EQ( Texel( colour, 64, x, y ), 191u );
				ASSERT_EQ( TexelFloat( distance, 64, x, y ), 0.25f );
			}
		}
		PresentAndWait(); // idle from now on: the targets keep their contents
	}
}

TEST_F( PipelineTest, ScreenSpriteAlignmentAlphaTilingAndCulling ) {
	StartContext();
	LookAt( glm::vec3( 0, 0, -10 ), glm::vec3( 0 ) );
	const uint32_t uiSlot = AddTexture( { kRed, 0xFFFF0000u /* blue */ }, 2, 1 );
	auto redness = []( uint32_t uiTexel ) { return int( Channel( uiTexel, 0 ) ) - int( Channel( uiTexel, 2 ) ); };

	// Top Left at pixel (8, 8), 2 x 1 texels scaled by 8: pixels 8..23 by 8..15.
	m_pContext->SubmitSprite( ScreenSprite( uiSlot, 8, 8, 8 ) );
	PresentAndWait();
	std::vector<uint8_t> ui = Read( m_pContext->GetPass( "UI Renderer" )->GetView( 0 ) );
	EXPECT_EQ( Texel( ui, 64, 7, 10 ), 0u );
	EXPECT_EQ( Texel( ui, 64, 10, 7 ), 0u );
	EXPECT_EQ( Texel( ui, 64, 24, 10 ), 0u );
	EXPECT_EQ( Texel( ui, 64, 10, 16 ), 0u );
	EXPECT_GT( redness( Texel( ui, 64, 11, 12 ) ), 100 );
	EXPECT_LT( redness( Texel( ui, 64, 20, 12 ) ), -100 );
	EXPECT_EQ( Channel( Texel( ui, 64, 11, 12 ), 3 ), 255 );

	// Half alpha over the cleared target; tiling 2 repeats red-blue twice; culling keeps the left half.
	m_pContext->ClearSprites();
	SpriteData sprite = ScreenSprite( uiSlot, 8, 8, 8 );
	sprite.m_Colour = glm::vec4( 1, 1, 1, 0.5f );
	sprite.m_Tiling = glm::vec2( 2, 1 );
	sprite.m_CullingEnd = glm::vec2( 0.5f, 1.0f );
	m_pContext->SubmitSprite( sprite );
	PresentAndWait();
	ui = Read( m_pContext->GetPass( "UI Renderer" )->GetView( 0 ) );
	EXPECT_NEAR( Channel( Texel( ui, 64, 9, 12 ), 3 ), 128, 2 );
	EXPECT_GT( redness( Texel( ui, 64, 9, 12 ) ), 50 );    // first tile: red
	EXPECT_LT( redness( Texel( ui, 64, 14, 12 ) ), -50 );  // first tile: blue
	EXPECT_EQ( Texel( ui, 64, 18, 12 ), 0u );              // culled right half
}

TEST_F( PipelineTest, AClearSpriteOverAnotherLeavesItsColourAndCoverage ) {
	StartContext();
	LookAt( glm::vec3( 0, 0, -10 ), glm::vec3( 0 ) );
	const uint32_t uiRed = AddTexture( { kRed, kRed }, 2, 1 );
	const uint32_t uiClear = AddTexture( { 0u, 0u }, 2, 1 );
	m_pContext->SubmitSprite( ScreenSprite( uiRed, 8, 8, 8 ) );
	SpriteData over = ScreenSprite( uiClear, 8, 8, 8 );
	over.m_iRenderLayer = 1;
	m_pContext->SubmitSprite( over );
	PresentAndWait();
	const std::vector<uint8_t> ui = Read( m_pContext->GetPass( "UI Renderer" )->GetView( 0 ) );
	EXPECT_EQ( Texel( ui, 64, 12, 12 ), kRed ) << "the clear sprite left the red one below it as it was";
}

TEST_F( PipelineTest, AScreenSpriteTurnsWithItsModelMatrix ) {
	StartContext();
	LookAt( glm::vec3( 0, 0, -10 ), glm::vec3( 0 ) );
	const uint32_t uiSlot = AddTexture( { kRed, 0xFFFF0000u /* blue */ }, 2, 1 );
	// Centred on pixel (32, 32), 2 x 1 texels scaled by 8, turned a quarter turn counter-clockwise (y up): pixels
	// 28..35 by 24..39, the red left half below the centre, the blue right half above it, nothing at the sides.
	SpriteData sprite = ScreenSprite( uiSlot, 32, 32, 8 );
	sprite.m_Model = glm::translate( glm::mat4( 1.0f ), glm::vec3( 32, -32, 0 ) ) *
					 glm::rotate( glm::mat4( 1.0f ), glm::radians( 90.0f ), glm::vec3( 0, 0, 1 ) ) *
					 glm::scale( glm::mat4( 1.0f ), glm::vec3( 8, 8, 1 ) );
	sprite.m_uiAlignment = 0; // Centered
	m_pContext->SubmitSprite( sprite );
	PresentAndWait();
	const std::vector<uint8_t> ui = Read( m_pContext->GetPass( "UI Renderer" )->GetView( 0 ) );
	auto redness = []( uint32_t uiTexel ) { return int( Channel( uiTexel, 0 ) ) - int( Channel( uiTexel, 2 ) ); };
	EXPECT_GT( redness( Texel( ui, 64, 32, 36 ) ), 100 );
	EXPECT_LT( redness( Texel( ui, 64, 32, 27 ) ), -100 );
	EXPECT_EQ( Texel( ui, 64, 25, 32 ), 0u );
	EXPECT_EQ( Texel( ui, 64, 38, 32 ), 0u );
}

TEST_F( PipelineTest, PostProcessingCompositesAndFades ) {
	m_Settings.m_bShadowsEnabled = false;
	StartContext();
	OneCellGrid( kRed );
	LookAt( glm::vec3( 4.5f, 4.5f, -10.0f ), glm::vec3( 4.5f, 4.5f, 8.0f ) );
	const uint32_t uiSlot = AddTexture( { 0xFFFFFFFFu, 0xFFFFFFFFu }, 2, 1 );
	m_pContext->SubmitSprite( ScreenSprite( uiSlot, 0, 0, 4 ) ); // white, pixels 0..7 by 0..3
	m_pContext->SetFade( 1.0f );
	PresentAndWait();
	PresentAndWait(); // the second display frame shows the first voxel frame
	std::vector<uint8_t> screen = Read( LastBackBuffer() );
	EXPECT_NEAR( Channel( Texel( screen, 64, 32, 32 ), 0 ), ShadedRed( glm::vec3( 0, 0, -1 ) ), 2 );
	EXPECT_EQ( Texel( screen, 64, 2, 1 ), 0xFFFFFFFFu );
	const uint32_t uiSky = Texel( screen, 64, 60, 60 );
	EXPECT_GT( Channel( uiSky, 2 ), Channel( uiSky, 0 ) ); // bluish sky where nothing was drawn

	m_pContext->SetFade( 0.0f );
	PresentAndWait();
	screen = Read( LastBackBuffer() );
	for ( auto [x, y] : { std::pair{ 32, 32 }, std::pair{ 2, 1 }, std::pair{ 60, 60 } } ) EXPECT_EQ( Texel( screen, 64, x, y ), 0xFF000000u );
}

TEST_F( PipelineTest, HalfResolutionScaleUpscalesTheVoxelImage ) {
	m_Settings.m_bShadowsEnabled = false;
	m_Settings.SetResolutionScale( 0.5f );
	StartContext();
	EXPECT_EQ( m_pContext->GetPass( "Voxel" )->GetSize(), std::make_pair( 32u, 32u ) );
	EXPECT_EQ( m_pContext->GetPass( "UI Renderer" )->GetSize(), std::make_pair( 64u, 64u ) );
	OneCellGrid( kRed );
	LookAt( glm::vec3( 4.5f, 4.5f, -10.0f ), glm::vec3( 4.5f, 4.5f, 8.0f ) );
	m_pContext->SetFade( 1.0f );
	PresentAndWait();
	PresentAndWait();
	const std::vector<uint8_t> voxels = VoxelImage();
	EXPECT_EQ( voxels.size(), 32u * 32u * 4u );
	EXPECT_NEAR( Channel( Texel( voxels, 32, 16, 16 ), 0 ), ShadedRed( glm::vec3( 0, 0, -1 ) ), 2 );
	const std::vector<uint8_t> screen = Read( LastBackBuffer() );
	EXPECT_NEAR( Channel( Texel( screen, 64, 32, 32 ), 0 ), ShadedRed( glm::vec3( 0, 0, -1 ) ), 2 );
	EXPECT_EQ( Channel( Texel( screen, 64, 32, 32 ), 1 ), 0 );
}

TEST_F( PipelineTest, ResizeRecreatesTargetsAndKeepsDrawing ) {
	m_Settings.m_bShadowsEnabled = false;
	StartContext();
	OneCellGrid( kRed );
	m_pContext->SetFade( 1.0f );
	ASSERT_TRUE( m_pContext->Resize( 48, 40 ) );
	LookAt( glm::vec3( 4.5f, 4.5f, -10.0f ), glm::vec3( 4.5f, 4.5f, 8.0f ) );
	m_pContext->MarkVoxelDataDirty();
	PresentAndWait();
	PresentAndWait();
	const std::vector<uint8_t> voxels = VoxelImage();
	ASSERT_EQ( voxels.size(), 48u * 40u * 4u );
	EXPECT_NEAR( Channel( Texel( voxels, 48, 24, 20 ), 0 ), ShadedRed( glm::vec3( 0, 0, -1 ) ), 2 );
	DXView* pBack = LastBackBuffer();
	EXPECT_EQ( pBack->GetResource()->GetDesc().Width, 48u );
	EXPECT_EQ( pBack->GetResource()->GetDesc().Height, 40u );
	// Post-processing samples the recreated voxel image.
	const std::vector<uint8_t> screen = Read( pBack );
	EXPECT_NEAR( Channel( Texel( screen, 48, 24, 20 ), 0 ), ShadedRed( glm::vec3( 0, 0, -1 ) ), 2 );
}

} // namespace
