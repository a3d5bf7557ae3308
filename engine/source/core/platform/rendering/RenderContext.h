#pragma once
// Placeholder for the render context: only the members the resources use.
class TextureReference;
class ModelManager;

class RenderContext
{
public:
	virtual ~RenderContext() = default;

	// Uploads the texture's image and fills its view, GPU handle and slot; a null or loaded texture is ignored.
	virtual void LoadTexture(TextureReference* pTexture) {}
	// Waits for the GPU, then gives the texture's slot back.
	virtual void UnloadTexture(TextureReference* pTexture) {}

	ModelManager* m_pModelManager = nullptr;
};
