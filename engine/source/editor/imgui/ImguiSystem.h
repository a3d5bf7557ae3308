#pragma once
// ImguiSystem: the debug overlay's per-frame driver and its look. It holds the render context and the two
// back ends (the platform owns and deletes them).
//
// Contract:
// - Update starts one overlay frame: the renderer back end's NewFrame, then the platform back end's, then the
//   display size = render size x render scale (whole pixels) and the mouse position x render scale, then the
//   library's frame and the gizmo window. Any code of the frame may then open overlay windows; the render
//   context ends the frame when it draws it.
// - A frame that was never drawn (no display frame went out) is ended before the next one starts.
// - Without a Dear ImGui context Update does nothing. A missing back end is skipped; the font atlas is built
//   in any case, so the library can start frames headless.
// - LoadTextFont makes the game's text font (DejaVu Sans Bold from the Debian package fonts-dejavu-core, a
//   trusted system file) the overlay's default; when it is not installed the library's built-in font stays.
// - Main thread only.
class RenderContext;
class ImPlatform;
class ImContext;

class ImguiSystem
{
public:
	void Update();
	// The overlay's look, applied once to a new Dear ImGui context.
	void SetupStyle();
	// Adds the text font to the current context's atlas before it is built; false when there is no context,
	// the atlas is already built or the font file cannot be read.
	bool LoadTextFont(const char* szPath = kTextFontPath, float fPixels = kTextFontPixels);

	static constexpr const char* kTextFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
	static constexpr float kTextFontPixels = 24.0f;

	RenderContext* m_pRenderContext = nullptr;
	ImPlatform* m_pPlatform = nullptr;
	ImContext* m_pContext = nullptr;
};
