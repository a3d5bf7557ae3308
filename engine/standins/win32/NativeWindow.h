#pragma once
// Internal: the window object behind an HWND and the process-wide window table.
#include "win32/Win32.h"

#include <SDL2/SDL.h>

namespace w32
{
struct NativeWindow
{
	SDL_Window* pWindow = nullptr;
	WNDPROC pProc = nullptr;
	uint32_t uiStyle = 0;
	intptr_t userData = 0;
	bool bTopMost = false;
	std::string sTitle;
};

// Frame around the client area for a style (zero without caption and thick frame).
RECT FrameOf(uint32_t uiStyle);
// The window whose SDL id matches, or null.
HWND FindWindowBySdlId(uint32_t uiId);
// The first live window, or null.
HWND FirstWindow();
// True from the moment the connection to the X server broke: the pump then reads no more events and posts
// one WM_QUIT.
bool IsDisplayLost();
} // namespace w32
