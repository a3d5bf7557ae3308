/*
 * Holds the CPU side of a render context: render size, submitted boxes, voxel cells and a copy of
 * the camera's values. InitializeBase picks the starting size and subscribes to the fullscreen
 * setting; later toggles arrive in OnFullscreenChanged, which goes through the virtual Resize.
 * SetCameraData has to run before boxes are submitted, because their distances are measured from
 * the stored camera.
 */
#include "core/platform/rendering/RenderContext.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/platform/rendering/managers/TextureManager.h"
#include "core/platform/window/WindowContext.h"

#include <algorithm>

RenderContext::~RenderContext() {
	// The settings outlive the context; leave no listener behind that points at it.
	if ( m_pSettings ) m_pSettings->m_OnFullscreenChanged.Unsubscribe( this );
}

void RenderContext::InitializeBase( Settings* pSettings ) {
	// Dropping the earlier subscription lets this run twice without leaving a second listener
	// behind.
	if ( m_pSettings ) m_pSettings->m_OnFullscreenChanged.Unsubscribe( this );
	if ( pSettings ) {
		pSettings->m_OnFullscreenChanged.Subscribe( this, [this]( bool bFullscreen ) { OnFullscreenChanged( bFullscreen ); } );
		m_bFullscreen = pSettings->GetFullscreen();
	}
	if ( m_bFullscreen ) {
		m_uiRenderWidth = m_uiDesktopWidth;
		m_uiRenderHeight = m_uiDesktopHeight;
	} else if ( m_pPlatform && m_pPlatform->m_pWindowContext ) {
		const glm::ivec2 size = m_pPlatform->m_pWindowContext->GetClientSize();
		// A client side of 0 is raised to 1, so the size taken from the window is not empty.
		m_uiRenderWidth = uint32_t( size.x > 0 ? size.x : 1 );
		m_uiRenderHeight = uint32_t( size.y > 0 ? size.y : 1 );
	}
	m_pSettings = pSettings;
}

void RenderContext::Initialize( Settings* pSettings ) { InitializeBase( pSettings ); }

TextureData* RenderContext::LoadImageFile( const std::string& sPath ) {
	// Without a texture manager the caller receives a default TextureData made with new, not null.
	return m_pTextureManager ? m_pTextureManager->LoadFile( sPath ) : new TextureData();
}

void RenderContext::SubmitAABB( AABBData& box ) {
	// The box centre is in render-grid cells; the camera is in world units. The grid starts at the grid
	// origin with one unit per cell, so the camera is moved into grid space before measuring.
	const glm::vec3 cameraInGrid = glm::vec3( m_CameraData.m_vPosition ) - glm::vec3( m_CameraData.m_vGridOrigin );
	// A camera at x 10 with the grid origin at x 4 stands at grid x 6, so a box centred at x 9 is
	// 3 away. The distance is written to the caller's box as well as the stored copy.
	box.m_fDistance = glm::distance( box.m_vCenter, cameraInGrid );
	m_AABBs.push_back( box );
}

void RenderContext::SortAABBs() {
	// Nearest first, by the distances fixed at submission; moving the camera afterwards does not
	// change them.
	std::sort( m_AABBs.begin(), m_AABBs.end(), []( const AABBData& a, const AABBData& b ) { return a.m_fDistance < b.m_fDistance; } );
}

bool RenderContext::ResizeVoxelData( const glm::uvec3& gridSize ) {
	m_GridSize = gridSize;
	// Widened before multiplying, since 2048 cells a side make 2^33, more than 32 bits hold.
	const size_t uiCount = size_t( gridSize.x ) * gridSize.y * gridSize.z;
	// Only the count is compared, so going from 4x2x1 to 2x4x1 keeps the eight stored values and
	// returns false.
	const bool bResized = uiCount != m_CpuVoxelData.size();
	if ( bResized ) {
		m_CpuVoxelData.assign( uiCount, 0u );
		m_bVoxelDataDirty = true;
	}
	// Fetched again because assign may have moved the storage.
	m_pVoxelData = m_CpuVoxelData.empty() ? nullptr : m_CpuVoxelData.data();
	return bResized;
}

void RenderContext::ClearVoxelData() { std::fill( m_CpuVoxelData.begin(), m_CpuVoxelData.end(), 0u ); }

uint64_t RenderContext::GetVoxelCellCount() const {
	if ( !m_pVoxelData ) return 0;
	return uint64_t( m_GridSize.x ) * m_GridSize.y * m_GridSize.z;
}

bool RenderContext::ResizeBase( unsigned uiWidth, unsigned uiHeight ) {
	if ( uiWidth == m_uiRenderWidth && uiHeight == m_uiRenderHeight ) return false;
	const float s = m_fRenderScale;
	// Each size is truncated before subtracting, so the delta matches the whole pixels listeners
	// receive: at scale 0.5, 101 to 104 is 52 - 50 = 2, not 1.
	const glm::ivec2 delta( int( float( uiWidth ) * s ) - int( float( m_uiRenderWidth ) * s ),
		int( float( uiHeight ) * s ) - int( float( m_uiRenderHeight ) * s ) );
	m_uiRenderWidth = uiWidth;
	m_uiRenderHeight = uiHeight;
	// Sent after the members are updated, so a listener that reads them sees the new size.
	m_OnResize.Broadcast( unsigned( float( uiWidth ) * s ), unsigned( float( uiHeight ) * s ), delta );
	return true;
}

bool RenderContext::Resize( unsigned uiWidth, unsigned uiHeight ) { return ResizeBase( uiWidth, uiHeight ); }

void RenderContext::SetCameraData( Camera* pCamera ) {
	if ( pCamera == nullptr ) return;
	Transform* pTransform = pCamera->GetTransform();
	m_CameraData.m_ViewProjection = pCamera->m_ViewProjection;
	m_CameraData.m_Orientation = pCamera->m_Orientation;
	m_CameraData.m_View = pCamera->m_View;
	m_CameraData.m_Projection = pCamera->m_Projection;
	m_CameraData.m_fInvTanHalfFov = pCamera->m_fInvTanHalfFov;
	m_CameraData.m_fAspectRatio = pCamera->m_fAspectRatio;
	m_CameraData.m_bOrthographic = pCamera->m_bOrthographic;
	m_CameraData.m_bChanged = pCamera->m_bProjectionChanged || ( pTransform && pTransform->m_bChanged );
	// Without a transform the previous position stays in place.
	if ( pTransform ) m_CameraData.m_vPosition = glm::vec4( pTransform->m_Position, 1.0f );
	m_CameraData.m_vGridOrigin = glm::vec4( pCamera->m_vGridOrigin, 1.0f );
	// The flag is consumed here, so a projection change is reported by one call only.
	pCamera->m_bProjectionChanged = false;
}

void RenderContext::OnFullscreenChanged( bool bFullscreen ) {
	m_bFullscreen = bFullscreen;
	m_OnFullscreenChanged.Broadcast( bFullscreen );
	if ( bFullscreen ) {
		Resize( m_uiDesktopWidth, m_uiDesktopHeight );
	} else if ( m_pPlatform && m_pPlatform->m_pWindowContext ) {
		const glm::ivec2 size = m_pPlatform->m_pWindowContext->GetClientSize();
		// An empty client area, unlike at initialization, leaves the current size alone.
		if ( size.x > 0 && size.y > 0 ) Resize( unsigned( size.x ), unsigned( size.y ) );
	}
}
