#pragma once
// Placeholder for the engine settings: the values the platform, the window and the frame loop read, with their defaults.
#include "core/Delegate.h"

#include <glm/glm.hpp>
#include <string>

enum E_PlatformType : int
{
	PT_WINDOWS = 0,
	PT_SWITCH = 1,
	PT_ORBIS = 2,
	PT_ANDROID = 3,
};

enum E_RenderingAPI : int
{
	RA_DIRECTX12 = 0,
	RA_OPENGL = 1,
	RA_OPENGLES = 2,
	RA_VULKAN = 3,
	RA_ORBIS = 4,
};

enum E_AudioAPI : int
{
	AA_FMOD = 0,
	AA_OPENAL = 1,
};

class Settings
{
public:
	Settings() = default;
	virtual ~Settings() = default;

	E_PlatformType GetPlatformType() const { return m_ePlatformType; }
	E_RenderingAPI GetRenderApiType() const { return m_eRenderApiType; }
	E_AudioAPI GetAudioApiType() const { return m_eAudioApiType; }
	double GetFixedTimeStep() const { return m_dFixedTimeStep; }
	double GetFrameLimit() const { return m_dFrameLimit; }

	E_PlatformType m_ePlatformType = PT_WINDOWS;
	E_RenderingAPI m_eRenderApiType = RA_DIRECTX12;
	E_AudioAPI m_eAudioApiType = AA_FMOD;
	double m_dFixedTimeStep = 1.0 / 60.0;
	double m_dFrameLimit = 0.005;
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

	// Render settings read by the render context.
	bool GetEnableVSync() const { return m_bEnableVSync; }
	void SetEnableVSync(bool bEnable) { m_bEnableVSync = bEnable; }
	bool GetShadowsEnabled() const { return m_bShadowsEnabled; }
	void SetShadowsEnabled(bool bEnabled) { m_bShadowsEnabled = bEnabled; }
	float GetResolutionScale() const { return m_fResolutionScale; }
	// Values not above 0.1 (and NaN) become 0.1.
	void SetResolutionScale(float fScale) { m_fResolutionScale = fScale > 0.1f ? fScale : 0.1f; }

	bool m_bEnableVSync = false;
	bool m_bShadowsEnabled = true;
	float m_fResolutionScale = 1.0f;
	bool m_bAllowTearing = true;
	std::wstring m_AdapterDescription = L"Unknown";
};
