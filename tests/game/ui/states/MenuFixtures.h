#pragma once
// Fixture worlds of the menus, written at the paths the menus open each other by.
#include "game/GameHarness.h"
#include "game/WorldJson.h"

#include <string>
#include <vector>

namespace menus
{
namespace json = tes::test::json;

inline const char* const kSplash = "Content/Worlds/Menus/SplashScreen.wld";
inline const char* const kMainMenu = "Content/Worlds/Menus/Main_Menu.wld";
inline const char* const kLevelSelect = "Content/Worlds/Menus/Level_Select.wld";
inline const char* const kLoadingScreen = "Content/Worlds/Menus/Loadingscreen.wld";

inline std::string Level(int iNumber)
{
	return "Content/Worlds/Levels/Level_0" + std::to_string(iNumber) + ".wld";
}

// Animation 0 (joined), 1 (not joined) and 2 (error) of the menu characters, told apart by their frame sizes.
inline const char* const kAnimations[] = {"Content/Test/Joined.anim.vox", "Content/Test/Waiting.anim.vox",
	"Content/Test/Error.anim.vox"};

inline std::string SplashWorld()
{
	return tes::test::GameHarness::FlatWorld(json::Join({
		json::Entity("Entity", 70, "Splash",
			{json::Component("SplashScreen Handler",
				"\"Main Menu World\": " + json::Quote(kMainMenu) + ", \"Splash Screen Sprites\": [71]")}),
		json::Entity("Entity", 71, "Logo", {json::Component("SpriteRenderer")}),
	}));
}

inline std::string Character(int iId, const std::string& sName, int iPlayerHandle)
{
	std::vector<std::string> animations;
	for (const char* szPath : kAnimations)
		animations.push_back(json::Quote(szPath));
	return json::Entity("Player", iId, sName,
		{json::Component("InputHandler", "\"Player Handle\": " + std::to_string(iPlayerHandle)),
			json::Component("VoxRenderer"),
			json::Component("VoxAnimator", "\"Test animations\": [" + json::Join(animations) + "]")});
}

// Two join spots (character 110 with prompts 121, 122 and joined visual 123; character 111 with prompt 131 and
// joined visual 133), a banner (150) hidden while anyone joined and the level-selection button (101).
inline std::string MainMenuWorld()
{
	const std::string sCanvas = json::Entity("Canvas", 100, "MenuCanvas", {},
		{json::Entity("Entity", 101, "LevelSelection", {json::Component("UIButton")})});
	return tes::test::GameHarness::FlatWorld(json::Join({
		sCanvas,
		Character(110, "Hero", 1),
		Character(111, "Heroine", 2),
		json::Entity("Entity", 120, "JoinSpot1",
			{json::Component("StartToJoinPlayerComponent", "\"Assigned Player\": 110, \"Press Start To Join Visuals\": "
														   "[121, 122], \"Player Joined Visuals\": [123]")}),
		json::Entity("Entity", 121, "Prompt1A"),
		json::Entity("Entity", 122, "Prompt1B"),
		json::Entity("Entity", 123, "Joined1"),
		json::Entity("Entity", 130, "JoinSpot2",
			{json::Component("StartToJoinPlayerComponent",
				"\"Assigned Player\": 111, \"Press Start To Join Visuals\": [131], \"Player Joined Visuals\": [133]")}),
		json::Entity("Entity", 131, "Prompt2"),
		json::Entity("Entity", 133, "Joined2"),
		json::Entity("Entity", 140, "MenuManager",
			{json::Component("Main Menu Manager",
				"\"Start To Join Objects\": [120, 130], \"Entities To DeActivate On Players Joined\": [150], "
				"\"Level Selection Button\": 101, \"Level Selection World\": " +
					json::Quote(kLevelSelect))}),
		json::Entity("Entity", 150, "PressStartBanner"),
	}));
}

// Three levels; the picture and the two lock halves as root entities.
inline std::string LevelSelectWorld()
{
	std::vector<std::string> entries;
	for (int i = 1; i <= 3; ++i)
		entries.push_back("{\"World\": " + json::Quote(Level(i)) + ", \"World Image\": \"Content/Test/Preview.png\"}");
	const std::string sCanvas = json::Entity("LevelSelect Canvas", 80, "LevelSelect", {}, {},
		"\"Worlds\": [" + json::Join(entries) +
			"], \"SpriteRenderer\": 81, \"Left Unlock World\": 82, \"Right Unlock World\": 83, \"Open Offset\": 100.0");
	return tes::test::GameHarness::FlatWorld(
		json::Join({sCanvas, json::Entity("Entity", 81, "Picture", {json::Component("SpriteRenderer")}),
			json::Entity("Entity", 82, "LockLeft", {json::Component("SpriteRenderer")}),
			json::Entity("Entity", 83, "LockRight", {json::Component("SpriteRenderer")})}));
}

// Every menu world, the loading screen and three empty levels at their paths; the characters' animations.
inline void WriteMenuWorlds(tes::test::GameHarness& game)
{
	game.WriteFile(kSplash, SplashWorld());
	game.WriteFile(kMainMenu, MainMenuWorld());
	game.WriteFile(kLevelSelect, LevelSelectWorld());
	game.WriteFile(kLoadingScreen, tes::test::GameHarness::FlatWorld(""));
	for (int i = 1; i <= 3; ++i)
		game.WriteFile(Level(i), tes::test::GameHarness::FlatWorld(""));
	for (int i = 0; i < 3; ++i)
		game.WriteVoxAnimation(kAnimations[i], {glm::ivec3(2 + i), glm::ivec3(2 + i)});
}
} // namespace menus
