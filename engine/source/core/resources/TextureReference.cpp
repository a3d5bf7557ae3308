/*
 * Forwards loading and unloading to the render context, passing the texture itself; without a
 * context, loading fails and unloading only clears the loaded flag.
 */
#include "core/resources/TextureReference.h"

#include "core/platform/rendering/RenderContext.h"

TextureReference::~TextureReference()
{
	if (m_pRenderContext)
		m_pRenderContext->UnloadTexture(this);
	delete m_pGpuHandle;
	m_pGpuHandle = nullptr;
}

bool TextureReference::Load(const std::string&)
{
	m_bLoaded = m_pRenderContext && m_pRenderContext->LoadTexture(this);
	return m_bLoaded;
}

void TextureReference::Unload()
{
	if (m_pRenderContext)
		m_pRenderContext->UnloadTexture(this);
	m_bLoaded = false;
}
