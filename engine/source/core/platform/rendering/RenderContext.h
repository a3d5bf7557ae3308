#pragma once
// Placeholder for the render context: only the operations the frame loop calls.
class Camera;

class RenderContext
{
public:
	virtual ~RenderContext() = default;

	virtual void Shutdown() {}
	// Waits until the GPU has finished every submitted frame.
	virtual void WaitForGpu() = 0;
	// Begins the render frame: empties the per-frame submission lists.
	virtual void Clear() = 0;
	// Copies the camera's matrices into the frame's camera data.
	virtual void SetCameraData(Camera* pCamera) = 0;
	// Records and submits the frame; true when a display frame was submitted.
	virtual bool Present() = 0;
};
