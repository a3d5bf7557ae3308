#pragma once
// TesApp: the game's application. It adds only what happens once at start: the random seed, the player
// preferences, the first world and the players' "Default" controls. Everything after that is driven by the
// entities of the worlds themselves.
//
// Contract:
// - OnInitialize seeds rand() from the clock, loads "PlayerPrefs.tsprefs", reads "ProjectSettings.tsps" and
//   queues its DefaultMap (the main menu when that is empty) as the first world, then binds the game's axes and
//   actions into every player's "Default" map.
// - A start world that cannot be loaded is logged ("Couldn't open world with path: ") and the main menu is
//   queued instead; when that cannot be loaded either, the error is logged and the game quits before its first
//   frame. No empty world is ever queued.
// - m_iQuitAfterFrames > 0 ends the run after that many frames (set by the process entry from the environment
//   variable TES_QUIT_AFTER_FRAMES, so tests and scripts can run the game headless and stop it cleanly).
#include "core/Application.h"

#include <string>

class InputContextNew;
class World;

class TesApp : public Application
{
public:
	static constexpr const char* MAIN_MENU_WORLD = "Content/Worlds/Menus/Main_Menu.wld";

	// The first world's path: the project's default map, or the main menu when that is empty.
	static std::string ChooseStartWorld(const std::string& sDefaultMap);
	// The game's axes and actions, into the input context's current map of every player.
	static void AddGameBindings(InputContextNew& inputContext);

	int m_iQuitAfterFrames = 0;

protected:
	void OnInitialize() override;
	// The start world loaded from its path, else the main menu; null (logged) when neither loads.
	World* LoadStartWorld(const std::string& sPath);
	void OnUpdate() override;

private:
	World* LoadWorldOrLog(const std::string& sPath);

	int m_iFrames = 0;
};
