#pragma once
// Placeholder for the debug overlay driver: the frame loop starts one overlay frame per frame.
class ImguiSystem
{
public:
	void Update() {}
	// The overlay's look, applied once to a new Dear ImGui context.
	void SetupStyle() {}
};
