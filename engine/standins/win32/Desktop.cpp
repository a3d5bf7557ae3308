// Cursor, clipboard, raw input registration, COM use and debugger output.
#include "win32/NativeWindow.h"

#include <cstdio>
#include <cstdlib>

namespace w32
{
namespace
{
std::vector<RAWINPUTDEVICE>& RawDevices()
{
	static std::vector<RAWINPUTDEVICE> s_Devices;
	return s_Devices;
}

int s_iComInitCount = 0;
} // namespace

int ShowCursor(bool bShow)
{
	// SDL reports the resulting state, mapped here to 0 for shown and -1 for hidden. Unlike
	// Windows' display counter, repeated calls do not add up.
	const int iResult = SDL_ShowCursor(bShow ? SDL_ENABLE : SDL_DISABLE);
	return iResult == SDL_ENABLE ? 0 : -1;
}

bool SetCursorPos(int x, int y) { return SDL_WarpMouseGlobal(x, y) == 0; }

bool GetCursorPos(POINT* pPoint)
{
	if (pPoint == nullptr)
		return false;
	int x = 0;
	int y = 0;
	SDL_GetGlobalMouseState(&x, &y);
	*pPoint = POINT{x, y};
	return true;
}

bool SetClipboardText(const std::string& sText) { return SDL_SetClipboardText(sText.c_str()) == 0; }

std::string GetClipboardText()
{
	char* pText = SDL_GetClipboardText();
	// SDL's buffer must be copied before it is freed; a null result becomes an empty string.
	std::string sText = pText ? pText : "";
	SDL_free(pText);
	return sText;
}

bool RegisterRawInputDevices(const RAWINPUTDEVICE* pDevices, UINT uiCount, UINT uiSize)
{
	// The size check rejects callers built with another structure layout.
	if (pDevices == nullptr || uiSize != sizeof(RAWINPUTDEVICE))
		return false;
	// Entries are appended without a search, so registering a device twice lists it twice.
	for (UINT i = 0; i < uiCount; ++i)
		RawDevices().push_back(pDevices[i]);
	return true;
}

std::vector<RAWINPUTDEVICE> GetRegisteredRawInputDevices() { return RawDevices(); }

long CoInitializeEx(void*, uint32_t)
{
	++s_iComInitCount;
	return 0;
}

void CoUninitialize()
{
	// Surplus calls leave the count at zero instead of making it negative.
	if (s_iComInitCount > 0)
		--s_iComInitCount;
}

int GetComInitCount() { return s_iComInitCount; }

void OutputDebugStringA(const char* pText)
{
	if (pText != nullptr)
	{
		std::fputs(pText, stderr);
		std::fflush(stderr);
	}
}

void DebugBreak() { std::abort(); }
} // namespace w32
