// Frame sequencing of the Direct3D 12 render context: what a frame uploads while an engine is busy, when
// the voxel data counts as seen, and the Camera Data record.
#include <gtest/gtest.h>

#include <cstring>

#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/resources/TextureReference.h"
#include "d3d12/RenderFixture.h"

namespace {

using namespace rendertest;

// Adds two helpers to the shared render fixture: one fakes a busy engine through its fence value,
// the other reads single fields back from the Camera Data record.
class FrameTest : public RenderTest {
protected:
	// Makes an engine look busy without queuing work; Restore before anything waits on it.
	void Hold( const char* pName ) { m_pContext->GetEngine( pName )->m_uiFenceValue += 1000; }
	// Takes off exactly what Hold added, so each Hold needs one Restore on the same engine.
	// Without it a wait would look for a fence value that no submitted work signals.
	void Restore( const char* pName ) { m_pContext->GetEngine( pName )->m_uiFenceValue -= 1000; }

	// Reads a T at a byte offset into the record. The caller must keep uiOffset + sizeof( T )
	// within the 224 bytes that CameraDataRecordLayout checks.
	template <typename T>
	T CameraField( uint32_t uiOffset ) {
		T value;
		// Copying the bytes avoids reading through a cast pointer, which would need the right
		// alignment and type.
		std::memcpy( &value, static_cast<const uint8_t*>( m_pContext->GetBuffer( "Camera Data" )->GetData() ) + uiOffset, sizeof( T ) );
		return value;
	}
};

// Runs two frames over one submitted box. The first finds the voxel engine busy and must leave the
// box pending; the second takes it without a new submission.
TEST_F( FrameTest, VoxelDataStaysDirtyUntilAVoxelFrameTakesIt ) {
	StartContext( 32, 32 );
	m_pContext->ResizeVoxelData( glm::uvec3( 4 ) );
	AABBData box;
	m_pContext->SubmitAABB( box );
	EXPECT_TRUE( m_pContext->IsVoxelDataDirty() );

	Hold( "VDirect" );
	// The sprite belongs to the display frame and the fade to the camera record, so this one frame
	// shows which uploads go ahead and which wait.
	m_pContext->SubmitSprite( SpriteData{} );
	m_pContext->SetFade( 0.75f );
	EXPECT_TRUE( m_pContext->Present() ); // the display frame still goes out
	Restore( "VDirect" );
	EXPECT_TRUE( m_pContext->IsVoxelDataDirty() );
	EXPECT_EQ( m_pContext->GetBuffer( "AABB Data" )->m_uiInstanceCount, 0u );
	EXPECT_EQ( CameraField<float>( 212 ), 0.0f ); // no camera upload either: the fade is not in yet
	EXPECT_EQ( m_pContext->GetBuffer( "Sprite Data" )->m_uiInstanceCount, 1u );
	m_pContext->WaitForGpu();

	// Nothing was submitted again, so the count going from 0 to 1 comes from the box kept since
	// before the held frame.
	EXPECT_TRUE( m_pContext->Present() );
	EXPECT_FALSE( m_pContext->IsVoxelDataDirty() );
	EXPECT_EQ( m_pContext->GetBuffer( "AABB Data" )->m_uiInstanceCount, 1u );
	m_pContext->WaitForGpu();
}

// With both engines held neither half of a frame can start, so Present returns false and changes
// nothing the display engine may be using.
TEST_F( FrameTest, BusyDisplayEngineSkipsTheFrameAndKeepsTheSpriteRecords ) {
	StartContext( 32, 32 );
	m_pContext->SubmitSprite( SpriteData{} );
	PresentAndWait();
	const uint32_t uiIndex = m_pContext->m_uiBackBufferIndex;
	// A refill would now bring the Sprite Data count to 2; the check below expects the 1 from the
	// first frame.
	m_pContext->SubmitSprite( SpriteData{} );
	m_pContext->MarkVoxelDataDirty();
	Hold( "VDirect" );
	Hold( "Direct" );
	EXPECT_FALSE( m_pContext->Present() );
	Restore( "Direct" );
	Restore( "VDirect" );
	// The records the display engine may still read were not refilled.
	EXPECT_EQ( m_pContext->GetBuffer( "Sprite Data" )->m_uiInstanceCount, 1u );
	EXPECT_EQ( m_pContext->m_uiBackBufferIndex, uiIndex );
	EXPECT_TRUE( m_pContext->IsVoxelDataDirty() );
}

// Pins the byte offsets of the record: matrices at 0 and 64, vectors from 128 to 191, the grid
// size at 192 and four scalars from 208 to 223. Moving a field means changing these offsets too.
TEST_F( FrameTest, CameraDataRecordLayout ) {
	// A scale other than 1 tells the window size from the render size: offset 160 must hold 40 x
	// 30, not the scaled 20 x 15.
	m_Settings.SetResolutionScale( 0.5f );
	StartContext( 40, 30 );
	CameraData& camera = m_pContext->m_CameraData;
	camera.m_ViewProjection = glm::mat4( 2.0f );
	camera.m_Orientation = glm::mat4( 3.0f );
	camera.m_vPosition = glm::vec4( 1, 2, 3, 1 );
	camera.m_vGridOrigin = glm::vec4( 4, 5, 6, 1 );
	camera.m_fInvTanHalfFov = 1.5f;
	camera.m_fAspectRatio = 4.0f / 3.0f;
	// Three different sizes make swapped axes show up at offset 192.
	m_pContext->ResizeVoxelData( glm::uvec3( 3, 5, 7 ) );
	m_pContext->SetParticleCount( 9 );
	m_pContext->SetFade( 0.25f );
	AABBData box;
	m_pContext->SubmitAABB( box );
	m_pContext->SubmitAABB( box );
	PresentAndWait();

	EXPECT_EQ( m_pContext->GetBuffer( "Camera Data" )->m_uiTotalSize, 224u );
	EXPECT_EQ( CameraField<glm::mat4>( 0 ), glm::mat4( 2.0f ) );
	EXPECT_EQ( CameraField<glm::mat4>( 64 ), glm::mat4( 3.0f ) );
	EXPECT_EQ( CameraField<glm::vec4>( 128 ), glm::vec4( 1, 2, 3, 1 ) );
	EXPECT_EQ( CameraField<glm::vec4>( 144 ), glm::vec4( 4, 5, 6, 1 ) );
	EXPECT_EQ( CameraField<glm::vec4>( 160 ), glm::vec4( 40, 30, 1.5f, 4.0f / 3.0f ) );
	// The three floats are the unit vector (-2, -4, 3) / sqrt(29); for example -2 / 5.38516 =
	// -0.37139.
	EXPECT_NEAR( CameraField<float>( 176 ), -0.3713906f, 1e-6f );
	EXPECT_NEAR( CameraField<float>( 180 ), -0.7427813f, 1e-6f );
	EXPECT_NEAR( CameraField<float>( 184 ), 0.5570860f, 1e-6f );
	EXPECT_EQ( CameraField<glm::uvec4>( 192 ), glm::uvec4( 3, 5, 7, 1 ) );
	EXPECT_EQ( CameraField<float>( 208 ), 0.5f );
	EXPECT_EQ( CameraField<float>( 212 ), 0.25f );
	EXPECT_EQ( CameraField<uint32_t>( 216 ), 9u );
	EXPECT_EQ( CameraField<uint32_t>( 220 ), 2u );

	// Offset 168 is the third float of the vector at 160 (160 + 2 * 4). It held 1.5 above and must
	// become 0 for an orthographic camera, although m_fInvTanHalfFov is still 1.5.
	camera.m_bOrthographic = true;
	PresentAndWait();
	EXPECT_EQ( CameraField<float>( 168 ), 0.0f );
}

// Neither a null reference nor a path without a file may stop the context, and the failed load
// must leave the view null.
TEST_F( FrameTest, UnloadedTextureKeepsNoView ) {
	StartContext( 16, 16 );
	m_pContext->LoadTexture( nullptr ); // ignored
	TextureReference texture( std::string( TES_TEST_DATA_DIR ) + "/no/such/image.png" );
	m_pContext->LoadTexture( &texture );
	EXPECT_EQ( texture.m_pView, nullptr );
}

} // namespace
