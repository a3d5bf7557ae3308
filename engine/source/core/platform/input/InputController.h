#pragma once
// InputController: one input device's state in engine codes (E_InputCode), read once per frame.
//
// Contract:
// - Initialize stores the window context, then opens the device and registers the device's button codes
//   (state BS_UP) and axis codes (value 0). Only registered codes are ever stored or reported.
// - Update reads the device once and advances every button through SetButtonState:
//   UP -> PRESSED -> HELD ... -> RELEASED -> UP, and RELEASED -> PRESSED when pressed again at once.
// - Queries for codes the controller does not own give BS_UP, or (false, 0) for axes, and add nothing.
// - Main thread only.
#include "core/platform/input/InputCodes.h"

#include <unordered_map>
#include <utility>

class WindowContext;

class InputController
{
public:
	virtual ~InputController() = default;

	virtual void Initialize(WindowContext* pWindowContext);
	virtual void Shutdown();
	virtual void Update();
	virtual std::pair<bool, float> GetAxisValue(int iCode) const;
	virtual void InitializeDevice() = 0;
	virtual void ShutdownDevice() = 0;
	virtual void UpdateDevice() = 0;
	virtual void InitButtons() {}
	virtual void InitAxes() {}

	E_ButtonState GetButtonState(int iCode) const;
	void SetButtonState(int iCode, bool bDown);
	void SetAxisValue(int iCode, float fValue);

	std::unordered_map<int, E_ButtonState> m_ButtonStates;
	std::unordered_map<int, float> m_AxisValues;
	WindowContext* m_pWindowContext = nullptr;
	bool m_bConnected = false;

protected:
	void RegisterButtons(int iFirst, int iLast);
	void RegisterAxes(int iFirst, int iLast);
};
