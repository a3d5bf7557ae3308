#pragma once
// Buffers and texture read-back for GPU tests, shared by the d3d12 layer's own fixture (a bare device and command
// list) and the render context's (its command engines). A read-back is one buffer sized for the texture's first
// subresource, the copy recorded into whatever list the caller runs, and the rows unpacked once it has run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "d3d12/D3D12.h"

namespace d3d12::test {

// A committed buffer of uiSize bytes on the given heap, created in uiState; fails the test when it cannot be made.
inline Ref<Resource> MakeBuffer( Device* pDevice, D3D12_HEAP_TYPE eHeap, uint64_t uiSize, uint32_t uiState = D3D12_RESOURCE_STATE_COMMON ) {
	D3D12_HEAP_PROPERTIES heap;
	heap.Type = eHeap;
	D3D12_RESOURCE_DESC desc;
	desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
	desc.Width = uiSize;
	desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
	Ref<Resource> resource;
	EXPECT_EQ( pDevice->CreateCommittedResource( &heap, D3D12_HEAP_FLAG_NONE, &desc, uiState, nullptr, &resource ), S_OK );
	return resource;
}

class TextureReadBack {
public:
	TextureReadBack( Device* pDevice, Resource* pTexture ) : m_pTexture( pTexture ), m_Desc( pTexture->GetDesc() ) {
		uint64_t uiTotal = 0;
		pDevice->GetCopyableFootprints( &m_Desc, 0, 1, 0, &m_Footprint, nullptr, &m_uiRowSize, &uiTotal );
		m_Buffer = MakeBuffer( pDevice, D3D12_HEAP_TYPE_READBACK, uiTotal, D3D12_RESOURCE_STATE_COPY_DEST );
	}

	// Records the copy of the texture (resting in uiState, and left in it) into the buffer.
	void Record( GraphicsCommandList* pList, uint32_t uiState ) {
		D3D12_RESOURCE_BARRIER barrier;
		barrier.Transition.pResource = m_pTexture;
		barrier.Transition.StateBefore = uiState;
		barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_COPY_SOURCE;
		pList->ResourceBarrier( 1, &barrier );
		D3D12_TEXTURE_COPY_LOCATION dst;
		dst.pResource = m_Buffer.Get();
		dst.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
		dst.PlacedFootprint = m_Footprint;
		D3D12_TEXTURE_COPY_LOCATION src;
		src.pResource = m_pTexture;
		pList->CopyTextureRegion( &dst, 0, 0, 0, &src, nullptr );
		std::swap( barrier.Transition.StateBefore, barrier.Transition.StateAfter );
		pList->ResourceBarrier( 1, &barrier );
	}

	// Once the recorded copy has run: the texels as tightly packed rows.
	std::vector<uint8_t> Rows() const {
		void* pData = nullptr;
		EXPECT_EQ( m_Buffer->Map( 0, nullptr, &pData ), S_OK );
		std::vector<uint8_t> rows( m_uiRowSize * m_Desc.Height );
		if ( !pData ) return rows;
		for ( uint32_t y = 0; y < m_Desc.Height; ++y ) {
			std::memcpy( rows.data() + y * m_uiRowSize,
				static_cast<uint8_t*>( pData ) + m_Footprint.Offset + y * m_Footprint.Footprint.RowPitch, m_uiRowSize );
		}
		return rows;
	}

private:
	Resource* m_pTexture;
	D3D12_RESOURCE_DESC m_Desc;
	D3D12_PLACED_SUBRESOURCE_FOOTPRINT m_Footprint;
	uint64_t m_uiRowSize = 0;
	Ref<Resource> m_Buffer;
};

// The 4-byte texel at (x, y) of tightly packed rows uiWidth texels wide.
inline uint32_t Texel( const std::vector<uint8_t>& rows, uint32_t uiWidth, uint32_t x, uint32_t y ) {
	uint32_t uiValue = 0;
	std::memcpy( &uiValue, rows.data() + ( size_t( y ) * uiWidth + x ) * 4, 4 );
	return uiValue;
}

} // namespace d3d12::test
