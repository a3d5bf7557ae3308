// One whole frame of the renderer on the software adapter: a 256 x 64 x 256 render grid with a ground
// layer and 64 voxel models, drawn offscreen at 640 x 360 (voxel frame, UI and post-processing), waited for
// to completion. Reports milliseconds per frame and million rays (voxel-image pixels) per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "core/Settings.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/objects/DXMapper.h"

namespace {

constexpr uint32_t kWidth = 640, kHeight = 360;
constexpr glm::uvec3 kGrid( 256, 64, 256 );

uint32_t& Cell( DX12RenderContext& context, uint32_t x, uint32_t y, uint32_t z ) {
	return context.m_pVoxelData[x + kGrid.x * ( y + kGrid.y * z )];
}

// Ground at y = 0, and an 8 x 8 layout of 6 x 6 x 6 models standing on it, each in its own colour.
void BuildScene( DX12RenderContext& context ) {
	context.ResizeVoxelData( kGrid );
	for ( uint32_t z = 0; z < kGrid.z; ++z )
		for ( uint32_t x = 0; x < kGrid.x; ++x ) Cell( context, x, 0, z ) = 0xFF323232u;
	for ( uint32_t m = 0; m < 64; ++m ) {
		const glm::uvec3 corner( 16 + ( m % 8 ) * 30, 1 + ( m % 3 ) * 4, 16 + ( m / 8 ) * 30 );
		const uint32_t uiColour = 0xFF000000u | ( ( 60 + m * 3 ) & 0xFF ) | ( ( ( 200 - m * 2 ) & 0xFF ) << 8 ) | ( ( ( 40 + m * 5 ) & 0xFF ) << 16 );
		for ( uint32_t z = 0; z < 6; ++z )
			for ( uint32_t y = 0; y < 6; ++y )
				for ( uint32_t x = 0; x < 6; ++x ) Cell( context, corner.x + x, corner.y + y, corner.z + z ) = uiColour;
		AABBData box;
		box.m_vCenter = glm::vec3( corner ) + glm::vec3( 3.0f );
		box.m_vHalfSize = glm::vec3( 4.0f ); // 3 plus one cell of margin
		context.SubmitAABB( box );
	}
	// The GPU reads the published half.
	context.m_pVoxelDataMapper->Flip();
}

void SubmitBoxes( DX12RenderContext& context ) {
	context.Clear();
	BuildScene( context );
}

void BM_RenderFrame( benchmark::State& state ) {
	const std::filesystem::path previous = std::filesystem::current_path();
	std::filesystem::current_path( TES_SOURCE_DIR );
	Settings settings;
	settings.m_bShadowsEnabled = true;
	auto pContext = std::make_unique<DX12RenderContext>();
	pContext->InitializeOffscreen( &settings, kWidth, kHeight );

	CameraData& camera = pContext->m_CameraData;
	const glm::vec3 eye( 128.0f, 60.0f, -40.0f );
	camera.m_Projection = glm::perspectiveLH_NO( glm::radians( 60.0f ), float( kWidth ) / float( kHeight ), 0.1f, 10000.0f );
	camera.m_View = glm::lookAtLH( eye, glm::vec3( 128.0f, 0.0f, 128.0f ), glm::vec3( 0, 1, 0 ) );
	camera.m_ViewProjection = camera.m_Projection * camera.m_View;
	camera.m_fInvTanHalfFov = 1.0f / std::tan( glm::radians( 30.0f ) );
	camera.m_fAspectRatio = float( kWidth ) / float( kHeight );
	camera.m_vPosition = glm::vec4( eye, 1.0f );
	SubmitBoxes( *pContext );
	// Boxes nearest first, then the ground box last.
	std::vector<AABBData> boxes = pContext->GetAABBs();
	std::sort( boxes.begin(), boxes.end(), []( const AABBData& a, const AABBData& b ) { return a.m_fDistance < b.m_fDistance; } );
	pContext->Clear();
	for ( AABBData& box : boxes ) pContext->SubmitAABB( box );
	AABBData ground;
	ground.m_vCenter = glm::vec3( kGrid.x / 2, 2, kGrid.z / 2 );
	ground.m_vHalfSize = glm::vec3( kGrid.x / 2, 2.5f, kGrid.z / 2 );
	ground.m_uiModelSlot = 0;
	pContext->SubmitAABB( ground );
	pContext->SetFade( 1.0f );
	pContext->Present();
	pContext->WaitForGpu();

	double dTotalMs = 0.0;
	for ( auto _ : state ) {
		const auto start = std::chrono::steady_clock::now();
		pContext->MarkVoxelDataDirty();
		while ( !pContext->Present() ) pContext->WaitForGpu();
		pContext->WaitForGpu();
		dTotalMs += std::chrono::duration<double, std::milli>( std::chrono::steady_clock::now() - start ).count();
	}
	const double dRays = double( kWidth ) * kHeight * double( state.iterations() );
	state.counters["ms_per_frame"] = benchmark::Counter( dTotalMs, benchmark::Counter::kAvgIterations );
	state.counters["Mrays_per_s"] = benchmark::Counter( dRays / 1e6, benchmark::Counter::kIsRate );
	pContext.reset();
	std::filesystem::current_path( previous );
}
BENCHMARK( BM_RenderFrame )->Unit( benchmark::kMillisecond )->UseRealTime()->MinTime( 2.0 );

} // namespace
