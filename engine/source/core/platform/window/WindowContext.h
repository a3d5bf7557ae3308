#pragma once
// WindowContext: the engine's one application window.
//
// Contract:
// - Created by the platform, which also creates the native window; Initialize once, then Poll once per frame.
// - Poll dispatches every pending window message; the window procedure feeds the input devices, asks the render
//   context to resize and turns a close request into the application's quit flag.
// - While windowed it tracks the window's position and client size, so that leaving full screen puts the window
//   back where it was with the same client area.
// - Main thread only.
#include <glm/glm.hpp>

class Platform;

class WindowContext
{
public:
	explicit WindowContext(Platform* pPlatform) : m_pPlatform(pPlatform) {}
	virtual ~WindowContext() = default;

	WindowContext(const WindowContext&) = delete;
	WindowContext& operator=(const WindowContext&) = delete;

	virtual void Initialize() = 0;
	// Address of the native window handle (the swap chain and the overlay back end read it).
	virtual void* GetNativeHandle() = 0;
	virtual void Poll() = 0;
	virtual void UpdatePosition() = 0;
	// Matches the render context's resize event; the arguments are not used.
	virtual void UpdateSize(unsigned uiWidth, unsigned uiHeight, glm::ivec2 delta) = 0;
	virtual void SetFullscreen(bool bFullscreen) = 0;
	// The window's current client width and height, windowed or full screen.
	virtual glm::ivec2 GetClientSize() const = 0;

	Platform* m_pPlatform = nullptr;
};
