// The render context's bookkeeping: resize notices, submission lists, box distances, and the listeners it
// and the camera leave behind (none).
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/platform/rendering/RenderContext.h"
#include "ecs/EcsTestSupport.h"

namespace {

TEST( RenderContextTest, ResizeNotifiesScaledSizeAndDeltaOnlyOnChange ) {
	RenderContext context;
	context.m_uiRenderWidth = 1280;
	context.m_uiRenderHeight = 720;
	std::vector<std::tuple<unsigned, unsigned, glm::ivec2>> notices;
	context.m_OnResize.Subscribe( &notices, [&]( unsigned w, unsigned h, glm::ivec2 d ) { notices.emplace_back( w, h, d ); } );
	EXPECT_FALSE( context.Resize( 1280, 720 ) );
	EXPECT_TRUE( notices.empty() );
	EXPECT_TRUE( context.Resize( 1920, 1080 ) );
	ASSERT_EQ( notices.size(), 1u );
	EXPECT_EQ( notices[0], std::make_tuple( 1920u, 1080u, glm::ivec2( 640, 360 ) ) );
	context.m_fRenderScale = 0.5f;
	EXPECT_TRUE( context.Resize( 1280, 720 ) );
	EXPECT_EQ( notices[1], std::make_tuple( 640u, 360u, glm::ivec2( -320, -180 ) ) );
}

TEST( RenderContextTest, ClearEmptiesBoxesAndClearSpritesEmptiesSprites ) {
	RenderContext context;
	AABBData box;
	context.SubmitAABB( box );
	context.SubmitSprite( SpriteData{} );
	context.Clear();
	EXPECT_TRUE( context.GetAABBs().empty() );
	EXPECT_EQ( context.GetSprites().size(), 1u );
	context.SubmitAABB( box );
	context.ClearSprites();
	EXPECT_TRUE( context.GetSprites().empty() );
	EXPECT_EQ( context.GetAABBs().size(), 1u );
}

TEST( RenderContextTest, BoxDistanceIsMeasuredInGridSpace ) {
	// Box centres are grid cells; the camera is in world units, 100 cells along from the grid origin.
	RenderContext context;
	context.m_CameraData.m_vPosition = glm::vec4( 110, 3, 100, 1 );
	context.m_CameraData.m_vGridOrigin = glm::vec4( 100, 0, 100, 1 );
	AABBData nearBox, farBox;
	nearBox.m_vCenter = glm::vec3( 10, 3, 0 );
	farBox.m_vCenter = glm::vec3( 110, 3, 100 ); // the camera's world position taken as cells: far away
	context.SubmitAABB( farBox );
	context.SubmitAABB( nearBox );
	EXPECT_FLOAT_EQ( context.GetAABBs()[1].m_fDistance, 0.0f );
	EXPECT_FLOAT_EQ( context.GetAABBs()[0].m_fDistance, glm::length( glm::vec3( 100, 0, 100 ) ) );
	EXPECT_FLOAT_EQ( nearBox.m_fDistance, 0.0f ); // filled in place too
}

TEST( RenderContextTest, LeavesTheSettingsEventWhenDestroyed ) {
	Settings settings;
	{
		RenderContext context;
		context.Initialize( &settings );
		EXPECT_EQ( settings.m_OnFullscreenChanged.GetListenerCount(), 1u );
		context.Initialize( &settings ); // initializing again does not subscribe twice
		EXPECT_EQ( settings.m_OnFullscreenChanged.GetListenerCount(), 1u );
	}
	EXPECT_EQ( settings.m_OnFullscreenChanged.GetListenerCount(), 0u );
	settings.SetFullscreen( true ); // reaches no deleted context
}

TEST( RenderContextTest, FullscreenSwitchBroadcastsAndResizesToTheDesktop ) {
	Settings settings;
	RenderContext context;
	context.m_uiDesktopWidth = 1920;
	context.m_uiDesktopHeight = 1200;
	context.Initialize( &settings );
	bool bHeard = false;
	context.m_OnFullscreenChanged.Subscribe( &bHeard, [&]( bool b ) { bHeard = b; } );
	settings.SetFullscreen( true );
	EXPECT_TRUE( bHeard );
	EXPECT_EQ( context.m_uiRenderWidth, 1920u );
	EXPECT_EQ( context.m_uiRenderHeight, 1200u );
}

TEST( RenderContextTest, CameraFollowsResizesAndLeavesTheEventWhenDeleted ) {
	tes::test::TestApplication application;
	RenderContext context;
	context.m_uiRenderWidth = 1280;
	context.m_uiRenderHeight = 720;
	application.GetPlatform().m_pRenderContext = &context;
	World* pWorld = new World( &application );
	Camera* pCamera = new Camera( pWorld );
	pWorld->AddEntity( pCamera );
	pWorld->PreTick();
	EXPECT_EQ( context.m_OnResize.GetListenerCount(), 1u );
	context.Resize( 800, 800 );
	EXPECT_FLOAT_EQ( pCamera->GetAspectRatio(), 1.0f );

	// The frame loop copies the camera; a resize afterwards still reaches the view-projection.
	context.SetCameraData( pCamera );
	EXPECT_FALSE( pCamera->m_bProjectionChanged );
	const glm::mat4 before = pCamera->m_ViewProjection;
	context.Resize( 1600, 800 );
	EXPECT_NE( pCamera->m_ViewProjection, before );

	pWorld->Unload();
	delete pWorld;
	EXPECT_EQ( context.m_OnResize.GetListenerCount(), 0u );
	context.Resize( 640, 480 ); // reaches no deleted camera
	application.GetPlatform().m_pRenderContext = nullptr;
}

} // namespace
