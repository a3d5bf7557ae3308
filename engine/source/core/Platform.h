#pragma once
// Platform: builds and tears down everything that talks to the operating system and the devices:
// the two timers, the input context, the window, the render context, the overlay back ends and the audio context.
//
// Contract:
// - Initialize chooses each implementation from the settings' platform, render and audio kinds; a kind with no
//   implementation is a fatal configuration error: a message on stderr and the process exits with code 1, before
//   anything is built. A window that cannot be created, or a shader that cannot be loaded or compiled, stops
//   start-up the same way (StopStartUp).
// - PT_WINDOWS builds the WINWindowContext ("TessarynWindow"); RA_DIRECTX12 builds the DX12RenderContext with
//   the DXImContext overlay back end when the window takes a Vulkan surface, else (headless video drivers) it
//   logs a warning and falls back to the EGLRenderContext; RA_OPENGL and RA_OPENGLES build the EGLRenderContext,
//   which draws nothing, with the GLImContext. AA_FMOD builds the FMODContext. Input is initialized with the
//   window. The overlay's platform back end is the W32ImPlatform.
// - The frame timer runs in variable mode with the "FrameLimit" period, the fixed-step timer in fixed mode with
//   the "FixedTimeStep" period (a period below one tick is raised to one tick, with a warning).
// - Initialize also creates the Dear ImGui context (no ini file, the engine's key codes in its key map).
// - Shutdown deletes everything Initialize built and resets the pointers, so nothing dangles afterwards.
// - Main thread only; the frame timer pointer is published and withdrawn under the logger's lock, because
//   job threads stamp their log entries with it.
#include "core/WINGameTimer.h"
#include "editor/imgui/ImguiSystem.h"

#include <string>

class Application;
class GameTimer;
class WindowContext;
class RenderContext;
class InputContextNew;
class AudioContext;
struct ImGuiContext;

class Platform
{
public:
	explicit Platform(Application* pApplication) : m_pApplication(pApplication) {}

	virtual void Initialize();
	virtual void Shutdown();

	// Ends start-up on a fatal error: the message (with "; start-up stopped.") is logged as an error (standard
	// error and the log file), then the process exits with code 1, without a core dump.
	[[noreturn]] void StopStartUp(const std::string& sMessage);

	// A current directory in the form the asset paths expect: forward slashes and one trailing slash.
	static std::string NormalizeWorkingDirectory(const std::string& sDirectory);

	Application* m_pApplication = nullptr;
	ImguiSystem m_ImguiSystem;
	RenderContext* m_pRenderContext = nullptr;
	WindowContext* m_pWindowContext = nullptr;
	InputContextNew* m_pInputContext = nullptr;
	AudioContext* m_pAudioContext = nullptr;
	GameTimer* m_pFrameTimer = nullptr;
	GameTimer* m_pFixedTimer = nullptr;
	std::string m_sWorkingDirectory;
	ImGuiContext* m_pImguiContext = nullptr;

	// The clock both timers are built with; tests replace it to step time exactly.
	WINGameTimer::Clock m_TimerClock = WINGameTimer::SystemClock();

private:
	void SetFrameTimer(GameTimer* pFrameTimer);
};
