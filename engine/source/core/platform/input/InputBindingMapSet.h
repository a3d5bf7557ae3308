#pragma once
// InputBindingMapSet: the named binding maps of one player (or of the input context) and which one is active.
//
// Contract:
// - Only the active map is evaluated; it is null until a map is activated.
// - Operations on a map that does not exist do nothing, return INVALID_BINDING_ID or false; none creates it.
// - CreateMap keeps an existing map of the name as it is.
// - A slot outside 0..2 is refused like a missing action.
#include "core/platform/input/InputBinding.h"

#include <string>
#include <unordered_map>

class InputBindingMapSet
{
public:
	InputBindingMapSet() = default;
	InputBindingMapSet(const InputBindingMapSet& other);
	InputBindingMapSet& operator=(const InputBindingMapSet& other);
	InputBindingMapSet(InputBindingMapSet&& other) noexcept = default;
	InputBindingMapSet& operator=(InputBindingMapSet&& other) noexcept = default;

	bool CreateMap(const std::string& sName, bool bActivate);
	bool SetActiveMap(const std::string& sName);
	InputBindingMap* FindMap(const std::string& sName);
	InputBindingMap* GetActiveMap() const { return m_pActiveMap; }

	void AddActionBinding(const std::string& sMap, const std::string& sAction, const int& iSlot, const int& iKey);
	uint64_t BindAction(const std::string& sMap, const std::string& sAction, const int& iSlot,
		const InputCallback& callback, WorldManager* pOwner);
	bool RemoveActionCallback(uint64_t uiId);
	void AddAxisBinding(const std::string& sMap, const std::string& sAxis, const int& iKey, float fScale);

	std::unordered_map<std::string, InputBindingMap> m_Maps;
	InputBindingMap* m_pActiveMap = nullptr;
	std::string m_sDefaultMapName;
};
