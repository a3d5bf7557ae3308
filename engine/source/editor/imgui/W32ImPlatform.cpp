/*
 * Feeds Dear ImGui the window system's state each frame and carries its pointer and cursor
 * requests back out. Init needs a current context and an already set window, because it copies the
 * handle. NewFrame then refreshes the display size, time step, modifier keys, mouse position and
 * cursor shape through the library's ImGuiIO and the static members.
 */
#include "editor/imgui/W32ImPlatform.h"

#include "win32/PerformanceCounter.h"
#include "win32/VirtualKeys.h"

#include <imgui.h>

#include <cfloat>

w32::HWND W32ImPlatform::s_hWnd = nullptr;
int64_t W32ImPlatform::s_iFrequency = 10000000;
int64_t W32ImPlatform::s_iCounter = 0;
// Dear ImGui 1.86 has nine shapes (0..8): its count is the value no shape has.
int W32ImPlatform::s_iLastCursor = ImGuiMouseCursor_COUNT;

void W32ImPlatform::Init()
{
	ImGuiIO& io = ImGui::GetIO();
	// The second flag lets the library ask for pointer moves through WantSetMousePos, which
	// UpdateMousePosition carries out.
	io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_HasSetMousePos;
	io.ImeWindowHandle = s_hWnd;
	// Windows virtual-key codes.
	io.KeyMap[ImGuiKey_Tab] = 9;
	io.KeyMap[ImGuiKey_LeftArrow] = 37;
	io.KeyMap[ImGuiKey_RightArrow] = 39;
	io.KeyMap[ImGuiKey_UpArrow] = 38;
	io.KeyMap[ImGuiKey_DownArrow] = 40;
	io.KeyMap[ImGuiKey_PageUp] = 33;
	io.KeyMap[ImGuiKey_PageDown] = 34;
	io.KeyMap[ImGuiKey_Home] = 36;
	io.KeyMap[ImGuiKey_End] = 35;
	io.KeyMap[ImGuiKey_Insert] = 45;
	io.KeyMap[ImGuiKey_Delete] = 46;
	io.KeyMap[ImGuiKey_Backspace] = 8;
	io.KeyMap[ImGuiKey_Space] = 32;
	io.KeyMap[ImGuiKey_Enter] = 13;
	io.KeyMap[ImGuiKey_Escape] = 27;
	// Letter keys have their uppercase ASCII codes: A is 65.
	io.KeyMap[ImGuiKey_A] = 65;
	io.KeyMap[ImGuiKey_C] = 67;
	io.KeyMap[ImGuiKey_V] = 86;
	io.KeyMap[ImGuiKey_X] = 88;
	io.KeyMap[ImGuiKey_Y] = 89;
	io.KeyMap[ImGuiKey_Z] = 90;
}

void W32ImPlatform::NewFrame()
{
	ImGuiIO& io = ImGui::GetIO();
	w32::RECT rect;
	if (s_hWnd && w32::GetClientRect(s_hWnd, &rect))
		io.DisplaySize = ImVec2(float(rect.right - rect.left), float(rect.bottom - rect.top));

	int64_t iNow = s_iCounter;
	tes::win32::QueryPerformanceCounter(&iNow);
	// A counter that stood still or ran backwards counts as one tick. At 10000000 ticks per
	// second, 166667 ticks give about 0.0167 s.
	const int64_t iTicks = iNow > s_iCounter ? iNow - s_iCounter : 1;
	io.DeltaTime = float(double(iTicks) / double(s_iFrequency > 0 ? s_iFrequency : 1));
	s_iCounter = iNow;

	// The high bit of the key state means held down; the low bit is only the toggle state.
	io.KeyCtrl = (w32::GetKeyState(w32::VK_CONTROL) & 0x8000) != 0;
	io.KeyShift = (w32::GetKeyState(w32::VK_SHIFT) & 0x8000) != 0;
	io.KeyAlt = (w32::GetKeyState(w32::VK_MENU) & 0x8000) != 0;
	io.KeySuper = false;

	UpdateMousePosition();
	UpdateCursor();
}

void W32ImPlatform::UpdateMousePosition()
{
	ImGuiIO& io = ImGui::GetIO();
	// The requested move must come first, since MousePos still holds the target and is overwritten
	// below.
	if (io.WantSetMousePos && s_hWnd)
	{
		w32::POINT position{long(io.MousePos.x), long(io.MousePos.y)};
		w32::ClientToScreen(s_hWnd, &position);
		w32::SetCursorPos(int(position.x), int(position.y));
	}
	// The library reads -FLT_MAX as no mouse. It stays when the window is not active or a call
	// fails.
	io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
	w32::POINT position;
	if (s_hWnd && w32::GetActiveWindow() == s_hWnd && w32::GetCursorPos(&position) && w32::ScreenToClient(s_hWnd, &position))
		io.MousePos = ImVec2(float(position.x), float(position.y));
}

void W32ImPlatform::UpdateCursor()
{
	ImGuiIO& io = ImGui::GetIO();
	const int iWanted = io.MouseDrawCursor ? ImGuiMouseCursor_None : ImGui::GetMouseCursor();
	if (iWanted == s_iLastCursor)
		return;
	s_iLastCursor = iWanted;
	if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange)
		return;
	if (iWanted == ImGuiMouseCursor_None || io.MouseDrawCursor)
	{
		w32::SetCursor(0);
		return;
	}
	// The arrow also serves shapes the switch does not list.
	uintptr_t uiCursor = w32::IDC_ARROW;
	switch (iWanted)
	{
	case ImGuiMouseCursor_TextInput: uiCursor = w32::IDC_IBEAM; break;
	case ImGuiMouseCursor_ResizeAll: uiCursor = w32::IDC_SIZEALL; break;
	case ImGuiMouseCursor_ResizeNS: uiCursor = w32::IDC_SIZENS; break;
	case ImGuiMouseCursor_ResizeEW: uiCursor = w32::IDC_SIZEWE; break;
	case ImGuiMouseCursor_ResizeNESW: uiCursor = w32::IDC_SIZENESW; break;
	case ImGuiMouseCursor_ResizeNWSE: uiCursor = w32::IDC_SIZENWSE; break;
	case ImGuiMouseCursor_Hand: uiCursor = w32::IDC_HAND; break;
	default: break;
	}
	w32::SetCursor(w32::LoadCursor(nullptr, uiCursor));
}
