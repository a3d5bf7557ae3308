// The two-player camera in a running world: zoom within its bounds as the players part and meet, the screen fence
// at full zoom-out, the shake and its fall-off, the values its start forces, and links that empty themselves.
#include "game/GameHarness.h"

#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "general/CameraMultiplayer.h"

#include <gtest/gtest.h>

#include <string>

using tes::test::GameHarness;

namespace
{
std::string PlainEntity(int iId, const std::string& sName, const glm::vec3& position)
{
	return R"({"EntityType": "Entity", "ID": )" + std::to_string(iId) + R"(, "Name": ")" + sName +
		   R"(", "Components": [{"ComponentType": "Transform", "World Position": [)" + std::to_string(position.x) +
		   ", " + std::to_string(position.y) + ", " + std::to_string(position.z) + R"(]}], "Children": []})";
}

// Two plain entities as the players, 10 units apart around (64, 0, 64), and the camera following them.
std::string CameraWorld(const std::string& sCameraProperties)
{
	return GameHarness::FlatWorld(PlainEntity(10, "A", glm::vec3(59.0f, 0.0f, 64.0f)) + ", " +
								  PlainEntity(11, "B", glm::vec3(69.0f, 0.0f, 64.0f)) +
								  R"(, {"EntityType": "CameraMultiplayer", "ID": 12,
		"Player 1": 10, "Player 2": 11, )" +
								  sCameraProperties + R"( "Components": [{"ComponentType": "Transform"}],
		"Children": []})");
}

struct CameraFixture
{
	GameHarness game;
	World* pWorld = nullptr;
	CameraMultiplayer* pRig = nullptr;
	Entity* pA = nullptr;
	Entity* pB = nullptr;

	explicit CameraFixture(const std::string& sCameraProperties = "")
	{
		pWorld = game.OpenWorld(CameraWorld(sCameraProperties));
		if (!pWorld)
			return;
		pRig = static_cast<CameraMultiplayer*>(pWorld->FindEntity("CameraMultiplayerController"));
		pA = pWorld->FindEntity("A");
		pB = pWorld->FindEntity("B");
	}
	Camera* MainCamera() const { return pWorld->m_pMainCamera; }
};
} // namespace

TEST(CameraMultiplayer, StartForcesItsTuningAndInitializationKeepsZoomOutInsideZoomIn)
{
	CameraFixture rig(R"("Zoom In Bound": 0.05, "Zoom Out Bound": 0.1, "Camera Shake Falloff": 3.0,
		"Player Movement Bound": [0.3, 0.3], "Max Camera Shake Angle": [10.0, 10.0, 10.0],)");
	ASSERT_NE(rig.pRig, nullptr);
	EXPECT_EQ(rig.pRig->GetPlayer1(), rig.pA);
	EXPECT_EQ(rig.pRig->GetPlayer2(), rig.pB);
	EXPECT_FLOAT_EQ(rig.pRig->m_fZoomOutBound, 0.05f);
	EXPECT_EQ(rig.pRig->m_vPlayerMovementBound, glm::vec2(0.05f, 0.2f));
	EXPECT_EQ(rig.pRig->m_vMaxCameraShakeAngle, glm::vec3(0.9f));
	EXPECT_FLOAT_EQ(rig.pRig->m_fCameraShakeFalloff, 0.8f);
	EXPECT_EQ(rig.pRig->GetCamera(), rig.MainCamera());
}

TEST(CameraMultiplayer, ZoomsOutAsThePlayersPartAndInAsTheyMeetWithinItsBounds)
{
	CameraFixture rig(R"("Min Target Distance": 100.0, "Max Target Distance": 260.0,)");
	ASSERT_NE(rig.pRig, nullptr);
	rig.game.RunFrames(240);
	const float fClose = rig.pRig->m_fDistance;
	EXPECT_FLOAT_EQ(fClose, 100.0f) << "two players near the middle pull the camera in to its minimum";

	// Player B walks away along +x; the camera backs off, never past its maximum, and keeps both on screen.
	const glm::vec2 screen = rig.pRig->GetScreenSize();
	bool bEverOff = false;
	for (int i = 0; i < 300; ++i)
	{
		const glm::vec3 b = rig.pB->GetTransform()->GetPosition();
		rig.pB->GetTransform()->SetPosition(b + glm::vec3(0.5f, 0.0f, 0.0f), false);
		rig.game.RunFrame();
		EXPECT_LE(rig.pRig->m_fDistance, 260.0f);
		for (Entity* pPlayer : {rig.pA, rig.pB})
		{
			const glm::vec2 s = rig.pRig->ScreenPosition(pPlayer);
			bEverOff = bEverOff || s.x < 0.0f || s.x > screen.x || s.y < 0.0f || s.y > screen.y;
		}
	}
	EXPECT_GT(rig.pRig->m_fDistance, fClose);
	EXPECT_FALSE(bEverOff) << "both players stay inside the window while the camera backs off";

	// Back together: the camera comes in again and stops at its minimum.
	rig.pB->GetTransform()->SetPosition(glm::vec3(69.0f, 0.0f, 64.0f), false);
	rig.game.RunFrames(400);
	EXPECT_FLOAT_EQ(rig.pRig->m_fDistance, 100.0f);

	// It settles within 5 units (where it stops moving) of its place above the midpoint at "Target Rotation":
	// 45 degrees up, heading 0, at the zoom distance.
	const glm::vec3 camera = rig.MainCamera()->GetTransform()->GetPosition();
	const float fRise = 100.0f * std::sin(glm::radians(45.0f));
	EXPECT_LE(glm::length(camera - glm::vec3(64.0f, fRise, 64.0f - fRise)), 5.0f);
}

TEST(CameraMultiplayer, FullyZoomedOutAPlayerCannotWalkOffTheScreen)
{
	CameraFixture rig; // default distances 175 and 175: always fully zoomed out, so the fence always holds
	ASSERT_NE(rig.pRig, nullptr);
	rig.game.RunFrames(120);
	const glm::vec2 screen = rig.pRig->GetScreenSize();
	for (int i = 0; i < 600; ++i)
	{
		const glm::vec3 a = rig.pA->GetTransform()->GetPosition();
		rig.pA->GetTransform()->SetPosition(a - glm::vec3(1.0f, 0.0f, 0.0f), false);
		rig.game.RunFrame();
	}
	EXPECT_FLOAT_EQ(rig.pRig->m_fDistance, 175.0f);
	const glm::vec2 s = rig.pRig->ScreenPosition(rig.pA);
	EXPECT_GT(s.x, 0.0f) << "held at the margin it last stood inside";
	EXPECT_LT(s.x, screen.x * 0.05f + 60.0f);

	// Walking back inward is not held.
	const float fHeldX = rig.pA->GetTransform()->GetPosition().x;
	rig.pA->GetTransform()->SetPosition(glm::vec3(fHeldX + 20.0f, 0.0f, 64.0f), false);
	rig.game.RunFrame();
	EXPECT_FLOAT_EQ(rig.pA->GetTransform()->GetPosition().x, fHeldX + 20.0f);
}

TEST(CameraMultiplayer, ShakesOnRequestAndSettlesAfterTheFalloff)
{
	CameraFixture rig;
	ASSERT_NE(rig.pRig, nullptr);
	rig.game.RunFrames(60);
	Transform* pCamera = rig.MainCamera()->GetTransform();
	const glm::vec3 rest = rig.pRig->m_vTargetRotation;
	EXPECT_LT(glm::length(pCamera->GetEulerAngles() - rest), 1e-3f);

	rig.pRig->m_fCameraShake = 1.0f;
	float fLargest = 0.0f;
	for (int i = 0; i < 30; ++i)
	{
		rig.game.RunFrame();
		const glm::vec3 offset = pCamera->GetEulerAngles() - rest;
		fLargest = std::max(fLargest, glm::length(offset));
		for (int axis = 0; axis < 3; ++axis)
			EXPECT_LE(std::abs(offset[axis]), 0.9f + 1e-3f);
	}
	EXPECT_GT(fLargest, 0.05f) << "the camera turns while it shakes";

	// 1.0 falls by 0.8 per second: gone 1.25 s after the request (75 frames in all), and the camera is at rest.
	rig.game.RunFrames(44);
	EXPECT_GT(rig.pRig->m_fCameraShake, 0.0f);
	rig.game.RunFrames(2);
	EXPECT_FLOAT_EQ(rig.pRig->m_fCameraShake, 0.0f);
	rig.game.RunFrame();
	EXPECT_LT(glm::length(pCamera->GetEulerAngles() - rest), 1e-3f);
}

TEST(CameraMultiplayer, SlotsAndCameraEmptyThemselvesWhenTheirEntitiesGo)
{
	CameraFixture rig;
	ASSERT_NE(rig.pRig, nullptr);
	rig.pRig->SetPlayer1(nullptr);
	EXPECT_EQ(rig.pRig->GetPlayer1(), rig.pA) << "a null player is ignored";

	rig.pB->Destroy();
	EXPECT_EQ(rig.pRig->GetPlayer2(), nullptr);
	rig.game.RunFrames(2);
	EXPECT_EQ(rig.pRig->m_vPlayer2LastInside.x, -1.0f) << "a missing player records -1";

	rig.MainCamera()->Destroy();
	EXPECT_EQ(rig.pRig->GetCamera(), nullptr);
	rig.game.RunFrames(3); // no camera: no update, no crash

	rig.pRig->Destroy();
	rig.game.RunFrames(2); // the rig unsubscribed from A when it went
	rig.pA->Destroy();
	rig.game.RunFrames(1);
}
