#pragma once
// Windows virtual-key codes and their SDL scancodes. SDL scancodes are physical key positions, so the letter
// keys follow a US layout. VK_PRINT (42) has no SDL scancode and never maps.
#include <SDL2/SDL_scancode.h>

namespace w32
{
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_F1 = 0x70;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;

// SDL_SCANCODE_UNKNOWN for virtual keys without a physical key here.
SDL_Scancode ScancodeFromVirtualKey(int iVirtualKey);
// 0 for scancodes that have no virtual key here.
int VirtualKeyFromScancode(SDL_Scancode eScancode);
} // namespace w32
