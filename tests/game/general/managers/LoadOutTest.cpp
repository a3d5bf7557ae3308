// The weapon load-out screen through the game harness: category buttons list the unlocked types, and a type button
// chooses the type it shows.
#include "general/managers/GM_LoadOutState.h"
#include "general/managers/GameManager.h"

#include "game/GameHarness.h"

#include "core/ecs/World.h"
#include "core/playerprefs/PrefAccessor.h"
#include "core/ui/SpriteRenderer.h"
#include "core/ui/UIButton.h"

#include <gtest/gtest.h>

#include <algorithm>

using tes::test::GameHarness;

namespace
{
// sButton is pasted as it stands after the component's type, so it must open with a comma, as in
// `, "Normal Object": 15`. The empty default leaves a UIButton with nothing but its type.
std::string ButtonEntity(int iId, const std::string& sName, const std::string& sButton = "")
{
	return R"({"EntityType": "Entity", "ID": )" + std::to_string(iId) + R"(, "Name": ")" + sName +
		   R"(", "Components": [{"ComponentType": "UIButton")" + sButton + R"(}], "Children": []})";
}

// Types: 0 straight (the default), 1 passive, 2 sine, 3 sine but locked in the file's run (no flag).
const std::string kLoadOutWorld =
	GameHarness::FlatWorld(R"(
	{"EntityType": "Weapon Manager", "Types": [
		{"Icon": "Straight.png"},
		{"Activated Type": "ActiveTest", "Icon": "Passive.png"},
		{"Movement Type": "Sine", "Icon": "Sine.png", "ResourceAmount": 1.0}],
	 "Components": [], "Children": []},
	{"EntityType": "GameManager", "UI buttons": [11, 12], "Components": [], "Children": []},
	)" + ButtonEntity(11, "Type A", R"(, "Normal Object": 15, "Focused Object": 16)") +
						   ", " + ButtonEntity(12, "Type B") + ", " + ButtonEntity(13, "Movement Button") + ", " +
						   ButtonEntity(14, "Passive Button") + R"(,
	{"EntityType": "Entity", "Name": "Powerbar", "Components": [{"ComponentType": "SpriteRenderer"}], "Children": []},
	{"EntityType": "Entity", "ID": 15, "Name": "A Normal", "Components": [{"ComponentType": "SpriteRenderer"}],
	 "Children": []},
	{"EntityType": "Entity", "ID": 16, "Name": "A Focused", "Components": [{"ComponentType": "SpriteRenderer"}],
	 "Children": []})");

class LoadOutTest : public ::testing::Test
{
protected:
	// m_Game is built before SetUp runs, so both flags are set on top of the harness's fresh state
	// and before the world opens. They unlock types 1 and 2, which the categories are expected to
	// list. A failed ASSERT here makes gtest skip the test body, so the tests use these pointers
	// unchecked.
	void SetUp() override
	{
		g_BoolPrefAccessor.Set("Sine", true);
		g_BoolPrefAccessor.Set("ActiveTest", true);
		m_pWorld = m_Game.OpenWorld(kLoadOutWorld);
		ASSERT_NE(m_pWorld, nullptr);
		m_pManager = m_pWorld->FindEntitiesOfType<GameManager>().front();
		m_pWeapons = m_pWorld->FindEntitiesOfType<WeaponManager>().front();
		// The GameManager entry names no state, so load-out has to be the one it starts in; the
		// cast gives null for any other.
		m_pLoadOut = dynamic_cast<GM_LoadOutState*>(m_pManager->GetCurrentGameState());
		ASSERT_NE(m_pLoadOut, nullptr);
		// Ids 11 and 12 give two slots, and slot 0 is "Type A", the button linked to the two
		// sprites.
		ASSERT_EQ(m_pManager->m_UIButtons.size(), 2u);
		ASSERT_NE(m_pManager->m_UIButtons[0], nullptr);
	}
	UIButton* Button(const std::string& sName) { return m_pWorld->FindEntity(sName)->GetComponent<UIButton>(); }
	// Broadcasts the event itself, with no pointer or key input, then runs a frame. Click runs
	// none, so what a click changes must be visible as soon as Broadcast returns.
	void Select(const std::string& sName)
	{
		UIButton* pButton = Button(sName);
		pButton->m_OnSelected.Broadcast(pButton);
		m_Game.RunFrame();
	}
	void Click(int iTypeButton)
	{
		UIButton* pButton = m_pManager->m_UIButtons[iTypeButton];
		pButton->m_OnClicked.Broadcast(pButton);
	}
	// Counts exact matches over the whole snapshot, so the number adds up through a test: a click
	// that logs nothing leaves it as it was.
	int LogCount(const std::string& sText)
	{
		const LogSnapshot log = m_Game.App().GetLogger().TakeSnapshot();
		return static_cast<int>(std::count_if(log.m_Messages.begin(), log.m_Messages.end(),
			[&](const LogMessage& m) { return m.m_sCategory == "Unknown" && m.m_sMessage == sText; }));
	}
	std::string PowerSprite() { return m_pWorld->FindEntity("Powerbar")->GetComponent<SpriteRenderer>()->GetFile(); }

	GameHarness m_Game;
	World* m_pWorld = nullptr;
	GameManager* m_pManager = nullptr;
	WeaponManager* m_pWeapons = nullptr;
	GM_LoadOutState* m_pLoadOut = nullptr;
};
} // namespace

TEST_F(LoadOutTest, TheMovementCategoryListsUnlockedMovementTypesOnTheTypeButtons)
{
	Select("Movement Button");
	ASSERT_EQ(m_pLoadOut->m_ListedTypes.size(), 1u);
	// Compares addresses: the list must point at the weapon manager's own entries, not at copies
	// of them.
	EXPECT_EQ(m_pLoadOut->m_ListedTypes[0], &m_pWeapons->m_Types[2]);
	EXPECT_TRUE(m_pManager->m_UIButtons[0]->GetOwner()->IsEnabled());
	EXPECT_FALSE(m_pManager->m_UIButtons[1]->GetOwner()->IsEnabled()) << "no type for the second button";
	EXPECT_EQ(m_pWorld->FindEntity("A Normal")->GetComponent<SpriteRenderer>()->GetFile(), "Sine.png");
	EXPECT_EQ(m_pWorld->FindEntity("A Focused")->GetComponent<SpriteRenderer>()->GetFile(), "Sine.png");
}

TEST_F(LoadOutTest, ATypeButtonChoosesTheTypeItShowsAndSpendsItsPower)
{
	Select("Movement Button");
	Click(0);
	EXPECT_EQ(LogCount("Increasing"), 1);
	EXPECT_FLOAT_EQ(m_pLoadOut->m_fPower, 1.0f);
	EXPECT_EQ(PowerSprite(), "Content/UI/Loadout/Power 1.000000.png");
	EXPECT_EQ(m_pWeapons->GetCurrentType(), 2u) << "the Sine type itself, not entry 1 (its kind's value)";
	EXPECT_TRUE(m_pWeapons->m_Types[2].m_bLoadOutChosen);

	// The second click undoes the first: power goes 0, 1, 0 and the current type falls back to 0,
	// the default.
	Click(0);
	EXPECT_EQ(LogCount("Decreasing"), 1);
	EXPECT_FLOAT_EQ(m_pLoadOut->m_fPower, 0.0f);
	EXPECT_EQ(m_pWeapons->GetCurrentType(), 0u);

	// A button with no listed type does nothing.
	Click(1);
	EXPECT_EQ(LogCount("Increasing"), 1);
	EXPECT_EQ(m_pWeapons->GetCurrentType(), 0u);
}

TEST_F(LoadOutTest, ThePassiveCategoryTogglesWithoutLogging)
{
	Select("Passive Button");
	ASSERT_EQ(m_pLoadOut->m_ListedTypes.size(), 1u);
	EXPECT_EQ(m_pLoadOut->m_ListedTypes[0], &m_pWeapons->m_Types[1]);
	// Type 2 is set first because 0 is the default: without this the check for 0 below would pass
	// even if the click left the type alone.
	m_pWeapons->SetCurrentType(2);
	Click(0);
	EXPECT_TRUE(m_pWeapons->m_Types[1].m_bLoadOutChosen);
	EXPECT_FLOAT_EQ(m_pLoadOut->m_fPower, 1.0f);
	EXPECT_EQ(m_pWeapons->GetCurrentType(), 0u) << "a passive type flies the straight path";
	EXPECT_EQ(LogCount("Increasing"), 0);
}

TEST_F(LoadOutTest, PowerStopsRisingAtItsMaximumButTheToggleStillFlips)
{
	Select("Movement Button");
	// From 10 the first click would give 11 but stays at 10 and still marks the type; the second
	// takes 1 off, giving 9.
	m_pLoadOut->m_fPower = 10.0f;
	Click(0);
	EXPECT_FLOAT_EQ(m_pLoadOut->m_fPower, 10.0f);
	EXPECT_TRUE(m_pWeapons->m_Types[2].m_bLoadOutChosen);
	Click(0);
	EXPECT_FLOAT_EQ(m_pLoadOut->m_fPower, 9.0f);
}

TEST_F(LoadOutTest, EnteringTheLoadOutAgainKeepsOneListenerPerButton)
{
	Select("Movement Button");
	// The state is entered a second time without selecting again. With two listeners one click
	// would flip the type on and straight off, and "Increasing" would still be logged once, so the
	// chosen flag is the check that tells the cases apart.
	m_pManager->ChangeState(GameManager::LOAD_OUT_STATE, true);
	Click(0);
	EXPECT_EQ(LogCount("Increasing"), 1);
	EXPECT_TRUE(m_pWeapons->m_Types[2].m_bLoadOutChosen) << "toggled once, not twice";
}
