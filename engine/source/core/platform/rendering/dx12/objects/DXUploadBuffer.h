#pragma once
// A paged linear allocator in upload memory. Pages are persistently mapped, recycled by Reset and freed
// only with the allocator. A request larger than one page throws std::bad_alloc.
#include <cstdint>
#include <deque>
#include <memory>

#include "d3d12/D3D12.h"

class DXUploadBuffer {
public:
	struct Allocation {
		void* m_pCpu = nullptr;
		d3d12::GPU_VIRTUAL_ADDRESS m_uiGpu = 0;
	};

	struct Page {
		Page( d3d12::Device* pDevice, uint64_t uiSize );
		~Page();
		Page( const Page& ) = delete;
		Page& operator=( const Page& ) = delete;

		d3d12::Resource* m_pResource = nullptr;
		uint8_t* m_pCpu = nullptr;
		d3d12::GPU_VIRTUAL_ADDRESS m_uiGpu = 0;
		uint64_t m_uiSize = 0;
		uint64_t m_uiOffset = 0;
	};

	static constexpr uint64_t kDefaultPageSize = 0x1400000; // 20 MiB

	DXUploadBuffer( d3d12::Device* pDevice, uint64_t uiPageSize = kDefaultPageSize );
	virtual ~DXUploadBuffer() = default;

	// uiAlignment must be a power of two (or 0/1 for none).
	Allocation Allocate( uint64_t uiSize, uint64_t uiAlignment );
	// Every page becomes available again from its start.
	void Reset();

	uint64_t GetPageSize() const { return m_uiPageSize; }
	size_t GetPageCount() const { return m_Pool.size(); }

private:
	std::shared_ptr<Page> TakePage();

	d3d12::Device* m_pDevice;
	std::deque<std::shared_ptr<Page>> m_Pool;
	std::deque<std::shared_ptr<Page>> m_Available;
	std::shared_ptr<Page> m_pCurrent;
	uint64_t m_uiPageSize;
};
