#pragma once
// Placeholder for the window context: only the operations the platform and the frame loop call.
class Platform;

class WindowContext
{
public:
	explicit WindowContext(Platform* pPlatform) : m_pPlatform(pPlatform) {}
	virtual ~WindowContext() = default;

	virtual void Initialize() {}
	// Dispatches the window's pending messages.
	virtual void Poll() {}

	Platform* m_pPlatform = nullptr;
};
