#pragma once
// PlayersWorld: a flat level with the game's two characters ("Player" on player 1's controls, "Player1" on player
// 2's), the GameManager, the Weapon Manager and the two-player camera, for the player, disc and HUD tests. It
// writes the fixture files a level reaches for: the disc's four combo models, the pause world and the game-over
// world.
//
//   tes::test::GameHarness game;
//   tes::test::PlayersWorld level(game, {});          // defaults: "Player" holds the disc, 100 units from "Player1"
//   game.m_Input.Press(game.GetFrame(), 0, IC_P);     // player 1 throws
//
// Main thread only; one per harness.
#include "game/GameHarness.h"

#include <glm/glm.hpp>

#include <string>

class Bullet;
class CameraMultiplayer;
class GameManager;
class Player;
class WeaponManager;
class World;

namespace tes::test
{
struct PlayersWorldOptions
{
	glm::vec3 vPlayer1Position{64.0f, 0.0f, 10.0f};
	glm::vec3 vPlayer2Position{64.0f, 0.0f, 110.0f};
	// Discs in hand of "Player" and "Player1".
	int iAmmo1 = 1;
	int iAmmo2 = 0;
	bool bUnlimitedAmmo1 = false;
	// Extra JSON members of the one weapon type (after a leading comma), e.g. R"(, "Movement Type": "Sine")".
	std::string sTypeMembers;
	// Extra JSON members of the "Player1" entity (after a leading comma), e.g. R"(, "Dash Speed": 50.0)".
	std::string sPlayer2Members;
	// Extra JSON members of the GameManager entity (after a leading comma).
	std::string sGameManagerMembers;
	bool bWithCamera = true;
	// More root entities of the level, as JSON objects joined by commas (tests/support/game/WorldJson.h builds
	// them); IDs 1 to 6 are taken.
	std::string sExtraEntities;
};

class PlayersWorld
{
public:
	static constexpr const char* PAUSE_WORLD = "Content/Worlds/Menus/Pause_Menu.wld";
	static constexpr const char* GAME_OVER_WORLD = "Content/Worlds/Menus/Game_Over_Screen.wld";
	static constexpr const char* COMBO_MODELS[4] = {
		"Content/Models/Projectiles/Weapon_Blue_Version_1.vox",
		"Content/Models/Projectiles/Weapon_Blue_Version_2.vox",
		"Content/Models/Projectiles/Weapon_Blue_Version_3.vox",
		"Content/Models/Projectiles/Weapon_Blue_Version_4.vox",
	};

	PlayersWorld(GameHarness& game, const PlayersWorldOptions& options);

	// The level's discs that are still in the world.
	std::vector<Bullet*> Discs() const;

	GameHarness& m_Game;
	World* m_pWorld = nullptr;
	Player* m_pPlayer1 = nullptr; // "Player", player 1's controls
	Player* m_pPlayer2 = nullptr; // "Player1", player 2's controls
	GameManager* m_pGameManager = nullptr;
	WeaponManager* m_pWeaponManager = nullptr;
	CameraMultiplayer* m_pCamera = nullptr;
};
} // namespace tes::test
