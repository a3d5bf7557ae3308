/*
 * Opens one overlay frame per Update and sets up the font and colours. Update runs the renderer
 * back end, then the platform back end, then adjusts what they left in ImGuiIO before
 * ImGui::NewFrame reads it. The frame stays open for widgets until the DXImContext hook renders it
 * or the next Update ends it. LoadTextFont has to come before the first Update, which builds the
 * atlas.
 */
#include "editor/imgui/ImguiSystem.h"

#include "core/platform/rendering/RenderContext.h"
#include "editor/imgui/ImContext.h"
#include "editor/imgui/ImPlatform.h"
#include "imguizmo/ImGuizmo.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <fstream>

void ImguiSystem::Update()
{
	ImGuiContext* pImgui = ImGui::GetCurrentContext();
	if (!pImgui)
		return;
	// The previous frame went undrawn (the display engine was busy, or this kind draws nothing).
	if (pImgui->WithinFrameScope)
		ImGui::EndFrame();

	if (m_pContext)
		m_pContext->NewFrame();
	if (m_pPlatform)
		m_pPlatform->NewFrame();

	ImGuiIO& io = ImGui::GetIO();
	if (m_pRenderContext)
	{
		const float fScale = m_pRenderContext->m_fRenderScale;
		// The cast drops fractions: width 1281 at scale 0.5 gives 640.
		io.DisplaySize = ImVec2(float(unsigned(float(m_pRenderContext->m_uiRenderWidth) * fScale)),
								float(unsigned(float(m_pRenderContext->m_uiRenderHeight) * fScale)));
		// -FLT_MAX means no mouse and must stay unscaled. Scaling in place relies on the platform
		// writing a fresh position each frame.
		if (io.MousePos.x != -FLT_MAX && io.MousePos.y != -FLT_MAX)
			io.MousePos = ImVec2(io.MousePos.x * fScale, io.MousePos.y * fScale);
	}
	if (io.DisplaySize.x <= 0.0f || io.DisplaySize.y <= 0.0f)
		io.DisplaySize = ImVec2(1.0f, 1.0f);
	// ImGui asserts on a time step that is not positive.
	if (io.DeltaTime <= 0.0f)
		io.DeltaTime = 1.0f / 60.0f;
	// Covers a missing renderer back end, or one whose device objects could not be made.
	if (!io.Fonts->IsBuilt())
	{
		unsigned char* pPixels = nullptr;
		int iWidth = 0;
		int iHeight = 0;
		io.Fonts->GetTexDataAsRGBA32(&pPixels, &iWidth, &iHeight);
	}

	ImGui::NewFrame();
	imguizmo::BeginFrame();
}

bool ImguiSystem::LoadTextFont(const char* szPath, float fPixels)
{
	if (!ImGui::GetCurrentContext() || !szPath)
		return false;
	ImGuiIO& io = ImGui::GetIO();
	// The file is probed first because ImGui asserts when it cannot open a font.
	if (io.Fonts->IsBuilt() || !std::ifstream(szPath, std::ios::binary).good())
		return false;
	return io.Fonts->AddFontFromFileTTF(szPath, fPixels) != nullptr;
}

void ImguiSystem::SetupStyle()
{
	if (!ImGui::GetCurrentContext())
		return;
	ImGui::StyleColorsDark();
	ImGuiStyle& style = ImGui::GetStyle();
	style.WindowRounding = 0.0f;
	style.FrameRounding = 0.0f;
	style.WindowBorderSize = 4.0f;
	style.ScrollbarSize = 10.0f;
	style.ScrollbarRounding = 2.0f;
	ImVec4* pColors = style.Colors;
	// Colours not listed below keep their StyleColorsDark values.
	auto set = [pColors](std::initializer_list<ImGuiCol> cols, ImVec4 value) {
		for (ImGuiCol col : cols)
			pColors[col] = value;
	};
	set({ImGuiCol_Text}, ImVec4(1.0f, 1.0f, 1.0f, 1.0f));
	set({ImGuiCol_TextDisabled}, ImVec4(0.24f, 0.23f, 0.29f, 1.0f));
	set({ImGuiCol_WindowBg}, ImVec4(0.18f, 0.192f, 0.219f, 0.9f));
	set({ImGuiCol_ChildBg}, ImVec4(0.07f, 0.07f, 0.09f, 1.0f));
	set({ImGuiCol_PopupBg}, ImVec4(0.08f, 0.1f, 0.15f, 0.95f));
	set({ImGuiCol_Border, ImGuiCol_TitleBg, ImGuiCol_TitleBgActive, ImGuiCol_TitleBgCollapsed}, ImVec4(0.145f, 0.156f, 0.18f, 0.9f));
	set({ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive}, ImVec4(0.215f, 0.235f, 0.274f, 0.9f));
	set({ImGuiCol_ScrollbarBg}, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
	set({ImGuiCol_ScrollbarGrab}, ImVec4(1.0f, 1.0f, 1.0f, 0.2f));
	set({ImGuiCol_ScrollbarGrabHovered}, ImVec4(1.0f, 1.0f, 1.0f, 0.3f));
	set({ImGuiCol_ScrollbarGrabActive}, ImVec4(1.0f, 1.0f, 1.0f, 0.1f));
	set({ImGuiCol_CheckMark, ImGuiCol_Button, ImGuiCol_Header, ImGuiCol_TextSelectedBg}, ImVec4(0.103f, 0.501f, 0.737f, 0.9f));
	set({ImGuiCol_ButtonHovered, ImGuiCol_HeaderHovered}, ImVec4(0.101f, 0.623f, 0.737f, 0.9f));
	set({ImGuiCol_ButtonActive, ImGuiCol_HeaderActive}, ImVec4(0.082f, 0.454f, 0.658f, 0.9f));
}
