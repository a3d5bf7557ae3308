/*
 * Checks engine settings as they are set and registers them with RTTR. A property registered with
 * a setter passes through that setter's check, if it has one, when it is written by reflection;
 * one bound straight to a field, such as InitialWindowSize, is stored as given. A window size
 * therefore has to go through ClampWindowSize before it is used.
 */
#include "core/Settings.h"

#include <rttr/registration>

#include <cmath>

void Settings::SetFixedTimeStep(double dSeconds)
{
	// Zero is accepted. The isfinite test is needed for positive infinity, which would pass the
	// comparison.
	m_dFixedTimeStep = (std::isfinite(dSeconds) && dSeconds >= 0.0) ? dSeconds : s_dDefaultFixedTimeStep;
}

void Settings::SetFrameLimit(double dSeconds)
{
	m_dFrameLimit = (std::isfinite(dSeconds) && dSeconds >= 0.0) ? dSeconds : s_dDefaultFrameLimit;
}

glm::uvec2 Settings::ClampWindowSize(glm::uvec2 requested, glm::uvec2 display)
{
	glm::uvec2 size = requested;
	// One unusable side discards both: 0 x 900 becomes 1280 x 720, not 1280 x 900.
	if (size.x == 0 || size.y == 0 || size.x > s_uiMaxWindowSide || size.y > s_uiMaxWindowSide)
		size = s_DefaultWindowSize;
	const glm::uvec2 minimum(s_uiMinWindowWidth, s_uiMinWindowHeight);
	// The minimum is applied after the display, so it wins on a tiny screen. A request of 1920 x
	// 100 on a 1366 x 768 display gives 1366 x 200; on a display 300 wide the width is still 320.
	for (int i = 0; i < 2; ++i)
	{
		if (display[i] > 0 && size[i] > display[i])
			size[i] = display[i];
		if (size[i] < minimum[i])
			size[i] = minimum[i];
	}
	return size;
}

void Settings::SetResolutionScale(float fScale)
{
	// Written so that NaN fails the first test and falls to the minimum.
	if (fScale > s_fMinResolutionScale)
		m_fResolutionScale = fScale < s_fMaxResolutionScale ? fScale : s_fMaxResolutionScale;
	else
		m_fResolutionScale = s_fMinResolutionScale;
}

void Settings::SetFullscreen(bool bFullscreen)
{
	m_bFullscreen = bFullscreen;
	// Sent after the store, so a listener that calls GetFullscreen sees the new value.
	m_OnFullscreenChanged.Broadcast(bFullscreen);
}

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::enumeration<E_PlatformType>("E_PlatformType")(value("PT_WINDOWS", PT_WINDOWS),
		value("PT_SWITCH", PT_SWITCH), value("PT_ORBIS", PT_ORBIS), value("PT_ANDROID", PT_ANDROID));
	registration::enumeration<E_RenderingAPI>("E_RenderingAPI")(value("RA_DIRECTX12", RA_DIRECTX12),
		value("RA_OPENGL", RA_OPENGL), value("RA_OPENGLES", RA_OPENGLES), value("RA_VULKAN", RA_VULKAN),
		value("RA_ORBIS", RA_ORBIS));
	registration::enumeration<E_AudioAPI>("E_AudioAPI")(value("AA_FMOD", AA_FMOD), value("AA_OPENAL", AA_OPENAL));

	registration::class_<Settings>("Settings")
		.constructor<>()(policy::ctor::as_object)
		.constructor<>()(policy::ctor::as_std_shared_ptr)
		.property("Title", &Settings::m_sTitle)
		.property("WorldFileExtension", &Settings::m_sWorldFileExtension)
		.property("EngineAssetsPath", &Settings::m_sEngineAssetsPath)
		.property("FontPath", &Settings::m_sFontPath)
		.property("PlatformType", &Settings::m_ePlatformType)
		.property("RenderApiType", &Settings::m_eRenderApiType)
		.property("AudioApiType", &Settings::m_eAudioApiType)
		.property("FixedTimeStep", &Settings::GetFixedTimeStep, &Settings::SetFixedTimeStep)
		.property("FrameLimit", &Settings::GetFrameLimit, &Settings::SetFrameLimit)
		.property("EnableVSync", &Settings::GetEnableVSync, &Settings::SetEnableVSync)
		.property("FXAAEnabled", &Settings::GetFXAAEnabled, &Settings::SetFXAAEnabled)
		.property("ShadowsEnabled", &Settings::GetShadowsEnabled, &Settings::SetShadowsEnabled)
		.property("ResolutionScale", &Settings::GetResolutionScale, &Settings::SetResolutionScale)
		.property("Fullscreen", &Settings::GetFullscreen, &Settings::SetFullscreen)
		.property("InitialWindowSize", &Settings::m_InitialWindowSize);
}
