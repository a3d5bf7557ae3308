#pragma once
// The roles of the input classes: owning binding maps, evaluating them against controllers, and handing out
// the mouse and keyboard controllers.
#include "core/platform/input/InputBindingMapSet.h"

#include <utility>
#include <vector>

class InputController;
class MouseController;
class KeyboardController;
class GamePadController;

class InputBindingMapInterface
{
public:
	virtual ~InputBindingMapInterface() = default;
	virtual InputBindingMapSet* GetBindingMaps() = 0;

	void AddActionBinding(const std::string& sMap, const std::string& sAction, const int& iSlot, const int& iKey);
	uint64_t BindAction(const std::string& sMap, const std::string& sAction, const int& iSlot,
		const InputCallback& callback, WorldManager* pOwner);
};

// Evaluates binding maps against the implementer's controllers (mouse, keyboard, game pad; any may be null).
class InputBindingHandlerInterface
{
public:
	virtual ~InputBindingHandlerInterface() = default;
	virtual MouseController* GetMouseController() = 0;
	virtual KeyboardController* GetKeyboardController() = 0;
	virtual GamePadController* GetGamePadController() = 0;

	// Appends the mouse, keyboard and game-pad controllers in that order, leaving out missing ones.
	void GetControllers(std::vector<InputController*>& controllers);
	// Every action in order, slots 0, 1 and 2 each.
	void UpdateBindings(InputBindingMap& map);
	// Fires the slot's callbacks once for every (key, controller) pair whose button state equals the slot.
	void UpdateActionTrigger(InputActionTrigger& trigger, const int& iSlot);
	// Sum over the axis keys of the first controller value found for each, times its scale (scale 0: raw).
	std::pair<bool, float> GetAxisValue(const InputBindingAxis& axis);
};

class MouseControllerInterface
{
public:
	virtual ~MouseControllerInterface() = default;
	virtual MouseController* GetMouseController() = 0;
};

class KeyboardControllerInterface
{
public:
	virtual ~KeyboardControllerInterface() = default;
	virtual KeyboardController* GetKeyboardController() = 0;
};
