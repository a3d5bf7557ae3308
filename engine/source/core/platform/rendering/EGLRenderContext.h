#pragma once
// EGLRenderContext: the render context of the OpenGL render kinds. It draws nothing: the kind for headless runs
// of game logic. Present and Resize return false, and no image is ever loaded.
#include "core/platform/rendering/RenderContext.h"

class Platform;

class EGLRenderContext : public RenderContext
{
public:
	explicit EGLRenderContext(Platform* pPlatform) : m_pPlatform(pPlatform) {}

	void Initialize() override {}
	bool Present() override { return false; }
	bool Resize(unsigned uiWidth, unsigned uiHeight) override { return false; }

	Platform* m_pPlatform = nullptr;
};
