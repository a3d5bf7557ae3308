#pragma once
// PlayerController: one player's binding maps and the controllers they are evaluated against.
// Ids are 1, 2, ... in order of construction.
#include "core/platform/input/InputInterfaces.h"

class PlayerController : public InputBindingHandlerInterface, public InputBindingMapInterface
{
public:
	PlayerController();

	MouseController* GetMouseController() override { return m_pMouseController; }
	KeyboardController* GetKeyboardController() override { return m_pKeyboardController; }
	GamePadController* GetGamePadController() override { return m_pGamePadController; }
	InputBindingMapSet* GetBindingMaps() override { return &m_BindingMaps; }

	int m_iPlayerId = 0;
	InputBindingMapSet m_BindingMaps;
	std::string m_sDefaultMapName = "Default";
	MouseController* m_pMouseController = nullptr;
	KeyboardController* m_pKeyboardController = nullptr;
	GamePadController* m_pGamePadController = nullptr;
};
