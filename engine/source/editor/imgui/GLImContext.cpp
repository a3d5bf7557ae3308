/*
 * Builds the font atlas once, through a pixel query whose results go unused; Shutdown clears its
 * texture id.
 */
#include "editor/imgui/GLImContext.h"

#include <imgui.h>

void GLImContext::NewFrame()
{
	ImGuiIO& io = ImGui::GetIO();
	if (io.Fonts->IsBuilt())
		return;
	unsigned char* pPixels = nullptr;
	int iWidth = 0;
	int iHeight = 0;
	io.Fonts->GetTexDataAsRGBA32(&pPixels, &iWidth, &iHeight);
}

void GLImContext::Shutdown()
{
	if (ImGui::GetCurrentContext())
		ImGui::GetIO().Fonts->SetTexID(nullptr);
}
