#pragma once
// KeyboardController: keyboard codes 1 to 109. A key also reads as an axis: 1 while pressed or held, else 0.
#include "core/platform/input/InputController.h"

class KeyboardController : public InputController
{
public:
	std::pair<bool, float> GetAxisValue(int iCode) const override;
	void InitializeDevice() override;
	void ShutdownDevice() override;
	void UpdateDevice() override;
	void InitButtons() override;
};
