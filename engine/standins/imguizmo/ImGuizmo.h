#pragma once
// The part of a gizmo library the engine uses: its per-frame start. BeginFrame opens and closes a
// transparent, input-less window named "gizmo" that covers the display and keeps that window's draw list,
// on which gizmos of the frame are drawn. Call it between Dear ImGui's NewFrame and Render.
struct ImDrawList;

namespace imguizmo
{
void BeginFrame();
// The draw list kept by the last BeginFrame (null before the first).
ImDrawList* GetDrawList();
} // namespace imguizmo
