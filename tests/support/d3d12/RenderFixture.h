#pragma once
// A Direct3D 12 render context on the software adapter (lavapipe) with an offscreen swap chain and the
// validation layers on: any validation error fails the running test. Runs from the source folder so the
// engine's shader paths resolve. Helpers read textures back and render frames to completion.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/Settings.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/DXRenderPass.h"
#include "core/platform/rendering/dx12/objects/DXView.h"
#include "d3d12/D3D12.h"
#include "d3d12/TextureReadBack.h"

namespace rendertest {

using d3d12::test::Texel;

// Copies a texture (resting in uiState) to the CPU as tightly packed rows of 4-byte texels, on the given engine.
inline std::vector<uint8_t> ReadTexture( d3d12::Device* pDevice, DXCommandEngine* pEngine, d3d12::Resource* pTexture, uint32_t uiState ) {
	d3d12::test::TextureReadBack readBack( pDevice, pTexture );
	if ( pEngine->m_uiFenceValue != 0 ) pEngine->WaitAndRewind();
	pEngine->Reset();
	pEngine->Begin();
	readBack.Record( pEngine->m_pCommandList, uiState );
	pEngine->Execute();
	pEngine->WaitAndRewind();
	return readBack.Rows();
}

inline float TexelFloat( const std::vector<uint8_t>& texels, uint32_t uiWidth, uint32_t x, uint32_t y ) {
	float fValue = 0;
	std::memcpy( &fValue, texels.data() + ( size_t( y ) * uiWidth + x ) * 4, 4 );
	return fValue;
}

inline uint8_t Channel( uint32_t uiTexel, int iChannel ) { return uint8_t( uiTexel >> ( 8 * iChannel ) ); }

class RenderTest : public ::testing::Test {
protected:
	// Small by default: every GPU test stays quick on the software rasteriser.
	void StartContext( uint32_t uiWidth = 64, uint32_t uiHeight = 64 ) {
		m_PreviousDirectory = std::filesystem::current_path();
		std::filesystem::current_path( TES_SOURCE_DIR );
		d3d12::EnableDebugLayer();
		d3d12::SetValidationMessageHandler( []( const char* pMessage ) { ADD_FAILURE() << "Vulkan validation error: " << pMessage; } );
		m_pContext = std::make_unique<DX12RenderContext>();
		m_pContext->InitializeOffscreen( &m_Settings, uiWidth, uiHeight );
	}

	void TearDown() override {
		m_pContext.reset();
		d3d12::SetValidationMessageHandler( nullptr );
		if ( !m_PreviousDirectory.empty() ) std::filesystem::current_path( m_PreviousDirectory );
	}

	// Presents until a display frame went out, then waits for the GPU.
	void PresentAndWait() {
		for ( int i = 0; i < 4 && !m_pContext->Present(); ++i ) m_pContext->WaitForGpu();
		m_pContext->WaitForGpu();
	}

	std::vector<uint8_t> Read( DXView* pView ) {
		return ReadTexture( m_pContext->m_pDevice, m_pContext->GetEngine( "Copy" ), pView->GetResource(), pView->m_uiState );
	}
	// The back buffer that the last display frame drew into.
	DXView* LastBackBuffer() {
		DXRenderPass* pPost = m_pContext->GetPass( "Post Processing" );
		// Present flipped the index: the frame just shown is the other buffer.
		return pPost->GetRenderViews()[( m_pContext->m_uiBackBufferIndex + 1 ) % 2];
	}

	Settings m_Settings;
	std::unique_ptr<DX12RenderContext> m_pContext;
	std::filesystem::path m_PreviousDirectory;
};

} // namespace rendertest
