#pragma once
// InputContextNew: the engine's input service, one per process.
//
// Contract:
// - Owns the mouse, the keyboard and one game pad per player, and the players' controllers.
// - After Initialize there are two players: player 1 has the mouse, the keyboard and the last game pad
//   (pad number 1); player 2 has the first game pad (pad number 0). Both have "Default" active.
// - Update, once per frame: every device first (mouse, keyboard, pads), then the context's own active map,
//   then each player's active map, player 1 first.
// - Operations that take a map name skip players that lack the map; they never create it.
// - Main thread only.
#include "core/platform/input/GamePadController.h"
#include "core/platform/input/KeyboardController.h"
#include "core/platform/input/MouseController.h"
#include "core/platform/input/PlayerController.h"

#include <vector>

class WindowContext;

class InputContextNew : public MouseControllerInterface,
						public KeyboardControllerInterface,
						public InputBindingHandlerInterface
{
public:
	InputContextNew();
	virtual ~InputContextNew() = default;

	void Initialize(WindowContext* pWindowContext);
	// Virtual so that tests of the frame loop can stand in for the devices.
	virtual void Update();

	MouseController* GetMouseController() override { return &m_MouseController; }
	KeyboardController* GetKeyboardController() override { return &m_KeyboardController; }
	// The first game pad, or null before initialization.
	GamePadController* GetGamePadController() override;

	// Binds a copy of the callback for every player; each id (INVALID_BINDING_ID too) is appended to ids.
	void BindActionForAllPlayers(const std::string& sMap, const std::string& sAction, const int& iSlot,
		std::vector<uint64_t>& ids, const InputCallback& callback);
	// True only when every id was found and removed somewhere.
	bool UnbindActions(const std::vector<uint64_t>& ids);
	void AddActionBindingForAllPlayers(const std::string& sAction, const int& iSlot, const int& iKey);
	void AddAxisBindingForAllPlayers(const std::string& sAxis, const int& iKey, float fScale);
	// Sum over the players that have sMap active, clamped to [-1, 1]; (false, 0) when none reports the axis.
	std::pair<bool, float> GetAxisValue(const std::string& sMap, const std::string& sAxis);
	using InputBindingHandlerInterface::GetAxisValue;
	// True only when every player switched.
	virtual bool SetActiveMapForAllPlayers(const std::string& sName);

	// The application's world manager, reached through the window context; null without one.
	WorldManager* GetWorldManager() const;

	WindowContext* m_pWindowContext = nullptr;
	InputBindingMapSet m_BindingMaps;
	std::string m_sCurrentMapName = "Default";
	int m_iPlayerCount = 1;
	std::vector<PlayerController> m_PlayerControllers;
	std::vector<GamePadController> m_GamePadControllers;
	MouseController m_MouseController;
	KeyboardController m_KeyboardController;
};
