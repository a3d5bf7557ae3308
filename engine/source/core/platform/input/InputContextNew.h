#pragma once
// Placeholder for the input context: only the operations the platform and the frame loop call.
class WindowContext;

class InputContextNew
{
public:
	InputContextNew() = default;
	virtual ~InputContextNew() = default;

	virtual void Initialize(WindowContext* pWindowContext) {}
	// Updates the devices, then the active binding maps (their callbacks run here).
	virtual void Update() {}
};
