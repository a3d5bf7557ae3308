#pragma once
// TextureReference: an image file uploaded by the render context, shared through the resource manager.
//
// Contract:
// - Load asks the render context to upload it; that fills the view, the GPU handle, the slot and the image size.
//   The texture is loaded when the render context says so: with a view on a kind that draws; on the headless
//   kind, which never draws, when the file was read and decoded (it then has its image size and no view).
// - Unload and the destructor give the GPU slot back through the render context; the destructor also frees the
//   GPU handle.
#include "core/resources/ReferenceObject.h"

#include <cstdint>

class DXView;
class RenderContext;

class TextureReference final : public ReferenceObject
{
public:
	explicit TextureReference(std::string sPath) : ReferenceObject(std::move(sPath)) {}
	~TextureReference() override;

	bool Load(const std::string& sPath) override;
	void Unload() override;

	DXView* m_pView = nullptr;
	uint64_t* m_pGpuHandle = nullptr;
	RenderContext* m_pRenderContext = nullptr;
	uint32_t m_uiSlot = 0;
	// Image size in pixels, kept after upload for sprites and sliders.
	uint32_t m_uiWidth = 0;
	uint32_t m_uiHeight = 0;
};
