#pragma once
// Placeholder for the GPU model manager: only what voxel models call.
#include <cstdint>

class ModelManager
{
public:
	virtual ~ModelManager() = default;

	// Drops the model in the slot; a slot without a model changes nothing.
	virtual void RemoveModel(uint32_t uiSlot) {}
};
