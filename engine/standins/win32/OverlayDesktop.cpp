// Key state, focus, coordinate conversion and system cursors for the debug overlay's platform back end.
#include "win32/NativeWindow.h"
#include "win32/VirtualKeys.h"
#include "win32/Win32.h"

#include <SDL2/SDL.h>

#include <map>

namespace w32
{
namespace
{
// One SDL cursor per identifier, kept for the process (Windows' shared system cursors are never freed).
std::map<uintptr_t, SDL_Cursor*>& Cursors()
{
	static std::map<uintptr_t, SDL_Cursor*> cursors;
	return cursors;
}

SDL_SystemCursor SdlCursorOf(uintptr_t uiName)
{
	switch (uiName)
	{
	case IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
	case IDC_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
	case IDC_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
	case IDC_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
	case IDC_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
	case IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
	case IDC_HAND: return SDL_SYSTEM_CURSOR_HAND;
	default: return SDL_SYSTEM_CURSOR_ARROW;
	}
}
} // namespace

int16_t GetKeyState(int iVirtualKey)
{
	// Only the three side-neutral modifiers are looked up; any other key reads as up.
	const SDL_Keymod eMods = SDL_GetModState();
	bool bDown = false;
	switch (iVirtualKey)
	{
	case VK_SHIFT: bDown = (eMods & KMOD_SHIFT) != 0; break;
	case VK_CONTROL: bDown = (eMods & KMOD_CTRL) != 0; break;
	case VK_MENU: bDown = (eMods & KMOD_ALT) != 0; break;
	default: break;
	}
	// The cast makes the value negative, so both a sign test and a mask with 0x8000 work. The low
	// toggle bit is never set.
	return bDown ? int16_t(0x8000) : int16_t(0);
}

HWND GetActiveWindow()
{
	SDL_Window* pFocus = SDL_GetKeyboardFocus();
	return pFocus ? FindWindowBySdlId(SDL_GetWindowID(pFocus)) : nullptr;
}

bool ClientToScreen(HWND hWnd, POINT* pPoint)
{
	if (!hWnd || !hWnd->pWindow || !pPoint)
		return false;
	int x = 0;
	int y = 0;
	// SDL gives the position of the client area, so no frame offset is needed. With the window at
	// (100, 50), the point (10, 20) becomes (110, 70).
	SDL_GetWindowPosition(hWnd->pWindow, &x, &y);
	pPoint->x += x;
	pPoint->y += y;
	return true;
}

bool ScreenToClient(HWND hWnd, POINT* pPoint)
{
	if (!hWnd || !hWnd->pWindow || !pPoint)
		return false;
	int x = 0;
	int y = 0;
	// Exact inverse of ClientToScreen: (110, 70) turns back into (10, 20).
	SDL_GetWindowPosition(hWnd->pWindow, &x, &y);
	pPoint->x -= x;
	pPoint->y -= y;
	return true;
}

HCURSOR LoadCursor(void*, uintptr_t uiCursorName)
{
	// The reference points at the map's own entry, so a new cursor is cached by the assignment
	// below. If creation fails the entry stays null and the next call tries again.
	SDL_Cursor*& pCursor = Cursors()[uiCursorName];
	if (!pCursor)
		pCursor = SDL_CreateSystemCursor(SdlCursorOf(uiCursorName));
	return reinterpret_cast<HCURSOR>(pCursor);
}

HCURSOR SetCursor(HCURSOR hCursor)
{
	// Read before the change. Hiding leaves SDL's current cursor selected, so a later call still
	// returns it.
	SDL_Cursor* pPrevious = SDL_GetCursor();
	if (hCursor == 0)
		SDL_ShowCursor(SDL_DISABLE);
	else
	{
		SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(hCursor));
		SDL_ShowCursor(SDL_ENABLE);
	}
	return reinterpret_cast<HCURSOR>(pPrevious);
}
} // namespace w32
