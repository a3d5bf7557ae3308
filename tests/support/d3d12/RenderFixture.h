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

namespace rendertest {

// Copies a texture (resting in uiState) to the CPU as tightly packed rows of 4-byte texels.
inline std::vector<uint8_t> ReadTexture( d3d12::Device* pDevice, DXCommandEngine* pEngine, d3d12::Resource* pTexture, uint32_t uiState ) {
	using namespace d3d12;
	const D3D12_RESOURCE_DESC& desc = pTexture->GetDesc();
	D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint;
	uint64_t uiRowSize = 0, uiTotal = 0;
	pDevice->GetCopyableFootprints( &desc, 0, 1, 0, &footprint, nullptr, &uiRowSize, &uiTotal );
	D3D12_HEAP_PROPERTIES heap;
	heap.Type = D3D12_HEAP_TYPE_READBACK;
	D3D12_RESOURCE_DESC bufferDesc;
	bufferDesc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
	bufferDesc.Width = uiTotal;
	bufferDesc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
	Ref<Resource> readback;
	EXPECT_EQ( pDevice->CreateCommittedResource( &heap, D3D12_HEAP_FLAG_NONE, &bufferDesc, D3D12_RESOURCE_STATE_COPY_DEST, nullptr, &readback ), S_OK );
	if ( pEngine->m_uiFenceValue != 0 ) pEngine->WaitAndRewind();
	pEngine->Reset();
	pEngine->Begin();
	D3D12_RESOURCE_BARRIER barrier;
	barrier.Transition.pResource = pTexture;
	barrier.Transition.StateBefore = uiState;
	barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_COPY_SOURCE;
	pEngine->m_pCommandList->ResourceBarrier( 1, &barrier );
	D3D12_TEXTURE_COPY_LOCATION dst;
	dst.pResource = readback.Get();
	dst.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
	dst.PlacedFootprint = footprint;
	D3D12_TEXTURE_COPY_LOCATION src;
	src.pResource = pTexture;
	pEngine->m_pCommandList->CopyTextureRegion( &dst, 0, 0, 0, &src, nullptr );
	std::swap( barrier.Transition.StateBefore, barrier.Transition.StateAfter );
	pEngine->m_pCommandList->ResourceBarrier( 1, &barrier );
	pEngine->Execute();
	pEngine->WaitAndRewind();
	void* pData = nullptr;
	EXPECT_EQ( readback->Map( 0, nullptr, &pData ), S_OK );
	std::vector<uint8_t> texels( uiRowSize * desc.Height );
	for ( uint32_t y = 0; y < desc.Height; ++y ) {
		std::memcpy( texels.data() + y * uiRowSize, static_cast<uint8_t*>( pData ) + footprint.Offset + y * footprint.Footprint.RowPitch, uiRowSize );
	}
	return texels;
}

inline uint32_t Texel( const std::vector<uint8_t>& texels, uint32_t uiWidth, uint32_t x, uint32_t y ) {
	uint32_t uiValue = 0;
	std::memcpy( &uiValue, texels.data() + ( size_t( y ) * uiWidth + x ) * 4, 4 );
	return uiValue;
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
