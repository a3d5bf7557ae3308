/*
 * Opens and closes one display-sized ImGui window per frame just to obtain its draw list, which a
 * static then holds for callers until the next frame start.
 */
#include "imguizmo/ImGuizmo.h"

#include <imgui.h>

namespace imguizmo
{
namespace
{
ImDrawList* s_pDrawList = nullptr;
}

void BeginFrame()
{
	// No title bar, resize, scroll bar, inputs or saved settings; never focused or raised (0xC330B).
	const ImGuiWindowFlags eFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
									ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
									ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
	const ImGuiIO& io = ImGui::GetIO();
	ImGui::SetNextWindowSize(io.DisplaySize);
	ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
	ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
	ImGui::PushStyleColor(ImGuiCol_Border, 0);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
	ImGui::Begin("gizmo", nullptr, eFlags);
	// ImGui owns this list, so only the pointer is kept. It is fetched before End, while the
	// window is still the current one.
	s_pDrawList = ImGui::GetWindowDrawList();
	ImGui::End();
	ImGui::PopStyleVar();
	ImGui::PopStyleColor(2);
}

ImDrawList* GetDrawList() { return s_pDrawList; }
} // namespace imguizmo
