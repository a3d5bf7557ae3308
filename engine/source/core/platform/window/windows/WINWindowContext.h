#pragma once
// WINWindowContext: the window context on the window-system layer (win32 stand-in).
//
// Contract:
// - CreateAppWindow registers the window class and creates the window from the settings: client area
//   "InitialWindowSize", title "Title", overlapped style, or no frame at all when "Fullscreen" is set.
//   The size is first clamped to the display (Settings::ClampWindowSize); a changed size is logged and
//   written back to the settings in memory.
// - m_Position and m_ClientSize hold the windowed placement; they do not change while full screen.
// - SetFullscreen(false) restores m_Position and a client area of exactly m_ClientSize.
#include "core/platform/window/WindowContext.h"

#include "win32/Win32.h"

class Settings;

class WINWindowContext : public WindowContext
{
public:
	static constexpr const char* DEFAULT_CLASS_NAME = "TessarynWindow";

	WINWindowContext(Platform* pPlatform, const char* pClassName);
	~WINWindowContext() override;

	// False when the window cannot be created (start-up stops then).
	bool CreateAppWindow();

	void Initialize() override;
	void* GetNativeHandle() override { return &m_hWnd; }
	void Poll() override;
	void UpdatePosition() override;
	void UpdateSize(unsigned uiWidth, unsigned uiHeight, glm::ivec2 delta) override;
	void SetFullscreen(bool bFullscreen) override;
	glm::ivec2 GetClientSize() const override;

	glm::ivec2 m_Position = glm::ivec2(0);
	glm::ivec2 m_ClientSize = glm::ivec2(0);
	w32::HWND m_hWnd = nullptr;
	w32::RECT m_Rect;
	const char* m_pClassName = nullptr;

private:
	void ClampInitialSize(Settings& settings);
};

// The window procedure of the application window.
w32::LRESULT WndProc(w32::HWND hWnd, w32::UINT uiMsg, w32::WPARAM wParam, w32::LPARAM lParam);
