#pragma once
// Placeholder for the engine settings: the window values and the full-screen switch.
#include "core/Delegate.h"

#include <glm/glm.hpp>
#include <string>

class Settings
{
public:
	Settings() = default;
	virtual ~Settings() = default;

	bool GetFullscreen() const { return m_bFullscreen; }
	// Stores the flag and always broadcasts it, changed or not.
	void SetFullscreen(bool bFullscreen)
	{
		m_bFullscreen = bFullscreen;
		m_OnFullscreenChanged.Broadcast(bFullscreen);
	}

	glm::uvec2 m_InitialWindowSize = glm::uvec2(1280, 720);
	Delegate<void(bool)> m_OnFullscreenChanged;
	std::string m_sTitle = "Glimmerdax";
	bool m_bFullscreen = false;
};
