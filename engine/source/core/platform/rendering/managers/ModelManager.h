#pragma once
// GPU model buffers under slots of the "Model SRV" heap. Nothing in the engine adds a model yet, so voxel
// model frames keep the slot 0xFFFFFFFF; removing a slot without a model changes nothing.
#include <cstdint>
#include <map>

class DXDescriptorHeap;
class DXMapper;
namespace d3d12 { class Device; }

class ModelManager {
public:
	ModelManager() = default;
	// Takes a heap of the given size on the device, owned by the manager.
	ModelManager( d3d12::Device* pDevice, uint32_t uiHeapSize );
	virtual ~ModelManager();
	ModelManager( const ModelManager& ) = delete;
	ModelManager& operator=( const ModelManager& ) = delete;

	// Takes ownership of the mapper; returns its slot (a view of its current half is written there).
	virtual uint32_t AddModel( DXMapper* pMapper );
	// Drops the model in the slot; a slot without a model changes nothing.
	virtual void RemoveModel( uint32_t uiSlot );

	DXDescriptorHeap* GetHeap() const { return m_pHeap; }

private:
	d3d12::Device* m_pDevice = nullptr;
	std::map<uint32_t, DXMapper*> m_Models;
	bool m_bOwnsHeap = true;
	DXDescriptorHeap* m_pHeap = nullptr;
};
