#pragma once
// The world files the game ships, by path.
#include <algorithm>
#include <filesystem>
#include <string>

namespace endtoend
{
inline const char* const kShippedWorlds[] = {
	"Content/Worlds/Menus/SplashScreen.wld",
	"Content/Worlds/Menus/Main_Menu.wld",
	"Content/Worlds/Menus/Level_Select.wld",
	"Content/Worlds/Menus/Loadingscreen.wld",
	"Content/Worlds/Menus/Pause_Menu.wld",
	"Content/Worlds/Menus/Game_Over_Screen.wld",
	"Content/Worlds/Levels/Level_01.wld",
	"Content/Worlds/Levels/Level_02.wld",
	"Content/Worlds/Levels/Level_03.wld",
};

// "Level_01" of "Content/Worlds/Levels/Level_01.wld", without underscores: a test name.
inline std::string WorldTestName(const char* szPath)
{
	std::string sName = std::filesystem::path(szPath).stem().string();
	sName.erase(std::remove(sName.begin(), sName.end(), '_'), sName.end());
	return sName;
}
} // namespace endtoend
