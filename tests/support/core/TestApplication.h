#pragma once
// An Application whose hooks record themselves into a call log and can run test code,
// and which can swap its platform's contexts for fakes.
#include "core/Application.h"
#include "core/FakeContexts.h"

#include <functional>

class TestApplication : public Application
{
public:
	explicit TestApplication(CallLog* pLog) : m_pLog(pLog) {}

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

	// Replaces the input context and adds a fake window and render context; the platform owns them.
	void InstallFakes()
	{
		delete m_Platform.m_pInputContext;
		m_Platform.m_pInputContext = new FakeInputContext(m_pLog);
		m_Platform.m_pWindowContext = new FakeWindowContext(m_pLog);
		m_pRenderContext = new FakeRenderContext(m_pLog);
		m_Platform.m_pRenderContext = m_pRenderContext;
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
