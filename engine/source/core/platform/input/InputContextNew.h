#pragma once
// InputContextNew: the players' controllers and their named binding maps.
#include <string>

class InputContextNew
{
public:
	virtual ~InputContextNew() = default;

	// Makes the named map the active binding map of every player controller.
	virtual bool SetActiveMapForAllPlayers(const std::string& sMapName) { return true; }
};
