#pragma once
// Platform: builds and tears down everything that talks to the operating system and the devices:
// the two timers, the input context, the window, the render context, the overlay back ends and the audio context.
#include <string>

class Application;
class GameTimer;
class WindowContext;
class RenderContext;
class InputContextNew;
class AudioContext;

class Platform
{
public:
	explicit Platform(Application* pApplication) : m_pApplication(pApplication) {}

	virtual void Initialize();
	virtual void Shutdown();

	Application* m_pApplication = nullptr;
	RenderContext* m_pRenderContext = nullptr;
	WindowContext* m_pWindowContext = nullptr;
	InputContextNew* m_pInputContext = nullptr;
	AudioContext* m_pAudioContext = nullptr;
	GameTimer* m_pFrameTimer = nullptr;
	GameTimer* m_pFixedTimer = nullptr;
	std::string m_sWorkingDirectory;
};
