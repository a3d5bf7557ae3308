#pragma once
// Placeholder for the render context: what the frame loop, the resources and the window context use.
#include "core/Delegate.h"

#include <glm/glm.hpp>

class Camera;
class TextureReference;
class ModelManager;

class RenderContext
{
public:
	virtual ~RenderContext() = default;

	// Builds the device side once the window exists.
	virtual void Initialize() {}
	virtual void Shutdown() {}
	// Waits until the GPU has finished every submitted frame.
	virtual void WaitForGpu() {}
	// Begins the render frame: empties the per-frame submission lists.
	virtual void Clear() {}
	// Copies the camera's matrices into the frame's camera data.
	virtual void SetCameraData(Camera* pCamera) {}
	// Records and submits the frame; true when a display frame was submitted.
	virtual bool Present() { return false; }
	// Uploads the texture's image and fills its view, GPU handle and slot; a null or loaded texture is ignored.
	virtual void LoadTexture(TextureReference* pTexture) {}
	// Waits for the GPU, then gives the texture's slot back.
	virtual void UnloadTexture(TextureReference* pTexture) {}

	ModelManager* m_pModelManager = nullptr;
	// Resizes the render target; false when the size did not change.
	virtual bool Resize(unsigned uiWidth, unsigned uiHeight) { return false; }

	Delegate<void(bool)> m_OnFullscreenChanged;
	Delegate<void(unsigned, unsigned, glm::ivec2)> m_OnResize;
};
