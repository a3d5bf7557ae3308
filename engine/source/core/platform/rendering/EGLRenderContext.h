#pragma once
// EGLRenderContext: the render context for the OpenGL kinds, the kind for headless runs of game logic. It keeps
// the base's bookkeeping (sizes, camera data, submitted boxes and sprites) and never draws.
#include "core/platform/rendering/RenderContext.h"

class EGLRenderContext : public RenderContext
{
public:
	using RenderContext::RenderContext;
};
