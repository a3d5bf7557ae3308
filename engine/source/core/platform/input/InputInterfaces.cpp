/*
 * Turns controller state into fired callbacks and axis values. UpdateBindings gathers the
 * handler's controllers once, then counts for each action and slot how many keys are in the button
 * state with the slot's number, and hands that count to the trigger. Axis values are computed on
 * request from the same controllers and are not stored.
 */
#include "core/platform/input/InputInterfaces.h"

#include "core/platform/input/GamePadController.h"
#include "core/platform/input/KeyboardController.h"
#include "core/platform/input/MouseController.h"

void InputBindingMapInterface::AddActionBinding(
	const std::string& sMap, const std::string& sAction, const int& iSlot, const int& iKey)
{
	if (InputBindingMapSet* pSet = GetBindingMaps())
		pSet->AddActionBinding(sMap, sAction, iSlot, iKey);
}

uint64_t InputBindingMapInterface::BindAction(const std::string& sMap, const std::string& sAction, const int& iSlot,
	const InputCallback& callback, WorldManager* pOwner)
{
	InputBindingMapSet* pSet = GetBindingMaps();
	if (pSet == nullptr)
		return INVALID_BINDING_ID;
	return pSet->BindAction(sMap, sAction, iSlot, callback, pOwner);
}

void InputBindingHandlerInterface::GetControllers(std::vector<InputController*>& controllers)
{
	if (MouseController* pMouse = GetMouseController())
		controllers.push_back(pMouse);
	if (KeyboardController* pKeyboard = GetKeyboardController())
		controllers.push_back(pKeyboard);
	if (GamePadController* pGamePad = GetGamePadController())
		controllers.push_back(pGamePad);
}

namespace
{
int CountMatches(const InputActionTrigger& trigger, int iSlot, const std::vector<InputController*>& controllers)
{
	int iMatches = 0;
	for (int iKey : trigger.m_Keys)
	{
		for (const InputController* pController : controllers)
		{
			// A controller that does not own the key answers BS_UP, so it adds nothing to the
			// pressed, held and released slots.
			if (pController->GetButtonState(iKey) == iSlot)
				++iMatches;
		}
	}
	return iMatches;
}
} // namespace

void InputBindingHandlerInterface::UpdateBindings(InputBindingMap& map)
{
	std::vector<InputController*> controllers;
	GetControllers(controllers);
	// By index: the action list is read afresh after every slot.
	for (size_t i = 0; i < map.m_Actions.size(); ++i)
	{
		for (int iSlot = BS_PRESSED; iSlot <= BS_RELEASED; ++iSlot)
		{
			// A callback fired for the previous slot may have shortened the list, so the index is
			// checked again before use.
			if (i >= map.m_Actions.size())
				return;
			// Device states do not change while callbacks run, so the matches are counted first and fired after.
			const InputActionTrigger& trigger = map.m_Actions[i].m_Triggers[size_t(iSlot)];
			// Two keys of one action pressed in the same frame give a count of 2 for the
			// BS_PRESSED slot.
			trigger.Fire(CountMatches(trigger, iSlot, controllers));
		}
	}
}

void InputBindingHandlerInterface::UpdateActionTrigger(InputActionTrigger& trigger, const int& iSlot)
{
	std::vector<InputController*> controllers;
	GetControllers(controllers);
	trigger.Fire(CountMatches(trigger, iSlot, controllers));
}

std::pair<bool, float> InputBindingHandlerInterface::GetAxisValue(const InputBindingAxis& axis)
{
	std::vector<InputController*> controllers;
	GetControllers(controllers);
	bool bFound = false;
	float fSum = 0.0f;
	for (const InputAxisKey& key : axis.m_Keys)
	{
		for (InputController* pController : controllers)
		{
			const auto [bHas, fValue] = pController->GetAxisValue(key.m_iCode);
			if (!bHas)
				continue;
			// The sum is not clamped: held keys with scales 1 and -1 give (true, 0), two with
			// scale 1 give 2.
			fSum += key.m_fScale == 0.0f ? fValue : fValue * key.m_fScale;
			bFound = true;
			// The first controller that has the code wins, so one axis key is not counted twice.
			break;
		}
	}
	return {bFound, fSum};
}
