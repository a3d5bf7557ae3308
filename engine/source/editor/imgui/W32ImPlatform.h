#pragma once
// W32ImPlatform: the overlay's platform back end over the window-system layer. Its state is one per program:
// the window, the performance-counter frequency and last value (set by the platform when it builds the back
// end) and the last cursor shape applied (at start a value no shape has, so the first frame applies one).
// A time step of zero (two frames within one counter tick) is raised to one tick, so the library never sees
// a zero step. Main thread only.
#include "editor/imgui/ImPlatform.h"
#include "win32/Win32.h"

#include <cstdint>

class W32ImPlatform : public ImPlatform
{
public:
	void Init() override;
	void NewFrame() override;

	static void SetWindow(w32::HWND hWnd) { s_hWnd = hWnd; }
	static void SetTiming(int64_t iFrequency, int64_t iCounter)
	{
		s_iFrequency = iFrequency;
		s_iCounter = iCounter;
	}
	static int GetLastCursor() { return s_iLastCursor; }

private:
	static void UpdateMousePosition();
	static void UpdateCursor();

	static w32::HWND s_hWnd;
	static int64_t s_iFrequency;
	static int64_t s_iCounter;
	static int s_iLastCursor;
};
