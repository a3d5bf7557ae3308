#pragma once
// ImPlatform: the debug overlay's platform back end. Init declares what the back end provides and maps the
// library's keys; NewFrame feeds one frame's display size, time step, modifiers, mouse and cursor shape.
class ImPlatform
{
public:
	virtual ~ImPlatform() = default;
	virtual void Init() = 0;
	virtual void NewFrame() = 0;
};
