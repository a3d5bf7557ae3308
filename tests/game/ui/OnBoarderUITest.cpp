// Onboarding hints: timed fades, fades started by a player entering the trigger box, removal when done.
#include "game/GameHarness.h"
#include "game/WorldJson.h"

#include "core/Logger.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ui/SpriteRenderer.h"
#include "ui/OnBoarderUI.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;
namespace json = tes::test::json;

namespace
{
// The two colours differ only in their alpha byte, so a fade runs from alpha 0 to 255 and the
// tests can follow it through that one number.
constexpr uint32_t kClearWhite = 0x00ffffffu;
constexpr uint32_t kOpaqueWhite = 0xffffffffu;

// A hint entity "Hint" (ID 40) with the given OnBoarder UI properties, fading the sprite of entity 41 ("Sprite").
std::string HintWorld(const std::string& sProperties, const std::vector<std::string>& hintComponents = {},
	const std::string& sExtraEntities = "")
{
	// The caller's components come before the OnBoarder UI one in the entity's list, so a
	// Transform or BoxCollider given here precedes the script that uses it.
	std::vector<std::string> components = hintComponents;
	components.push_back(json::Component("OnBoarder UI",
		"\"Sprites\": [41], \"Start Color\": " + std::to_string(kClearWhite) +
			", \"End Color\": " + std::to_string(kOpaqueWhite) + (sProperties.empty() ? "" : ", " + sProperties)));
	std::vector<std::string> entities = {json::Entity("Entity", 40, "Hint", components),
		json::Entity("Entity", 41, "Sprite", {json::Component("SpriteRenderer")})};
	if (!sExtraEntities.empty())
		entities.push_back(sExtraEntities);
	return GameHarness::FlatWorld(json::Join(entities));
}

int Alpha(World* pWorld)
{
	// Nothing is checked for null here, so the world must have loaded and the "Sprite" entity must
	// still be in it.
	return pWorld->FindEntity("Sprite")->GetComponent<SpriteRenderer>()->m_Color.a;
}

// Seconds (as frames of the harness) until the alpha satisfies the test, or -1.
double SecondsUntil(GameHarness& game, World* pWorld, const std::function<bool(int)>& test, int iMaxFrames = 600)
{
	// Time is counted in harness frames, not on the clock: 30 frames of 1/60 give 0.5. The -1 for
	// a timeout lies outside every range the tests accept, so a fade that never comes fails them.
	const int iStart = game.GetFrame();
	if (!game.RunUntil([&] { return test(Alpha(pWorld)); }, iMaxFrames))
		return -1.0;
	return (game.GetFrame() - iStart) * game.GetFixedStep();
}

bool Logged(World* pWorld, const std::string& sPart)
{
	for (const LogMessage& message : pWorld->GetLogger()->TakeSnapshot().m_Messages)
	{
		if (message.m_sMessage.find(sPart) != std::string::npos)
			return true;
	}
	return false;
}

// A "Player"-tagged box that the test moves about.
std::string PlayerBody()
{
	// Without gravity the box stays where MoveWalker puts it. It starts 50 units away in x and z
	// from the hints at (60, 20, 60), far more than the size of either box, so it enters only when
	// moved.
	return json::Entity("Entity", 50, "Walker",
		{json::Component("Transform", "\"World Position\": [10.0, 20.0, 10.0]"),
			json::Component("BoxCollider", "\"Size\": [4.0, 4.0, 4.0]"),
			json::Component("PhysicsBody", "\"Gravity Enabled\": false")},
		{}, "\"Tags\": [\"Player\"]");
}

void MoveWalker(World* pWorld, const glm::vec3& position)
{
	pWorld->FindEntity("Walker")->GetTransform()->SetPosition(position, false);
}
} // namespace

TEST(OnBoarderUI, FadesInHoldsAndFadesBackOnItsOwnWithEasedColours)
{
	GameHarness game;
	World* pWorld = game.OpenWorld(HintWorld(""));
	ASSERT_NE(pWorld, nullptr);
	EXPECT_LT(Alpha(pWorld), 10) << "starts at Start Color";

	// A quarter of the way through the fade the eased alpha lags the linear one.
	game.RunFrames(8);
	// Eight frames are 0.133 s of a 0.5 s fade, about 27 percent. A linear fade would be near
	// alpha 68 by now, so staying below 64 shows the easing.
	EXPECT_GT(Alpha(pWorld), 0);
	EXPECT_LT(Alpha(pWorld), 64);
	const double dIn = SecondsUntil(game, pWorld, [](int a) { return a == 255; });
	// SecondsUntil started counting after the first eight frames, so their time is added back to
	// get the whole fade.
	EXPECT_NEAR(8 * game.GetFixedStep() + dIn, 0.5, 0.05) << "fade in over Transition Duration";
	const double dShown = SecondsUntil(game, pWorld, [](int a) { return a < 255; });
	EXPECT_NEAR(dShown, 5.0, 0.05) << "shown for Showing Duration";
	const double dBack = SecondsUntil(game, pWorld, [](int a) { return a == 0; });
	EXPECT_NEAR(dBack, 0.5, 0.05);
	EXPECT_FALSE(pWorld->FindEntity("Hint")->IsDestroyed());
}

TEST(OnBoarderUI, AFadeOfNoLengthJumpsAndTheHintCanRemoveItself)
{
	GameHarness game;
	World* pWorld = game.OpenWorld(
		HintWorld("\"Transition Duration\": 0.0, \"Showing Duration\": 1.0, \"Remove Entity When Completed\": true"));
	ASSERT_NE(pWorld, nullptr);
	game.RunFrames(2);
	EXPECT_EQ(Alpha(pWorld), 255);
	// The fade back has no length either, so alpha drops from 255 to 0 at once and the time
	// measured is the Showing Duration alone.
	const double dShown = SecondsUntil(game, pWorld, [](int a) { return a == 0; });
	EXPECT_NEAR(dShown, 1.0, 0.05);
	EXPECT_TRUE(game.RunUntil([&] { return pWorld->FindEntity("Hint") == nullptr; }, 5)) << "removed once done";
}

TEST(OnBoarderUI, APlayerEnteringTheTriggerStartsTheFadeAfterStartTimeAndAgainOnEachEntry)
{
	GameHarness game;
	World* pWorld = game.OpenWorld(HintWorld("\"Start On Trigger\": true, \"Start Time\": 1.0",
		{json::Component("Transform", "\"World Position\": [60.0, 20.0, 60.0]"),
			json::Component("BoxCollider", "\"Size\": [10.0, 10.0, 10.0]")},
		PlayerBody()));
	ASSERT_NE(pWorld, nullptr);
	const BoxCollider* pTrigger = pWorld->FindEntity("Hint")->GetComponent<BoxCollider>();
	ASSERT_NE(pTrigger, nullptr);
	// The world file sets neither flag, so the hint itself must have turned its box into a trigger
	// that ignores voxels.
	EXPECT_TRUE(pTrigger->m_bTrigger);
	EXPECT_TRUE(pTrigger->m_bIgnoreVoxels);

	// 120 frames are two seconds, twice the Start Time, so a hint that started without an entry
	// would have begun to fade.
	game.RunFrames(120);
	EXPECT_EQ(Alpha(pWorld), 0) << "nobody entered: no fade";

	MoveWalker(pWorld, glm::vec3(60.0f, 20.0f, 60.0f));
	const double dStart = SecondsUntil(game, pWorld, [](int a) { return a > 0; });
	EXPECT_NEAR(dStart, 1.0, 0.1) << "the fade starts Start Time after the entry";
	ASSERT_TRUE(game.RunUntil([&] { return Alpha(pWorld) == 255; }));

	// Out and in again while shown: the fade starts over from Start Color.
	MoveWalker(pWorld, glm::vec3(10.0f, 20.0f, 10.0f));
	// The frames outside let the exit register; without them the next move might not count as a
	// new entry.
	game.RunFrames(5);
	MoveWalker(pWorld, glm::vec3(60.0f, 20.0f, 60.0f));
	// Alpha is 255 here, so its drop below 128 marks the restart, which again waits out the Start
	// Time of 1.0. Without a restart the hint would stay opaque for most of its 5 seconds, past
	// the 120-frame limit, and the -1 would fail the check.
	EXPECT_GT(SecondsUntil(
				  game, pWorld, [](int a) { return a < 128; }, 120),
		0.9);
}

TEST(OnBoarderUI, ATriggerItAddsItselfIsConnectedAndOneWithoutSizeIsLogged)
{
	GameHarness game;
	// The hint has a Transform but no BoxCollider, so the box found below is one the component
	// added.
	World* pWorld = game.OpenWorld(HintWorld("\"Start On Trigger\": true",
		{json::Component("Transform", "\"World Position\": [60.0, 20.0, 60.0]")}, PlayerBody()));
	ASSERT_NE(pWorld, nullptr);
	game.RunFrames(1);
	BoxCollider* pTrigger = pWorld->FindEntity("Hint")->GetComponent<BoxCollider>();
	ASSERT_NE(pTrigger, nullptr) << "a hint that starts on a trigger gets a box";
	// An added box has no extent and nobody could enter it, which is why the hint reports it in
	// the log.
	EXPECT_EQ(pTrigger->GetSize(), glm::vec3(0.0f));
	EXPECT_TRUE(Logged(pWorld, "has no size"));

	// Once the box has a size, a player entering it starts the fade: the added collider reaches the script.
	pTrigger->SetSize(glm::vec3(10.0f));
	MoveWalker(pWorld, glm::vec3(60.0f, 20.0f, 60.0f));
	EXPECT_GT(SecondsUntil(
				  game, pWorld, [](int a) { return a == 255; }, 120),
		0.0);
}
