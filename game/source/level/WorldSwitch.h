#pragma once
// WorldSwitch: the one routine through which game code changes worlds (SwitchWorld), and the "World Switch"
// script of a menu button that fades the screen and the music out before it switches.
//
// Contract:
// - SwitchWorld replaces the top world by the world at a path: at once (the world is read now and swapped in
//   between frames) or on a worker of the asking world's job group; optionally behind the loading screen
//   "Content/Worlds/Menus/Loadingscreen.wld", which is swapped in first and then loads the target on a worker.
// - A switch never leaves a black screen or a hang: a world that cannot be opened (the target, also behind the
//   loading screen) is logged "Couldn't open world with path: " + path, the fade is cleared, every player gets
//   the "Default" map back and the main menu opens; when that fails too the game quits. A loading screen that
//   cannot be opened is skipped: the target opens without it.
// - An empty path quits the game only when bQuitOnEmptyPath is set (the "World Switch" button); anywhere else it
//   is logged and ignored (the fade is cleared and the players get their map back).
// - The loading screen's continuation is subscribed to m_OnWorldAdded only once the loading screen has been
//   opened, and acts only on the world added with the loading screen's path.
// - The button script holds no pointer past its own entity: its button is its entity's own (or one the file
//   names, which must live in the same world), and it unsubscribes from it when it goes.
// - Main thread only; the worker only reads the target file into a world that nothing else sees yet.
#include "core/ecs/BehaviorScript.h"

#include <cstdint>
#include <string>

class Application;
class UIButton;
class World;

class WorldSwitch : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	static constexpr const char* LOADING_SCREEN_WORLD = "Content/Worlds/Menus/Loadingscreen.wld";
	static constexpr const char* MAIN_MENU_WORLD = "Content/Worlds/Menus/Main_Menu.wld";

	explicit WorldSwitch(Entity* pOwner);
	~WorldSwitch() override;

	void Start() override;
	void Tick(float fDeltaTime) override;

	static void SwitchWorld(World* pWorld, std::string sPath, bool bAsync, bool bUseLoadingScreen,
		bool bQuitOnEmptyPath = false);
	// The loading screen was swapped in: show it at once and load the target behind it.
	static void OnLoadingScreenLoaded(World* pAdded, const std::string& sPath, const void* pSubscriberKey);
	// A world could not be opened: clear the fade, give the players their map back, open the main menu (or quit).
	static void RecoverFromFailedOpen(Application* pApplication, const std::string& sFailedPath);

	void OnButtonClicked(UIButton* pButton);

	bool IsSwitching() const { return m_bSwitching; }

	UIButton* m_pButton = nullptr;
	std::string m_sWorldToLoad;
	bool m_bLoadPreviousWorld = false;
	bool m_bLoadWorldAsync = false;
	bool m_bUseLoadingScreen = true;
	bool m_bFadeOutBGM = false;
	float m_fStartMusicVolume = 1.0f;
	bool m_bSwitching = false;
	uint32_t m_uiWorldsToPop = 0;

private:
	// The button this script listens to (null when none), unsubscribed when it goes.
	UIButton* m_pSubscribedButton = nullptr;
	void UnsubscribeButton();
};
