// The game manager through the game harness: its combo with the HUD it drives, its health, its timers, its states
// and its end markers.
#include "general/managers/GameManager.h"

#include "general/managers/GM_LoadOutState.h"
#include "general/managers/GameStateManager.h"
#include "ui/ComboHud.h"
#include "ui/states/MenuState.h"

#include "game/GameHarness.h"

#include "core/ecs/World.h"
#include "core/ui/SpriteRenderer.h"
#include "core/ui/TextRenderer.h"
#include "core/ui/UISlider.h"

#include <gtest/gtest.h>

using tes::test::GameHarness;

namespace
{
// sProperties is pasted straight after the type's closing quote, so it must bring its own leading
// comma: ", "Health": 4.0" after GameManager gives {"EntityType": "GameManager", "Health": 4.0,
// "Components": [], "Children": []}. sChildren is a ready list of entity objects, separated by
// commas.
std::string EntityJson(const std::string& sType, const std::string& sProperties = "", const std::string& sChildren = "")
{
	return R"({"EntityType": ")" + sType + "\"" + sProperties + R"(, "Components": [], "Children": [)" + sChildren +
		   "]}";
}

// The list has no comma at either end, so a caller that puts other entities beside it adds the
// separator.
const std::string kHud =
	EntityJson("ComboUI") + ", " + EntityJson("ComboSliderUI") + ", " +
	EntityJson("ComboIcon", R"(, "Combo 0 Image": "C0.png", "Combo 1 Image": "C1.png", "Combo 2 Image": "C2.png",
	"Combo 3 Image": "C3.png")");

GameManager* FindManager(World* pWorld)
{
	// pWorld must not be null. With several managers in the world, the first one found is
	// returned.
	const auto found = pWorld->FindEntitiesOfType<GameManager>();
	return found.empty() ? nullptr : found.front();
}

struct ComboLevel
{
	int iCombo;
	float fSlider; // after one point at this combo (the slider started from a known value)
	// Null marks a combo that sits on a threshold; fSlider is then a filler and is not compared.
	const char* pIcon;
};
} // namespace

TEST(GameManager, CombosFillTheSliderAgainstTheCurrentLevelAndShowItsIcon)
{
	GameHarness game;
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(EntityJson("GameManager") + ", " + kHud));
	GameManager* pManager = FindManager(pWorld);
	ASSERT_NE(pManager, nullptr);
	ASSERT_NE(pManager->m_pComboUI, nullptr);
	ASSERT_NE(pManager->m_pComboSliderUI, nullptr);
	ASSERT_NE(pManager->m_pComboIcon, nullptr);
	UISlider* pSlider = pManager->m_pComboSliderUI->m_pSlider;
	SpriteRenderer* pIcon = pManager->m_pComboIcon->m_pSprite;
	EXPECT_EQ(pManager->m_pComboUI->m_pText->m_sText, "Combo: 0");

	// Thresholds 2, 4, 6; each row adds combo to reach iCombo, then one combo point (points keep growing).
	const ComboLevel levels[] = {
		{0, 1.0f / 2.0f, "C0.png"},
		{1, 2.0f / 2.0f, "C0.png"},
		{2, -1.0f, nullptr},
		{3, 4.0f / 4.0f, "C1.png"},
		{4, -1.0f, nullptr},
		{5, 6.0f / 6.0f, "C2.png"},
		{6, -1.0f, nullptr},
		{7, 1.0f, "C3.png"},
		{9, 1.0f, "C3.png"},
	};
	// Starting from 0, the points equal the row's number, counting from 1: the fourth row (combo
	// 3) has 4 points against threshold 4, so the slider is full. Threshold rows count too;
	// without the point from combo 2, that row would show 3 / 4.
	pManager->m_iComboPoints = 0;
	for (const ComboLevel& level : levels)
	{
		SCOPED_TRACE(level.iCombo);
		// AddCombo takes a difference, so each row passes the step from the combo before it: 0 for
		// the first row, 2 for the last (7 to 9).
		pManager->AddCombo(level.iCombo - pManager->m_iCombo);
		EXPECT_EQ(pManager->m_pComboUI->m_pText->m_sText, "Combo: " + std::to_string(level.iCombo));
		// Marker values set after AddCombo and before AddComboPoints, so whatever the checks see
		// changed was changed by AddComboPoints alone.
		pSlider->SetValue(0.123f);
		pIcon->SetFile("Before.png");
		pManager->AddComboPoints(1);
		if (!level.pIcon)
		{
			EXPECT_FLOAT_EQ(pSlider->GetValue(), 0.123f) << "a combo on a threshold changes nothing";
			EXPECT_EQ(pIcon->GetFile(), "Before.png");
			continue;
		}
		EXPECT_FLOAT_EQ(pSlider->GetValue(), std::min(level.fSlider, 1.0f));
		EXPECT_EQ(pIcon->GetFile(), level.pIcon);
	}

	const int iPoints = pManager->m_iComboPoints;
	pManager->ResetCombo();
	EXPECT_EQ(pManager->m_iCombo, 0);
	EXPECT_EQ(pManager->m_iComboPoints, iPoints) << "the points stay";
	EXPECT_EQ(pManager->m_pComboUI->m_pText->m_sText, "Combo: 0");
	EXPECT_FLOAT_EQ(pSlider->GetValue(), 0.0f);
	EXPECT_EQ(pIcon->GetFile(), "C0.png");
}

TEST(GameManager, ComboSliderProgressClampsAndTreatsAZeroMaximumAsEmptyOrFull)
{
	GameHarness game;
	// The HUD is opened without a GameManager, so only the calls below drive the slider.
	World* pWorld = game.OpenWorld(GameHarness::FlatWorld(kHud));
	auto* pSliderUI = static_cast<ComboSliderUI*>(pWorld->FindEntity("ComboSliderUI"));
	ASSERT_NE(pSliderUI, nullptr);
	// 3 / 2 is cut to 1 and -1 / 4 to 0. With a maximum of 0 there is nothing to divide by: value
	// 0 shows empty, value 5 shows full. 1 / 4 must give 0.25, which an integer division would
	// turn into 0.
	const struct
	{
		int iValue, iMax;
		float fShown;
	} cases[] = {{3, 2, 1.0f}, {0, 0, 0.0f}, {5, 0, 1.0f}, {-1, 4, 0.0f}, {1, 4, 0.25f}};
	for (const auto& c : cases)
	{
		pSliderUI->SetProgress(c.iValue, c.iMax);
		EXPECT_FLOAT_EQ(pSliderUI->m_pSlider->GetValue(), c.fShown) << c.iValue << " / " << c.iMax;
	}
}

TEST(GameManager, HealthIsStoredWholeAndTimersRunDownOnlyWhilePositive)
{
	GameHarness game;
	GameManager* pManager =
		FindManager(game.OpenWorld(GameHarness::FlatWorld(EntityJson("GameManager", R"(, "Health": 4.0)"))));
	ASSERT_NE(pManager, nullptr);
	EXPECT_FLOAT_EQ(pManager->GetHealth(), 4.0f);
	// The fraction is cut off, not rounded: 2.7 is stored as 2, where rounding would give 3.
	pManager->SetHealth(2.7f);
	EXPECT_EQ(pManager->m_iHealth, 2);
	EXPECT_FLOAT_EQ(pManager->GetHealth(), 2.0f);

	// 0.05 s is three frames of 1/60 s, so float rounding decides whether the third or the fourth
	// frame reaches 0. At worst the timer ends near -0.0167, and the bound of -0.02 allows that
	// one step but not a second. The combo timer starts below 0, so any countdown would move it.
	pManager->m_fInvincibilityTimer = 0.05f;
	pManager->m_fComboTimer = -0.5f;
	game.RunFrames(4);
	EXPECT_LE(pManager->m_fInvincibilityTimer, 0.0f);
	EXPECT_GT(pManager->m_fInvincibilityTimer, -0.02f) << "it stops at the first value at or below 0";
	EXPECT_FLOAT_EQ(pManager->m_fComboTimer, -0.5f);
}

TEST(GameManager, StartsInTheLoadOutAndAStoredPlayHandsOverToTheGameStateManager)
{
	GameHarness game;
	GameManager* pLoadOut = FindManager(game.OpenWorld(GameHarness::FlatWorld(EntityJson("GameManager"))));
	ASSERT_NE(pLoadOut, nullptr);
	EXPECT_NE(dynamic_cast<GM_LoadOutState*>(pLoadOut->GetCurrentGameState()), nullptr);
	EXPECT_TRUE(pLoadOut->m_bIsPlaying);
	EXPECT_TRUE(pLoadOut->m_bPersistent);
	EXPECT_NE(pLoadOut->m_pAudioSource, nullptr);
	EXPECT_NE(pLoadOut->GetComponent<LoadOut>(), nullptr);
	EXPECT_NE(pLoadOut->m_pInputHandler, nullptr);

	GameManager* pPlay = FindManager(
		game.OpenWorld(GameHarness::FlatWorld(EntityJson("GameManager", R"(, "State": "Play")")), "Play.wld"));
	ASSERT_NE(pPlay, nullptr);
	game.RunFrame();
	// Two null pointers would also compare equal; the assertion after this line rules that out.
	EXPECT_EQ(pPlay->GetCurrentGameState(), g_pGameStateManager);
	ASSERT_NE(g_pGameStateManager, nullptr);

	// Setting the state it has does nothing; "End" is only stored.
	pPlay->SetGameState(EGameState::Play);
	EXPECT_EQ(pPlay->GetCurrentGameState(), g_pGameStateManager);
	pPlay->SetGameState(EGameState::End);
	// The stored state and the running state object are separate: this one now reads End while the
	// object stays the game state manager.
	EXPECT_EQ(pPlay->GetGameState(), EGameState::End);
	EXPECT_EQ(pPlay->GetCurrentGameState(), g_pGameStateManager);
}

TEST(GameManager, EndMarkersAreFoundOrMadeAndNamedPerManager)
{
	GameHarness game;
	const std::string sEndChild =
		R"({"EntityType": "Entity", "Name": "Mark", "Tags": ["End"], "Components": [], "Children": []})";
	World* pWorld =
		game.OpenWorld(GameHarness::FlatWorld(EntityJson("GameManager", R"(, "Name": "WithChild")", sEndChild) + ", " +
											  EntityJson("GameManager") + ", " + EntityJson("GameManager")));
	const auto managers = pWorld->FindEntitiesOfType<GameManager>();
	ASSERT_EQ(managers.size(), 3u);

	// The indices below rely on the managers coming back in the order the world lists them.
	GameManager* pWithChild = managers[0];
	ASSERT_NE(pWithChild->m_PlayerEndPositions[0], nullptr);
	EXPECT_EQ(pWithChild->m_PlayerEndPositions[0]->GetName(), "Mark");
	ASSERT_NE(pWithChild->m_PlayerEndPositions[1], nullptr);
	EXPECT_TRUE(pWithChild->m_PlayerEndPositions[1]->HasTag("End"));
	// rfind with position 0 matches only at the start of the name, so npos means that the marker
	// made for this named manager does not begin with "EndEntity".
	EXPECT_EQ(pWithChild->m_PlayerEndPositions[1]->GetName().rfind("EndEntity", 0), std::string::npos);

	for (GameManager* pManager : {managers[1], managers[2]})
	{
		ASSERT_NE(pManager->m_PlayerEndPositions[1], nullptr);
		EXPECT_EQ(pManager->m_PlayerEndPositions[0]->GetName(), "EndEntity 0");
		EXPECT_EQ(pManager->m_PlayerEndPositions[1]->GetName(), "EndEntity 1");
		// Both unnamed managers call their markers the same, so the name cannot tell them apart;
		// the parent shows that each manager has a marker of its own.
		EXPECT_EQ(pManager->m_PlayerEndPositions[1]->GetParent(), pManager);
	}
}
