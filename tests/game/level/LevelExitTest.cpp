// Leaving a level through the game: the level exit ("Level Completed Trigger") and the door, in fixture worlds run by
// the game harness.
#include "level/DoorPrefab.h"
#include "level/OpenLevelTrigger.h"
#include "level/WorldSwitch.h"

#include "game/GameHarness.h"

#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/ecs/systems/physics/Manifold.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/ecs/systems/render/VoxRenderer.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/playerprefs/PrefAccessor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using tes::test::GameHarness;

namespace
{
// The tests open a small world holding a level exit or a door, then call its collision callbacks
// by hand with a helper entity, so no player has to walk through physics. After the touch, frames
// run until another world is on top or the door's entity is gone. The fixture first writes the
// loading screen, the main menu and the target world, because a switch passes through the first
// and ends on one of the others. Waiting times are checked in frames, at 60 to the second.
const std::string kTarget = "Content/Worlds/Levels/Level_02.wld";

std::string TriggerJson(const std::string& sProperties, const std::string& sWorldName = kTarget)
{
	// The properties are spliced in directly after the world name's closing quote, so they must be
	// empty or begin with a comma, as in `, "Fade Time": 0.5`.
	return R"({"EntityType": "Level Completed Trigger", "World Name": ")" + sWorldName + "\"" + sProperties +
		   R"(, "Components": [], "Children": []})";
}

// An entity that touches things as a player would; the callbacks only look at the collider's owner.
struct Toucher
{
	// The entity is never added to the world. Name and tag are set separately because the exit
	// goes by the tag while the door goes by the name.
	Toucher(World* pWorld, const std::string& sName, const std::string& sTag) : m_Entity(pWorld), m_Collider(&m_Entity)
	{
		m_Entity.SetName(sName);
		if (!sTag.empty())
			m_Entity.AddTag(sTag);
	}
	// Declared before the collider: members are built in this order, and the collider is handed
	// this entity's address.
	Entity m_Entity;
	BoxCollider m_Collider;
	Manifold m_Manifold{};
};

std::string ReadFile(const std::string& sPath)
{
	// A file that cannot be opened gives an empty string, so a search in the result simply finds
	// nothing.
	std::ifstream file(sPath);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

class LevelExitTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_Game.WriteFile(WorldSwitch::LOADING_SCREEN_WORLD, GameHarness::FlatWorld(""));
		m_Game.WriteFile(WorldSwitch::MAIN_MENU_WORLD, GameHarness::FlatWorld(""));
		m_Game.WriteFile(kTarget, GameHarness::FlatWorld(""));
	}
	OpenLevelTrigger* OpenLevel(const std::string& sProperties, const std::string& sWorldName = kTarget)
	{
		World* pWorld = m_Game.OpenWorld(GameHarness::FlatWorld(TriggerJson(sProperties, sWorldName)), "Level_01.wld");
		// The JSON sets no name, so the lookup relies on the entity carrying its type's name. A
		// failed load or lookup gives null, which the callers assert on before use.
		return pWorld ? static_cast<OpenLevelTrigger*>(pWorld->FindEntity("Level Completed Trigger")) : nullptr;
	}
	// With no world open this is an empty string, so it can be polled in the middle of a switch.
	std::string TopPath() { return m_Game.GetWorld() ? m_Game.GetWorld()->m_sPath : std::string(); }

	GameHarness m_Game;
};
} // namespace

TEST_F(LevelExitTest, APlayerWalkingInUnlocksWorldsOnceFadesForFadeTimeThenMovesOn)
{
	// Level_03 counts as unlocked beforehand, so of the two worlds listed below only Level_02 is
	// news.
	g_BoolPrefAccessor.Set("UnlockedContent/Worlds/Levels/Level_03.wld", true);
	OpenLevelTrigger* pTrigger = OpenLevel(R"(, "Fade Time": 0.5, "Worlds To Unlock": [
		"Content/Worlds/Levels/Level_02.wld", "Content/Worlds/Levels/Level_03.wld"])");
	ASSERT_NE(pTrigger, nullptr);
	World* pLevel = m_Game.GetWorld();
	BoxCollider* pBox = pTrigger->GetComponent<BoxCollider>();
	ASSERT_NE(pBox, nullptr);
	EXPECT_TRUE(pBox->m_bTrigger);
	EXPECT_TRUE(pBox->m_bIgnoreVoxels);
	ASSERT_NE(pTrigger->GetComponent<AudioSource>(), nullptr);
	EXPECT_EQ(pTrigger->GetComponent<AudioSource>()->GetFile(), OpenLevelTrigger::STAIRS_SOUND);

	// A monster changes nothing; the first player triggers; the second changes nothing.
	Toucher monster(pLevel, "Monster", "Enemy");
	pTrigger->OnCollisionEnter(&monster.m_Collider, monster.m_Manifold);
	EXPECT_FALSE(pTrigger->IsTriggered());
	Toucher player(pLevel, "Player", "Player");
	pTrigger->OnCollisionEnter(&player.m_Collider, player.m_Manifold);
	ASSERT_TRUE(pTrigger->IsTriggered());
	EXPECT_TRUE(dynamic_cast<RenderSystem*>(pLevel->m_pRenderSystem)->m_bFadeOut);
	EXPECT_TRUE(g_BoolPrefAccessor.Get("NewUnlockedContent/Worlds/Levels/Level_02.wld", false));
	EXPECT_FALSE(PlayerPrefs::HasKey("NewUnlockedContent/Worlds/Levels/Level_03.wld")) << "already unlocked";
	// Read from disk with no frame run since the touch: the callback itself must have saved the
	// preferences, not just changed them in memory.
	EXPECT_NE(ReadFile("PlayerPrefs.tsprefs").find("NewUnlockedContent/Worlds/Levels/Level_02.wld"), std::string::npos);

	// With the key deleted, a second recording by the partner's touch would bring it back and be
	// noticed.
	PlayerPrefs::DeleteKey("NewUnlockedContent/Worlds/Levels/Level_02.wld");
	Toucher partner(pLevel, "Player1", "Player");
	pTrigger->OnCollisionEnter(&partner.m_Collider, partner.m_Manifold);
	EXPECT_FALSE(PlayerPrefs::HasKey("NewUnlockedContent/Worlds/Levels/Level_02.wld")) << "recorded once";

	// 0.5 s is 30 frames: the level stays until then.
	const int iTriggered = m_Game.GetFrame();
	// From here the old level's pointer is only compared, since the switch may have ended that
	// world.
	ASSERT_TRUE(m_Game.RunUntil([&] { return m_Game.GetWorld() != pLevel; }, 120));
	EXPECT_GE(m_Game.GetFrame() - iTriggered, 30);
	// Three frames of slack for the switch itself, after the 30 of the fade.
	EXPECT_LE(m_Game.GetFrame() - iTriggered, 33);
	EXPECT_EQ(TopPath(), WorldSwitch::LOADING_SCREEN_WORLD);
	// The switch has two steps: the loading screen comes on top first, and the target replaces it
	// later.
	EXPECT_TRUE(m_Game.RunUntilWithWorkers([&] { return TopPath() == kTarget; }));
}

TEST_F(LevelExitTest, StopMusicEndsWithoutAMusicChannel)
{
	// The harness has sound output but no music playing: the fade must not wait for a channel.
	OpenLevelTrigger* pTrigger = OpenLevel(R"(, "Fade Time": 0.25, "Stop Music": true)");
	ASSERT_NE(pTrigger, nullptr);
	Toucher player(m_Game.GetWorld(), "Player", "Player");
	pTrigger->OnCollisionEnter(&player.m_Collider, player.m_Manifold);
	EXPECT_TRUE(m_Game.RunUntilWithWorkers([&] { return TopPath() == kTarget; }));
}

TEST_F(LevelExitTest, WithoutFadeTimeTheSwitchComesOnTheNextFrame)
{
	OpenLevelTrigger* pTrigger = OpenLevel(R"(, "Fade Time": -2.0)");
	ASSERT_NE(pTrigger, nullptr);
	// A negative time from the file is read as zero, not kept as -2.
	EXPECT_FLOAT_EQ(pTrigger->GetFadeTime(), 0.0f);
	World* pLevel = m_Game.GetWorld();
	Toucher player(pLevel, "Player", "Player");
	pTrigger->OnCollisionEnter(&player.m_Collider, player.m_Manifold);
	m_Game.RunFrames(2);
	EXPECT_NE(m_Game.GetWorld(), pLevel);
}

TEST_F(LevelExitTest, AMissingNextWorldEndsOnTheMainMenu)
{
	// The fixture never writes Gone.wld, so the switch has nothing to load and must fall back.
	OpenLevelTrigger* pTrigger = OpenLevel(R"(, "Fade Time": 0.1)", "Content/Worlds/Levels/Gone.wld");
	ASSERT_NE(pTrigger, nullptr);
	Toucher player(m_Game.GetWorld(), "Player", "Player");
	pTrigger->OnCollisionEnter(&player.m_Collider, player.m_Manifold);
	EXPECT_TRUE(m_Game.RunUntilWithWorkers([&] { return TopPath() == WorldSwitch::MAIN_MENU_WORLD; }));
	EXPECT_FALSE(m_Game.App().IsQuitRequested());
}

TEST_F(LevelExitTest, OnlyTheEntityNamedPlayerOpensADoorWhichThenDisappears)
{
	// The model's size is what the door's collider is expected to take over below.
	m_Game.WriteVoxBox(DoorPrefab::DOOR_MODEL, glm::ivec3(4, 8, 2));
	World* pWorld = m_Game.OpenWorld(GameHarness::FlatWorld(
		R"({"EntityType": "DoorPrefab", "Name": "Door", "Level Name": "Somewhere", "Door ResetTimer": 0.5,
		"Components": [], "Children": []},
		{"EntityType": "DoorPrefab", "Name": "Nameless", "Components": [], "Children": []})"));
	auto* pDoor = static_cast<DoorPrefab*>(pWorld->FindEntity("Door"));
	auto* pNameless = static_cast<DoorPrefab*>(pWorld->FindEntity("Nameless"));
	ASSERT_NE(pDoor, nullptr);
	ASSERT_NE(pNameless, nullptr);
	m_Game.RunFrame();
	BoxCollider* pBox = pDoor->GetComponent<BoxCollider>();
	ASSERT_NE(pBox, nullptr);
	EXPECT_TRUE(pBox->m_bTrigger);
	EXPECT_EQ(pBox->GetSize(), glm::vec3(4, 8, 2));
	ASSERT_NE(pDoor->GetComponent<VoxRenderer>(), nullptr);
	EXPECT_NE(pDoor->GetComponent<VoxRenderer>()->GetModel(), nullptr);

	// The partner has the right tag but the wrong name, which is not enough for a door.
	Toucher partner(pWorld, "Player1", "Player");
	pDoor->OnCollisionEnter(&partner.m_Collider, partner.m_Manifold);
	EXPECT_FALSE(pDoor->m_bWon);

	Toucher player(pWorld, "Player", "Player");
	// "Nameless" has no "Level Name" in its JSON, so even the right player cannot open it.
	pNameless->OnCollisionStay(&player.m_Collider, player.m_Manifold);
	EXPECT_FALSE(pNameless->m_bWon);

	pDoor->m_fDoorTimer = 0.5f;
	pDoor->OnCollisionStay(&player.m_Collider, player.m_Manifold);
	EXPECT_TRUE(pDoor->m_bWon);
	// The ID is taken while the door still exists; after its removal the pointer must not be used,
	// so the wait looks it up by ID.
	const uint64_t uiDoor = pDoor->GetID();
	const int iOpened = m_Game.GetFrame();
	EXPECT_TRUE(m_Game.RunUntil([&] { return pWorld->FindEntity(uiDoor) == nullptr; }, 60));
	EXPECT_GE(m_Game.GetFrame() - iOpened, 30) << "0.5 s of frames";
}

TEST_F(LevelExitTest, ADoorWithoutItsModelStillStartsAsATrigger)
{
	// This test writes no door model. The collider is still added as a trigger, but with nothing
	// to measure its size stays zero.
	World* pWorld = m_Game.OpenWorld(
		GameHarness::FlatWorld(R"({"EntityType": "DoorPrefab", "Name": "Door", "Components": [], "Children": []})"));
	m_Game.RunFrame();
	BoxCollider* pBox = pWorld->FindEntity("Door")->GetComponent<BoxCollider>();
	ASSERT_NE(pBox, nullptr);
	EXPECT_TRUE(pBox->m_bTrigger);
	EXPECT_EQ(pBox->GetSize(), glm::vec3(0.0f));
}
