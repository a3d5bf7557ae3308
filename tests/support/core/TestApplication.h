#pragma once
// An Application whose hooks record themselves into a call log and can run test code,
// and which can swap its platform's contexts for fakes.
#include "core/Application.h"
#include "editor/imgui/ImContext.h"
#include "editor/imgui/ImPlatform.h"
#include "core/FakeContexts.h"

#include <cstdlib>
#include <functional>

class TestApplication : public Application
{
public:
	// The platform opens a real window and sound output: headless on SDL's offscreen video driver and
	// OpenAL Soft's null output, unless the caller chose others.
	explicit TestApplication(CallLog* pLog) : m_pLog(pLog)
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("ALSOFT_DRIVERS", "null", 0);
	}

	void OnInitialize() override
	{
		m_pLog->Add("OnInitialize");
		if (m_OnInitialize)
			m_OnInitialize(*this);
	}
	void OnUpdate() override
	{
		++m_iUpdates;
		m_pLog->Add("OnUpdate");
		if (m_OnUpdate)
			m_OnUpdate(*this);
	}
	void OnRender() override { m_pLog->Add("OnRender"); }
	void OnShutdown() override { m_pLog->Add("OnShutdown"); }

	// Replaces the input, window and render contexts with fakes; the platform owns them.
	void InstallFakes()
	{
		// The overlay's back ends hold the window and render contexts that go now.
		if (m_Platform.m_ImguiSystem.m_pContext)
			m_Platform.m_ImguiSystem.m_pContext->Shutdown();
		delete m_Platform.m_ImguiSystem.m_pContext;
		m_Platform.m_ImguiSystem.m_pContext = nullptr;
		delete m_Platform.m_ImguiSystem.m_pPlatform;
		m_Platform.m_ImguiSystem.m_pPlatform = nullptr;
		delete m_Platform.m_pInputContext;
		m_Platform.m_pInputContext = new FakeInputContext(m_pLog);
		delete m_Platform.m_pWindowContext;
		delete m_Platform.m_pRenderContext;
		m_Platform.m_pWindowContext = new FakeWindowContext(m_pLog);
		m_pRenderContext = new FakeRenderContext(m_pLog);
		m_Platform.m_pRenderContext = m_pRenderContext;
		m_Platform.m_ImguiSystem.m_pRenderContext = m_pRenderContext;
	}

	FakeWorld* PushWorldNow(const std::string& sName)
	{
		FakeWorld* pWorld = new FakeWorld(this, m_pLog, sName);
		m_WorldManager.m_Worlds.push_back(pWorld);
		return pWorld;
	}

	CallLog* m_pLog;
	FakeRenderContext* m_pRenderContext = nullptr;
	int m_iUpdates = 0;
	std::function<void(TestApplication&)> m_OnInitialize;
	std::function<void(TestApplication&)> m_OnUpdate;
};
