/*
 * Builds the JSON of a small two-player level from the options, writes the model and menu files
 * that go with it, opens it through the harness and looks up its main entities by name. The text
 * helpers nest: LevelJson calls PlayerEntity and Transform, Transform calls Vec3, and FlatWorld
 * wraps the result. The entity pointers stay null when the world does not load, so m_pWorld has to
 * be checked before they are used or Discs is called.
 */
#include "game/PlayersWorld.h"

#include "core/ecs/World.h"
#include "general/CameraMultiplayer.h"
#include "general/managers/GameManager.h"
#include "humanoids/Player.h"
#include "weapons/Bullet.h"
#include "weapons/WeaponManager.h"

#include <gtest/gtest.h>

namespace tes::test
{
namespace
{
std::string Vec3(const glm::vec3& v)
{
	return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

std::string Transform(const glm::vec3& position)
{
	return R"({"ComponentType": "Transform", "World Position": )" + Vec3(position) + "}";
}

// sMembers is spliced in straight after the name, so it must be empty or begin with a comma.
std::string PlayerEntity(int iId, const char* pName, int iHandle, const glm::vec3& position, int iAmmo, bool bUnlimited,
	const std::string& sMembers)
{
	return R"({"EntityType": "Player", "ID": )" + std::to_string(iId) + R"(, "Name": ")" + pName + "\"" + sMembers +
		   R"(, "Components": [)" + Transform(position) + R"(, {"ComponentType": "InputHandler", "Player Handle": )" +
		   std::to_string(iHandle) + R"(}, {"ComponentType": "Weapon", "Ammo": )" + std::to_string(iAmmo) +
		   R"(, "Unlimited Ammo": )" + (bUnlimited ? "true" : "false") + R"(}], "Children": []})";
}

std::string LevelJson(const PlayersWorldOptions& options)
{
	std::string sEntities =
		R"({"EntityType": "GameManager", "ID": 1, "Name": "GameManager")" + options.sGameManagerMembers +
		R"(, "Components": [)" + Transform(glm::vec3(0.0f)) + R"(], "Children": []},
		{"EntityType": "Weapon Manager", "ID": 2, "Name": "Weapon Manager",
		 "Types": [{"Max ammo": 1)" +
		options.sTypeMembers + R"(}],
		 "Components": [)" +
		Transform(glm::vec3(0.0f)) + R"(], "Children": []}, )" +
		PlayerEntity(3, "Player", 1, options.vPlayer1Position, options.iAmmo1, options.bUnlimitedAmmo1, "") + ", " +
		PlayerEntity(4, "Player1", 2, options.vPlayer2Position, options.iAmmo2, false, options.sPlayer2Members);
	sEntities += R"(, {"EntityType": "HealthUI", "ID": 6, "Name": "HealthUI", "Components": [)" +
				 Transform(glm::vec3(0.0f)) + R"(], "Children": []})";
	if (options.bWithCamera)
	{
		// The two player values are entity IDs and must match the 3 and 4 given to the characters
		// above.
		sEntities += R"(, {"EntityType": "CameraMultiplayer", "ID": 5, "Player 1": 3, "Player 2": 4,
			"Min Target Distance": 150.0, "Max Target Distance": 400.0,
			"Components": [)" +
					 Transform(glm::vec3(0.0f)) + R"(], "Children": []})";
	}
	// The comma is added only when text follows, since a trailing one would make the array invalid
	// JSON.
	if (!options.sExtraEntities.empty())
		sEntities += ", " + options.sExtraEntities;
	return GameHarness::FlatWorld(sEntities);
}
} // namespace

PlayersWorld::PlayersWorld(GameHarness& game, const PlayersWorldOptions& options) : m_Game(game)
{
	// The boxes grow from 6 x 2 x 6 to 9 x 2 x 9, so the four models can be told apart by size.
	for (int i = 0; i < 4; ++i)
		game.WriteVoxBox(COMBO_MODELS[i], glm::ivec3(6 + i, 2, 6 + i));
	game.WriteFile(PAUSE_WORLD, GameHarness::FlatWorld(""));
	game.WriteFile(GAME_OVER_WORLD, GameHarness::FlatWorld(""));

	m_pWorld = game.OpenWorld(LevelJson(options), "Content/Worlds/Levels/Fixture_Level.wld");
	if (!m_pWorld)
		return;
	m_pPlayer1 = dynamic_cast<Player*>(m_pWorld->FindEntity("Player"));
	m_pPlayer2 = dynamic_cast<Player*>(m_pWorld->FindEntity("Player1"));
	m_pGameManager = dynamic_cast<GameManager*>(m_pWorld->FindEntity("GameManager"));
	m_pWeaponManager = dynamic_cast<WeaponManager*>(m_pWorld->FindEntity("Weapon Manager"));
	m_pCamera = dynamic_cast<CameraMultiplayer*>(m_pWorld->FindEntity("CameraMultiplayerController"));
	// The camera is not checked because bWithCamera may have left it out.
	EXPECT_NE(m_pPlayer1, nullptr);
	EXPECT_NE(m_pPlayer2, nullptr);
	EXPECT_NE(m_pGameManager, nullptr);
	EXPECT_NE(m_pWeaponManager, nullptr);
	// One more frame: the players' queued components (markers, weapon links) start.
	game.RunFrame();
}

std::vector<Bullet*> PlayersWorld::Discs() const
{
	std::vector<Bullet*> discs;
	for (Entity* pEntity : m_pWorld->m_Entities)
	{
		// A bullet already marked destroyed can still be in the entity list, so it is filtered out
		// here.
		if (Bullet* pBullet = dynamic_cast<Bullet*>(pEntity); pBullet && !pBullet->IsDestroyed())
			discs.push_back(pBullet);
	}
	return discs;
}
} // namespace tes::test
