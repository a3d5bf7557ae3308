/*
 * Gives input tests an application, a null window and simulated devices, with controllers started
 * on request. SetUp() installs the device source first, and TearDown() shuts the started
 * controllers down before it destroys the context and removes the source.
 */
#pragma once
// Input tests drive the devices through an injected device source; no device or window is needed.
#include "core/Application.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/window/NullWindowContext.h"
#include "directxtk/InjectedDeviceSource.h"

#include <gtest/gtest.h>

#include <memory>

class InputTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		dxtk::SetDeviceSource(&m_Devices);
		m_pApplication = std::make_unique<Application>();
		m_pWindow = std::make_unique<NullWindowContext>(&m_pApplication->GetPlatform());
	}

	void TearDown() override
	{
		for (InputController* pController : m_Started)
			pController->Shutdown();
		m_Started.clear();
		m_pContext.reset();
		dxtk::SetDeviceSource(nullptr);
	}

	// Initializes a controller now and shuts it down at the end of the test.
	template <typename T>
	T& Start(T& controller)
	{
		controller.Initialize(m_pWindow.get());
		// Only the address is kept, so the controller must live until TearDown(), as the fixture's
		// own members do.
		m_Started.push_back(&controller);
		return controller;
	}

	InputContextNew& StartContext()
	{
		m_pContext = std::make_unique<InputContextNew>();
		m_pContext->Initialize(m_pWindow.get());
		// These pointers lead into the context, so a test must not call StartContext() twice: the
		// second context would replace the one they point to.
		m_Started.push_back(&m_pContext->m_MouseController);
		m_Started.push_back(&m_pContext->m_KeyboardController);
		for (GamePadController& gamePad : m_pContext->m_GamePadControllers)
			m_Started.push_back(&gamePad);
		return *m_pContext;
	}

	WorldManager* GetWorldManager() { return &m_pApplication->GetWorldManager(); }

	dxtk::InjectedDeviceSource m_Devices;
	KeyboardController m_Keyboard;
	MouseController m_Mouse;
	GamePadController m_Pad0;
	GamePadController m_Pad1;
	std::unique_ptr<Application> m_pApplication;
	// Declared after the application so that it is destroyed first, since it was given the
	// application's platform.
	std::unique_ptr<NullWindowContext> m_pWindow;
	std::unique_ptr<InputContextNew> m_pContext;
	std::vector<InputController*> m_Started;
};
