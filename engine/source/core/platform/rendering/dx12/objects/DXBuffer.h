#pragma once
// The GPU side of a Buffer: its bytes are copied into upload memory that the passes bind as a root
// descriptor. The allocation is renewed only when the total size changes.
#include "core/platform/rendering/dx12/objects/DXUploadBuffer.h"
#include "core/platform/rendering/objects/Buffer.h"

class DXBuffer : public Buffer {
public:
	DXBuffer( d3d12::Device* pDevice, const BufferDesc& desc );

	// Copies m_uiTotalSize bytes (a multiple of 16) from the data pointer into upload memory.
	void Upload();

	d3d12::GPU_VIRTUAL_ADDRESS GetGpuAddress() const { return m_uiGpuAddress; }
	uint32_t GetAllocatedSize() const { return m_uiAllocatedSize; }

private:
	uint32_t m_uiAllocatedSize = 0;
	void* m_pCpuAddress = nullptr;
	d3d12::GPU_VIRTUAL_ADDRESS m_uiGpuAddress = 0;
	DXUploadBuffer m_UploadBuffer;
};
