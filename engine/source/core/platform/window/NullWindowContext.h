#pragma once
// NullWindowContext: a window context without a window, for headless runs of the input and UI code.
// It reports a 1280 x 720 client area and does nothing else.
#include "core/platform/window/WindowContext.h"

class NullWindowContext : public WindowContext
{
public:
	using WindowContext::WindowContext;

	void Initialize() override {}
	void* GetNativeHandle() override { return &m_pHandle; }
	void Poll() override {}
	void UpdatePosition() override {}
	void UpdateSize(unsigned, unsigned, glm::ivec2) override {}
	void SetFullscreen(bool) override {}
	glm::ivec2 GetClientSize() const override { return glm::ivec2(1280, 720); }

	void* m_pHandle = nullptr;
};
