#pragma once
// Placeholder for the render context: only the members the window context uses.
#include "core/Delegate.h"

#include <glm/glm.hpp>

class RenderContext
{
public:
	virtual ~RenderContext() = default;

	// Resizes the render target; false when the size did not change.
	virtual bool Resize(unsigned uiWidth, unsigned uiHeight) { return false; }

	Delegate<void(bool)> m_OnFullscreenChanged;
	Delegate<void(unsigned, unsigned, glm::ivec2)> m_OnResize;
};
