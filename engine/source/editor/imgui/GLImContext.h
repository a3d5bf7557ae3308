#pragma once
// GLImContext: the overlay's renderer back end for the OpenGL kinds, in outline. Their render context
// draws nothing, so this back end only builds the font atlas (the library needs one to start frames) and
// records nothing; it makes no OpenGL calls.
#include "editor/imgui/ImContext.h"

class RenderContext;

class GLImContext : public ImContext
{
public:
	explicit GLImContext(RenderContext* pRenderContext) : m_pRenderContext(pRenderContext) {}

	void NewFrame() override;
	void RenderDrawData(ImDrawData*) override {}
	void Shutdown() override;

	RenderContext* m_pRenderContext = nullptr;
};
