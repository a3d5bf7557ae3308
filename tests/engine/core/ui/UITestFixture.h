#pragma once
// UI tests: one world on an application whose input context reads an injected device source, so keys,
// pads and sticks are written directly and whole frames are run in the frame loop's order.
#include "ecs/EcsTestSupport.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/window/NullWindowContext.h"
#include "core/ui/Canvas.h"
#include "directxtk/InjectedDeviceSource.h"

#include <gtest/gtest.h>

#include <memory>

class UITest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		dxtk::SetDeviceSource(&m_Devices);
		m_pApplication = std::make_unique<tes::test::TestApplication>();
		Platform& platform = m_pApplication->GetPlatform();
		m_pWindow = std::make_unique<NullWindowContext>(&platform);
		m_pInput = new InputContextNew();
		m_pInput->Initialize(m_pWindow.get());
		platform.m_pInputContext = m_pInput;
		platform.m_pFrameTimer = &m_FrameTimer;
		m_pWorld = new World(m_pApplication.get());
		m_pApplication->GetWorldManager().m_Worlds.push_back(m_pWorld);
	}

	void TearDown() override
	{
		m_pApplication->GetWorldManager().Clear();
		m_pInput->m_MouseController.Shutdown();
		m_pInput->m_KeyboardController.Shutdown();
		for (GamePadController& pad : m_pInput->m_GamePadControllers)
			pad.Shutdown();
		Platform& platform = m_pApplication->GetPlatform();
		platform.m_pInputContext = nullptr;
		platform.m_pFrameTimer = nullptr;
		delete m_pInput;
		m_pApplication.reset();
		dxtk::SetDeviceSource(nullptr);
	}

	// One frame: the frame timer advances, input is read (callbacks fire), then the world ticks.
	void Frame(float fDeltaTime = 0.02f)
	{
		m_FrameTimer.m_uiTotalTicks += static_cast<uint64_t>(fDeltaTime * static_cast<double>(m_FrameTimer.GetTicksPerSecond()) + 0.5);
		m_pInput->Update();
		m_pWorld->PreTick();
		m_pWorld->Tick(fDeltaTime);
		m_pWorld->PostTick(fDeltaTime);
	}

	// Holds an input code's key on the keyboard (player 1) for the following frames.
	void SetKey(int iCode, bool bDown) { m_Devices.m_Keyboard.SetKey(VirtualKeyOfInputCode(iCode), bDown); }
	// Down for one frame, then up for one frame: navigation fires on the release.
	void TapKey(int iCode)
	{
		SetKey(iCode, true);
		Frame();
		SetKey(iCode, false);
		Frame();
	}
	// Pad 1 belongs to player 1, pad 0 to player 2.
	dxtk::GamePadState& Pad(int iPad)
	{
		m_Devices.m_Pads[iPad].connected = true;
		return m_Devices.m_Pads[iPad];
	}

	Canvas* AddCanvas()
	{
		Canvas* pCanvas = new Canvas(m_pWorld);
		m_pWorld->AddEntity(pCanvas);
		return pCanvas;
	}

	// A child entity of pParent carrying a new T.
	template <typename T>
	T* AddUnder(Entity* pParent, const char* szName)
	{
		Entity* pEntity = new Entity(m_pWorld);
		pEntity->SetName(szName);
		if (pParent)
			pEntity->SetParent(pParent);
		m_pWorld->AddEntity(pEntity);
		return pEntity->AddComponent<T>();
	}

	std::string ActiveMap(int iPlayer)
	{
		const InputBindingMap* pMap = m_pInput->m_PlayerControllers[size_t(iPlayer)].m_BindingMaps.GetActiveMap();
		return pMap ? pMap->m_sName : std::string();
	}

	dxtk::InjectedDeviceSource m_Devices;
	tes::test::FakeGameTimer m_FrameTimer{0.0};
	std::unique_ptr<tes::test::TestApplication> m_pApplication;
	std::unique_ptr<NullWindowContext> m_pWindow;
	InputContextNew* m_pInput = nullptr;
	World* m_pWorld = nullptr;
};
