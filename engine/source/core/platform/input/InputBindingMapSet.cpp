/*
 * Keeps binding maps by name, adds keys and callbacks to them and tracks the active one. Keys come
 * first: AddActionBinding creates a missing action, whereas BindAction only accepts an existing
 * one. The active map is a pointer into m_Maps, which stays valid as maps are added because the
 * container does not move its elements.
 */
#include "core/platform/input/InputBindingMapSet.h"

InputBindingMapSet::InputBindingMapSet(const InputBindingMapSet& other) { *this = other; }

InputBindingMapSet& InputBindingMapSet::operator=(const InputBindingMapSet& other)
{
	if (this == &other)
		return *this;
	m_Maps = other.m_Maps;
	m_sDefaultMapName = other.m_sDefaultMapName;
	// The active map is one of our own maps, found again by name.
	m_pActiveMap = other.m_pActiveMap ? FindMap(other.m_pActiveMap->m_sName) : nullptr;
	return *this;
}

bool InputBindingMapSet::CreateMap(const std::string& sName, bool bActivate)
{
	// Does nothing for a name that exists, so its bindings survive a second call. The result is
	// true in both cases.
	m_Maps.try_emplace(sName, InputBindingMap(sName));
	if (bActivate)
		SetActiveMap(sName);
	return true;
}

bool InputBindingMapSet::SetActiveMap(const std::string& sName)
{
	InputBindingMap* pMap = FindMap(sName);
	if (pMap == nullptr)
		return false;
	// False also means that the map was active already, so the result tells whether a switch took
	// place.
	if (m_pActiveMap != nullptr && m_pActiveMap->m_sName == sName)
		return false;
	m_pActiveMap = pMap;
	return true;
}

InputBindingMap* InputBindingMapSet::FindMap(const std::string& sName)
{
	const auto it = m_Maps.find(sName);
	return it == m_Maps.end() ? nullptr : &it->second;
}

void InputBindingMapSet::AddActionBinding(
	const std::string& sMap, const std::string& sAction, const int& iSlot, const int& iKey)
{
	InputBindingMap* pMap = FindMap(sMap);
	if (pMap == nullptr || !IsValidTriggerSlot(iSlot))
		return;
	InputBindingAction* pAction = pMap->FindAction(sAction);
	if (pAction == nullptr)
	{
		pMap->m_Actions.emplace_back(sAction);
		// Taken after the insertion, which may have moved the whole vector.
		pAction = &pMap->m_Actions.back();
	}
	pAction->m_Triggers[size_t(iSlot)].AddKey(iKey);
}

uint64_t InputBindingMapSet::BindAction(const std::string& sMap, const std::string& sAction, const int& iSlot,
	const InputCallback& callback, WorldManager* pOwner)
{
	InputBindingMap* pMap = FindMap(sMap);
	if (pMap == nullptr || !IsValidTriggerSlot(iSlot))
		return INVALID_BINDING_ID;
	InputBindingAction* pAction = pMap->FindAction(sAction);
	if (pAction == nullptr)
		return INVALID_BINDING_ID;
	return pAction->m_Triggers[size_t(iSlot)].AddCallback(callback, pOwner);
}

// Searches inactive maps too. Ids are unique, so the first hit ends the search; an unknown id,
// including INVALID_BINDING_ID, gives false.
bool InputBindingMapSet::RemoveActionCallback(uint64_t uiId)
{
	for (auto& [sName, map] : m_Maps)
	{
		for (InputBindingAction& action : map.m_Actions)
		{
			for (InputActionTrigger& trigger : action.m_Triggers)
			{
				if (trigger.m_Callbacks.erase(uiId) > 0)
					return true;
			}
		}
	}
	return false;
}

void InputBindingMapSet::AddAxisBinding(const std::string& sMap, const std::string& sAxis, const int& iKey, float fScale)
{
	InputBindingMap* pMap = FindMap(sMap);
	if (pMap == nullptr)
		return;
	InputBindingAxis* pAxis = pMap->FindAxis(sAxis);
	if (pAxis == nullptr)
	{
		pMap->m_Axes.emplace_back(sAxis);
		pAxis = &pMap->m_Axes.back();
	}
	// The first scale of a key wins: adding a key with 1.0 and again with -1.0 leaves 1.0.
	for (const InputAxisKey& key : pAxis->m_Keys)
	{
		if (key.m_iCode == iKey)
			return;
	}
	pAxis->m_Keys.push_back(InputAxisKey{iKey, fScale});
}
