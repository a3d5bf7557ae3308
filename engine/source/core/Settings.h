#pragma once
// Settings: the engine settings, read from "Settings.tss" at start (the Application reads and, when the
// file is missing or unusable, writes them through its JsonSerializer).
//
// Contract:
// - The registered properties, by display name, are exactly what the file stores.
// - SetResolutionScale keeps values in (0.1, 4]: lower values and NaN become 0.1, higher ones 4.
// - SetFixedTimeStep / SetFrameLimit replace a negative or non-finite period by its default. Values past the
//   s_dMax* / s_dMin* bounds are kept as read; the platform clamps them when it builds the timers, with a warning.
// - SetFullscreen stores the value and always broadcasts m_OnFullscreenChanged, changed or not.
#include "core/Delegate.h"

#include <glm/vec2.hpp>
#include <rttr/type>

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
	static constexpr double s_dDefaultFixedTimeStep = 1.0 / 60.0;
	static constexpr double s_dDefaultFrameLimit = 0.005;
	static constexpr float s_fMinResolutionScale = 0.1f;
	static constexpr float s_fMaxResolutionScale = 4.0f;
	// Periods a frame or a fixed step can sensibly have; start-up clamps to them with a warning.
	static constexpr double s_dMaxFrameLimit = 0.25;
	static constexpr double s_dMinFixedTimeStep = 0.001;
	static constexpr double s_dMaxFixedTimeStep = 0.25;
	static constexpr unsigned s_uiMinWindowWidth = 320;
	static constexpr unsigned s_uiMinWindowHeight = 200;
	// A side longer than this is not a window size at all (a negative number read as unsigned, a typo).
	static constexpr unsigned s_uiMaxWindowSide = 16384;
	static constexpr glm::uvec2 s_DefaultWindowSize = glm::uvec2(1280, 720);

	// The window size to use for a requested one on a display (0 x 0 when unknown): a size with a side of 0
	// or beyond s_uiMaxWindowSide becomes the default size; then each side is kept between the minimum and
	// the display.
	static glm::uvec2 ClampWindowSize(glm::uvec2 requested, glm::uvec2 display);

	Settings() = default;
	virtual ~Settings() = default;

	E_PlatformType GetPlatformType() const { return m_ePlatformType; }
	E_RenderingAPI GetRenderApiType() const { return m_eRenderApiType; }
	E_AudioAPI GetAudioApiType() const { return m_eAudioApiType; }
	double GetFixedTimeStep() const { return m_dFixedTimeStep; }
	void SetFixedTimeStep(double dSeconds);
	double GetFrameLimit() const { return m_dFrameLimit; }
	void SetFrameLimit(double dSeconds);
	bool GetEnableVSync() const { return m_bEnableVSync; }
	void SetEnableVSync(bool bEnable) { m_bEnableVSync = bEnable; }
	bool GetFXAAEnabled() const { return m_bFXAAEnabled; }
	void SetFXAAEnabled(bool bEnable) { m_bFXAAEnabled = bEnable; }
	bool GetShadowsEnabled() const { return m_bShadowsEnabled; }
	void SetShadowsEnabled(bool bEnable) { m_bShadowsEnabled = bEnable; }
	float GetResolutionScale() const { return m_fResolutionScale; }
	void SetResolutionScale(float fScale);
	bool GetFullscreen() const { return m_bFullscreen; }
	void SetFullscreen(bool bFullscreen);

	glm::uvec2 m_InitialWindowSize = s_DefaultWindowSize;
	Delegate<void(bool)> m_OnFullscreenChanged;
	std::string m_sTitle = "Glimmerdax";
	std::wstring m_AdapterDescription = L"Unknown";
	std::string m_sWorldFileExtension = "wld";
	std::string m_PrefabFileExtension = "prefab";
	std::string m_sEngineAssetsPath = "Engine/Assets";
	std::string m_sFontPath = "Engine/Assets/Fonts/PressStart.spritefont";
	E_PlatformType m_ePlatformType = PT_WINDOWS;
	E_RenderingAPI m_eRenderApiType = RA_DIRECTX12;
	E_AudioAPI m_eAudioApiType = AA_FMOD;
	double m_dFixedTimeStep = s_dDefaultFixedTimeStep;
	double m_dFrameLimit = s_dDefaultFrameLimit;
	bool m_bEnableVSync = false;
	bool m_bAllowTearing = true;
	bool m_bFXAAEnabled = true;
	bool m_bShadowsEnabled = true;
	float m_fResolutionScale = 1.0f;
	bool m_bFullscreen = false;

	RTTR_ENABLE()
};
