#pragma once
// PlayThrough: the shipped game from its start world, played through the game harness stage by stage. Each stage
// runs frames until its goal holds and fails, naming the stage, when its frame budget runs out.
#include "LevelBot.h"
#include "game/GameHarness.h"

#include "core/ecs/World.h"
#include "core/ecs/WorldManager.h"
#include "core/platform/input/InputCodes.h"
#include "general/GameState.h"
#include "general/managers/GameStateManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace endtoend
{
inline const char* const kSplash = "Content/Worlds/Menus/SplashScreen.wld";
inline const char* const kMainMenu = "Content/Worlds/Menus/Main_Menu.wld";
inline const char* const kLevelSelect = "Content/Worlds/Menus/Level_Select.wld";
inline const char* const kLoadingScreen = "Content/Worlds/Menus/Loadingscreen.wld";
inline const char* const kPause = "Content/Worlds/Menus/Pause_Menu.wld";
inline const char* const kGameOver = "Content/Worlds/Menus/Game_Over_Screen.wld";

inline std::string Level(int iNumber)
{
	return "Content/Worlds/Levels/Level_0" + std::to_string(iNumber) + ".wld";
}

class PlayThrough
{
public:
	explicit PlayThrough(tes::test::GameHarness& game) : m_Game(game)
	{
		game.UseShippedContent();
		game.App().GetWorldManager().m_OnWorldAdded.Subscribe(this,
			[this](World* pWorld) { m_Opened.push_back(pWorld->m_sPath); });
	}
	~PlayThrough() { m_Game.App().GetWorldManager().m_OnWorldAdded.Unsubscribe(this); }

	bool On(const std::string& sPath) const
	{
		const World* pWorld = m_Game.GetWorld();
		return pWorld && pWorld->m_sPath == sPath;
	}

	// Runs frames (with the job threads given time, for worlds opened in the background) until bGoal() holds
	// after a frame; beforeFrame() scripts each frame's input. False, with a failure naming the stage, when the
	// budget runs out.
	bool Stage(const std::string& sName, int iBudget, const std::function<bool()>& bGoal,
		const std::function<void()>& beforeFrame = {})
	{
		for (int i = 0; i < iBudget; ++i)
		{
			if (beforeFrame)
				beforeFrame();
			m_Game.RunFrame();
			if (bGoal())
				return true;
			// Worlds open on the job threads: give them real time, as the clock gives the game one step a frame.
			std::this_thread::sleep_for(std::chrono::microseconds(500));
		}
		ADD_FAILURE() << "stage \"" << sName << "\" ran out of its " << iBudget << " frames";
		return false;
	}

	// A key or pad button pressed for one frame, then three frames for the menus to answer.
	void Tap(int iPlayer, int iCode)
	{
		m_Game.m_Input.Press(m_Game.GetFrame(), iPlayer, iCode);
		m_Game.RunFrames(3);
	}

	// Splash (skipped), main menu, the given players join, level select, loading screen, the first level.
	bool ToFirstLevel(const std::vector<int>& joiningPlayers)
	{
		if (!m_Game.OpenWorldFile(kSplash))
			return false;
		m_Game.RunFrames(10);
		m_Game.m_Input.Press(m_Game.GetFrame(), 0, IC_SPACE);
		if (!Stage("splash skipped", 30, [&] { return On(kMainMenu); }))
			return false;
		m_Game.RunFrames(70); // the menu fades in
		for (const int iPlayer : joiningPlayers)
		{
			Tap(iPlayer, IC_PAD_START);
			const bool bJoined = iPlayer == 0 ? g_bPlayer1Joined : g_bPlayer2Joined;
			if (!bJoined)
			{
				ADD_FAILURE() << "stage \"player " << iPlayer + 1 << " joins\": not joined";
				return false;
			}
		}
		m_Game.m_Input.Press(m_Game.GetFrame(), 0, IC_ENTER);
		if (!Stage("level selection", 180, [&] { return On(kLevelSelect); }))
			return false;
		m_Game.RunFrames(70);
		m_Game.m_Input.Press(m_Game.GetFrame(), 0, IC_ENTER);
		if (!Stage("loading screen", 240, [&] { return On(kLoadingScreen); }))
			return false;
		return Stage("Level_01 opens", 1500, [&] { return On(Level(1)); });
	}

	bool Won() const { return g_pGameStateManager && g_pGameStateManager->m_bWon; }

	tes::test::GameHarness& m_Game;
	std::vector<std::string> m_Opened;
};
} // namespace endtoend
