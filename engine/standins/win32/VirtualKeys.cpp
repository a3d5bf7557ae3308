/*
 * Translates between Windows virtual keys and SDL scancodes through two arrays, one for each
 * direction. Both are filled together by a single constructor on first use and stay constant
 * afterwards. The two public functions check the range and then index, with "no key" as the answer
 * for anything unmapped.
 */
#include "win32/VirtualKeys.h"

#include <array>

namespace w32
{
namespace
{
struct KeyTables
{
	std::array<SDL_Scancode, 256> toScancode{};
	std::array<int, SDL_NUM_SCANCODES> toVirtualKey{};

	// Writes both directions at once so they cannot disagree. Indexes are not checked, and a
	// repeated key or scancode would overwrite the earlier pair.
	void Map(int iVirtualKey, SDL_Scancode eScancode)
	{
		toScancode[iVirtualKey] = eScancode;
		toVirtualKey[eScancode] = iVirtualKey;
	}

	KeyTables()
	{
		toScancode.fill(SDL_SCANCODE_UNKNOWN);
		toVirtualKey.fill(0);
		Map(VK_BACK, SDL_SCANCODE_BACKSPACE);
		Map(VK_TAB, SDL_SCANCODE_TAB);
		Map(VK_RETURN, SDL_SCANCODE_RETURN);
		Map(VK_PAUSE, SDL_SCANCODE_PAUSE);
		Map(VK_CAPITAL, SDL_SCANCODE_CAPSLOCK);
		Map(VK_ESCAPE, SDL_SCANCODE_ESCAPE);
		Map(VK_SPACE, SDL_SCANCODE_SPACE);
		Map(33, SDL_SCANCODE_PAGEUP);
		Map(34, SDL_SCANCODE_PAGEDOWN);
		Map(35, SDL_SCANCODE_END);
		Map(36, SDL_SCANCODE_HOME);
		Map(37, SDL_SCANCODE_LEFT);
		Map(38, SDL_SCANCODE_UP);
		Map(39, SDL_SCANCODE_RIGHT);
		Map(40, SDL_SCANCODE_DOWN);
		Map(41, SDL_SCANCODE_SELECT);
		Map(43, SDL_SCANCODE_EXECUTE);
		Map(44, SDL_SCANCODE_PRINTSCREEN);
		Map(45, SDL_SCANCODE_INSERT);
		Map(46, SDL_SCANCODE_DELETE);
		Map(47, SDL_SCANCODE_HELP);
		// Zero stands apart because SDL places it after 9, while the virtual keys start with it.
		// In the loop, i = 1 pairs 49 with SDL_SCANCODE_1.
		Map(48, SDL_SCANCODE_0);
		for (int i = 1; i <= 9; ++i)
			Map(48 + i, SDL_Scancode(SDL_SCANCODE_1 + i - 1));
		for (int i = 0; i < 26; ++i)
			Map(65 + i, SDL_Scancode(SDL_SCANCODE_A + i));
		Map(91, SDL_SCANCODE_LGUI);
		Map(92, SDL_SCANCODE_RGUI);
		Map(93, SDL_SCANCODE_APPLICATION);
		Map(96, SDL_SCANCODE_KP_0);
		for (int i = 1; i <= 9; ++i)
			Map(96 + i, SDL_Scancode(SDL_SCANCODE_KP_1 + i - 1));
		Map(106, SDL_SCANCODE_KP_MULTIPLY);
		Map(107, SDL_SCANCODE_KP_PLUS);
		Map(108, SDL_SCANCODE_SEPARATOR);
		Map(109, SDL_SCANCODE_KP_MINUS);
		Map(110, SDL_SCANCODE_KP_PERIOD);
		Map(111, SDL_SCANCODE_KP_DIVIDE);
		for (int i = 0; i < 12; ++i)
			Map(VK_F1 + i, SDL_Scancode(SDL_SCANCODE_F1 + i));
		// A second loop is needed because SDL's F13 does not directly follow F12, though the
		// virtual keys run on from 123 to 124.
		for (int i = 0; i < 12; ++i)
			Map(VK_F1 + 12 + i, SDL_Scancode(SDL_SCANCODE_F13 + i));
		Map(144, SDL_SCANCODE_NUMLOCKCLEAR);
		Map(145, SDL_SCANCODE_SCROLLLOCK);
		// Only the sided modifiers are mapped, so VK_SHIFT, VK_CONTROL and VK_MENU give
		// SDL_SCANCODE_UNKNOWN.
		Map(VK_LSHIFT, SDL_SCANCODE_LSHIFT);
		Map(VK_RSHIFT, SDL_SCANCODE_RSHIFT);
		Map(VK_LCONTROL, SDL_SCANCODE_LCTRL);
		Map(VK_RCONTROL, SDL_SCANCODE_RCTRL);
		Map(VK_LMENU, SDL_SCANCODE_LALT);
		Map(VK_RMENU, SDL_SCANCODE_RALT);
	}
};

const KeyTables& Tables()
{
	static const KeyTables s_Tables;
	return s_Tables;
}
} // namespace

SDL_Scancode ScancodeFromVirtualKey(int iVirtualKey)
{
	if (iVirtualKey < 0 || iVirtualKey > 255)
		return SDL_SCANCODE_UNKNOWN;
	return Tables().toScancode[iVirtualKey];
}

int VirtualKeyFromScancode(SDL_Scancode eScancode)
{
	// Also keeps out-of-range enum values from indexing past the array.
	if (eScancode < 0 || eScancode >= SDL_NUM_SCANCODES)
		return 0;
	return Tables().toVirtualKey[eScancode];
}
} // namespace w32
