// The player markers: found among a player's children from its file, or made in code at their places.
#include "game/GameHarness.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/ui/SpriteRenderer.h"
#include "humanoids/AimPrefab.h"
#include "humanoids/PlayerMarkers.h"
#include "humanoids/RecallPrefab.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

using tes::test::GameHarness;

namespace
{
// A stand-in player: a plain entity named "Player" whose file may carry marker children.
std::string PlayerEntity(const std::string& sChildren)
{
	// The children text is pasted between the brackets of a JSON array, so an empty string gives a
	// player without children, and several entries need commas between them. The position and the
	// 90 degree turn are the base of the world-space numbers checked further down.
	return R"({"EntityType": "Entity", "ID": 1, "Name": "Player", "Components": [{"ComponentType": "Transform",
		"World Position": [30.0, 5.0, 40.0], "World Rotation": [0.0, 90.0, 0.0]}], "Children": [)" +
		   sChildren + "]}";
}

glm::vec3 Near(const glm::vec3& v)
{
	// Rounds to three decimals, so that vectors which went through a rotation can be compared with
	// EXPECT_EQ: 49.99998 becomes 50.0.
	return glm::round(v * 1000.0f) / 1000.0f;
}
} // namespace

TEST(PlayerMarkers, AFileWithAimAndRecallChildrenGetsNoSecondMarker)
{
	GameHarness game;
	game.WriteVoxCube(AimPrefab::MODEL_PATH, 2);
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(PlayerEntity(R"(
		{"EntityType": "AimPrefab", "ID": 2, "Name": "Aim", "Components": [], "Children": []},
		{"EntityType": "RecallPrefab", "ID": 3, "Name": "Recall", "Components": [], "Children": []})")));
	ASSERT_NE(pWorld, nullptr);
	Entity* pPlayer = pWorld->FindEntity("Player");
	ASSERT_NE(pPlayer, nullptr);

	// The IDs from the file tell the loaded markers apart from new ones, which a lookup by name
	// alone could not do.
	const PlayerMarkers markers = FindOrCreatePlayerMarkers(*pPlayer);
	EXPECT_EQ(markers.m_pAim, pWorld->FindEntity(2));
	EXPECT_EQ(markers.m_pRecall, pWorld->FindEntity(3));
	// The counts are taken after two frames, so a second marker that joins the world late would be
	// counted too.
	game.RunFrames(2);
	EXPECT_EQ(pWorld->FindEntities("Aim").size(), 1u);
	EXPECT_EQ(pWorld->FindEntities("Recall").size(), 1u);
	// Counts the children whatever their names, so an extra marker under another name would show
	// as well.
	EXPECT_EQ(pPlayer->m_Children.size(), 2u);
	EXPECT_EQ(FindOrCreatePlayerMarkers(*pPlayer).m_pAim, markers.m_pAim) << "asking again finds the same";
}

TEST(PlayerMarkers, AChildWithAMarkersNameButNotItsTypeIsNotTaken)
{
	GameHarness game;
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(PlayerEntity(R"(
		{"EntityType": "Entity", "ID": 2, "Name": "Aim", "Components": [], "Children": []})")));
	Entity* pPlayer = pWorld->FindEntity("Player");
	const PlayerMarkers markers = FindOrCreatePlayerMarkers(*pPlayer);
	// Null would also differ from entity 2, so without this check the comparison below would pass
	// when no marker was made at all.
	ASSERT_NE(markers.m_pAim, nullptr);
	EXPECT_NE(static_cast<Entity*>(markers.m_pAim), pWorld->FindEntity(2));
}

TEST(PlayerMarkers, MarkersMadeInCodeSitAtTheirPlacesBesideTheirPlayer)
{
	GameHarness game;
	game.WriteVoxCube(AimPrefab::MODEL_PATH, 2);
	// With no children in the file, both markers have to be made by the call below.
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(PlayerEntity("")));
	Entity* pPlayer = pWorld->FindEntity("Player");
	ASSERT_NE(pPlayer, nullptr);

	const PlayerMarkers markers = FindOrCreatePlayerMarkers(*pPlayer);
	ASSERT_NE(markers.m_pAim, nullptr);
	ASSERT_NE(markers.m_pRecall, nullptr);
	EXPECT_EQ(markers.m_pAim->GetParent(), pPlayer);
	EXPECT_EQ(markers.m_pRecall->GetParent(), pPlayer);
	game.RunFrames(2); // active, initialized, then started

	Transform* pAim = markers.m_pAim->GetTransform();
	EXPECT_EQ(markers.m_pAim->GetName(), "Aim");
	EXPECT_EQ(pAim->GetLocalPosition(), glm::vec3(0.0f, 0.0f, 20.0f));
	// The glm constructor takes w first, so (1, 0, 0, 0) is no rotation. A quaternion of four
	// zeros is not a rotation.
	EXPECT_EQ(pAim->m_LocalRotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) << "identity, never all zero";
	EXPECT_EQ(pAim->GetLocalScale(), glm::vec3(1.0f));
	// The player looks along +x (90 degrees about y): the marker is 20 units that way and keeps its rotation.
	EXPECT_EQ(Near(pAim->m_Position), glm::vec3(50.0f, 5.0f, 40.0f));
	// Compares where the two forward axes point instead of the quaternions, as q and -q are the
	// same rotation but compare unequal. A roll about that axis would not show here.
	EXPECT_EQ(Near(pAim->m_Rotation * glm::vec3(0, 0, 1)),
		Near(pPlayer->GetTransform()->m_Rotation * glm::vec3(0, 0, 1)));
	VoxRenderer* pAimRenderer = markers.m_pAim->m_pVoxRenderer;
	ASSERT_NE(pAimRenderer, nullptr);
	EXPECT_NE(pAimRenderer->GetFrame(), nullptr) << "shows the aim model";
	EXPECT_EQ(pAimRenderer->GetLimitRotationAngle(), 0u);

	Transform* pRecall = markers.m_pRecall->GetTransform();
	EXPECT_EQ(markers.m_pRecall->GetName(), "Recall");
	EXPECT_EQ(pRecall->GetLocalPosition(), glm::vec3(1.0f, 10.0f, 0.0f));
	EXPECT_EQ(pRecall->GetLocalScale(), glm::vec3(0.02f, 0.02f, 1.0f));
	SpriteRenderer* pSprite = markers.m_pRecall->m_pSpriteRenderer;
	ASSERT_NE(pSprite, nullptr);
	EXPECT_EQ(pSprite->GetFile(), RecallPrefab::ICON_PATH);
	// Pack puts the channels into one integer, so a single comparison covers the whole colour.
	EXPECT_EQ(pSprite->m_Color.Pack(), RecallPrefab::ICON_COLOR);
	EXPECT_TRUE(pSprite->m_bEnableBillboard);
}
