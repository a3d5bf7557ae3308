// A spinner turns its sprite about its local axes at its rate, frame by frame.
#include "game/GameHarness.h"
#include "game/WorldJson.h"

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using tes::test::GameHarness;
namespace json = tes::test::json;

namespace
{
// Degrees between two directions.
float AngleBetween(const glm::vec3& a, const glm::vec3& b)
{
	// Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
	// NaN, hence the clamp. Neither vector may be zero, since it cannot be normalized.
	return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}
} // namespace

TEST(Spinner, TurnsItsSpriteAtItsRateAboutTheChosenLocalAxis)
{
	GameHarness game;
	const std::string sSprite = json::Entity("Entity", 31, "Busy", {json::Component("SpriteRenderer")});
	// The second spinner has no sprite or other property set, so the world also ticks a spinner
	// with nothing to turn.
	const std::string sSpinners = json::Join({
		json::Entity("Entity", 30, "AboutY",
			{json::Component("UI Spinner",
				"\"Spinner Sprite\": 31, \"Degree Per Sec\": 90.0, \"Rotation Axises\": [0.0, 1.0, 0.0]")}),
		json::Entity("Entity", 32, "Idle", {json::Component("UI Spinner")}),
	});
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(json::Join({sSprite, sSpinners})));
	ASSERT_NE(pWorld, nullptr);
	const Transform* pTransform = pWorld->FindEntity("Busy")->GetTransform();

	// Copies, not references: the transform changes as the frames run, and both checks measure
	// from this starting pose.
	const glm::vec3 forward = pTransform->m_Forward;
	const glm::vec3 up = pTransform->m_Up;
	game.RunFrames(30); // half a second at 90 degrees per second
	EXPECT_NEAR(AngleBetween(forward, pTransform->m_Forward), 45.0f, 0.5f);
	EXPECT_NEAR(AngleBetween(up, pTransform->m_Up), 0.0f, 0.5f) << "only about y";
	game.RunFrames(30);
	// Measured from the start again: 60 frames at 90 degrees per second add up to 90, so the steps
	// accumulate.
	EXPECT_NEAR(AngleBetween(forward, pTransform->m_Forward), 90.0f, 0.5f);
}
