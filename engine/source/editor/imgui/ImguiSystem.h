#pragma once
// Placeholder for the debug overlay driver: the frame loop starts one overlay frame per frame.
class ImguiSystem
{
public:
	void Update() {}
};
