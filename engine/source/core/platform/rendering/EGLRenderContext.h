#pragma once
// EGLRenderContext: the render context for the OpenGL kinds, the kind for headless runs of game logic. It keeps
// the base's bookkeeping (sizes, camera data, submitted boxes and sprites) and never draws.
//
// Textures: LoadTexture reads and decodes the image file and keeps only its size (no view, no slot, nothing on a
// GPU), so a texture whose file exists and decodes counts as loaded, and a missing or bad one fails as it would on
// a kind that draws. Safe on a loader thread (it touches only the texture and the file).
#include "core/platform/rendering/RenderContext.h"

class EGLRenderContext : public RenderContext
{
public:
	using RenderContext::RenderContext;

	bool LoadTexture( TextureReference* pTexture ) override;
};
