/*
 * Copies a buffer's CPU data into upload memory, taking a new allocation only when the total size
 * differs from the allocated one.
 */
#include "core/platform/rendering/dx12/objects/DXBuffer.h"

#include <cassert>
#include <cstring>

DXBuffer::DXBuffer( d3d12::Device* pDevice, const BufferDesc& desc ) : Buffer( desc ), m_UploadBuffer( pDevice ) {}

void DXBuffer::Upload() {
	assert( m_uiTotalSize % 16 == 0 );
	// While the size stays the same, the copy overwrites the same memory and the GPU address does
	// not change.
	if ( m_uiTotalSize != m_uiAllocatedSize ) {
		m_UploadBuffer.Reset();
		DXUploadBuffer::Allocation allocation;
		// For example, 272 bytes of constants take 512 bytes.
		if ( m_Type == BT_CONSTANT ) {
			// Constant buffers are read in whole 256-byte blocks.
			allocation = m_UploadBuffer.Allocate( ( uint64_t( m_uiTotalSize ) + 255 ) / 256 * 256, 256 );
		} else if ( m_Type == BT_STRUCTURED ) {
			allocation = m_UploadBuffer.Allocate( m_uiTotalSize, m_uiInstanceSize );
		} else {
			assert( false );
			return;
		}
		m_pCpuAddress = allocation.m_pCpu;
		m_uiGpuAddress = allocation.m_uiGpu;
		m_uiAllocatedSize = m_uiTotalSize;
	}
	if ( m_uiTotalSize > 0 && m_pData ) std::memcpy( m_pCpuAddress, m_pData, m_uiTotalSize );
}
