#pragma once
// MouseController: buttons 110 to 114; axes cursor x, y and wheel total (115 to 117) and their changes since
// the previous frame (118 to 120, measured from 0 on the first frame).
#include "core/platform/input/InputController.h"

class MouseController : public InputController
{
public:
	void InitializeDevice() override;
	void ShutdownDevice() override;
	void UpdateDevice() override;
	void InitButtons() override;
	void InitAxes() override;
};
