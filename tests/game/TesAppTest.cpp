// The game's start-up in process: the first world's choice and the players' "Default" controls, driven through
// injected devices, with real worlds for the world gate.
#include "TesApp.h"
#include "core/ecs/World.h"
#include "engine/core/platform/input/InputTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks which world the game opens first and which controls its players get, by feeding key and
// pad states into fake devices. The fixture starts an input context, adds the game's bindings to
// it and records each callback as text, so a test sets device state, runs one frame and compares
// the exact list of what fired. Slot 0 fires on the frame a key goes down, slot 1 on later frames
// while it is held, and slot 2 on the frame it is released. The last test puts real worlds on the
// stack, since callbacks depend on which world is on top.
constexpr int kVkEscape = 0x1B;

struct GameControls : InputTest
{
	InputContextNew* m_pInput = nullptr;
	std::vector<std::string> m_Fired;
	std::vector<uint64_t> m_Ids;

	void SetUp() override
	{
		InputTest::SetUp();
		m_pInput = &StartContext();
		// Needs the started context, because the bindings go to the players it holds.
		TesApp::AddGameBindings(*m_pInput);
	}
	void TearDown() override
	{
		// Clears the worlds while the application they were built with still exists, before the
		// base fixture is torn down.
		m_pApplication->GetWorldManager().Clear();
		InputTest::TearDown();
	}

	// Records "<action>/<slot>" for every player's callback.
	void Listen(const std::string& sAction, int iSlot)
	{
		m_pInput->BindActionForAllPlayers("Default", sAction, iSlot, m_Ids,
			[this, sAction, iSlot] { m_Fired.push_back(sAction + "/" + std::to_string(iSlot)); });
	}
	std::vector<std::string> Frame()
	{
		// Emptied first, so the result holds this frame's callbacks only, in the order they fired.
		m_Fired.clear();
		m_pInput->Update();
		return m_Fired;
	}
	using Fired = std::vector<std::string>;
};
} // namespace

TEST(TesApp, StartWorldIsTheDefaultMapOrTheMainMenu)
{
	// An empty setting falls back to the main menu; other paths come back unchanged.
	EXPECT_EQ(TesApp::ChooseStartWorld(""), "Content/Worlds/Menus/Main_Menu.wld");
	EXPECT_EQ(TesApp::ChooseStartWorld("Content/Worlds/Menus/SplashScreen.wld"), "Content/Worlds/Menus/SplashScreen.wld");
	EXPECT_EQ(TesApp::ChooseStartWorld("Content/Worlds/Level1.wld"), "Content/Worlds/Level1.wld");
}

// One line per axis ("MoveRight: 33*-1 ...") and per bound action slot ("Jump/1: 7 122").
std::vector<std::string> Describe(const InputBindingMap& map)
{
	std::vector<std::string> lines;
	for (const InputBindingAxis& axis : map.m_Axes)
	{
		std::string sLine = axis.m_sName + ":";
		// The scale is cut to a whole number, which keeps 1 and -1 exact but would drop a
		// fraction.
		for (const InputAxisKey& key : axis.m_Keys)
			sLine += " " + std::to_string(key.m_iCode) + "*" + std::to_string(int(key.m_fScale));
		lines.push_back(sLine);
	}
	for (const InputBindingAction& action : map.m_Actions)
	{
		for (size_t i = 0; i < action.m_Triggers.size(); ++i)
		{
			// Unbound slots are left out but the index still counts them: Jump has no keys in slot
			// 0, so its first line is "Jump/1".
			if (action.m_Triggers[i].m_Keys.empty())
				continue;
			std::string sLine = action.m_sName + "/" + std::to_string(i) + ":";
			for (const int iKey : action.m_Triggers[i].m_Keys)
				sLine += " " + std::to_string(iKey);
			lines.push_back(sLine);
		}
	}
	return lines;
}

TEST_F(GameControls, BothPlayersGetTheGamesDefaultMap)
{
	const std::vector<std::string> expected = {
		"MoveRight: 33*-1 36*1 141*1",
		"MoveForward: 51*-1 55*1 142*1",
		"RotateRight: 14*1 12*-1 139*1",
		"RotateUp: 13*1 15*-1 140*1",
		"Jump/1: 7 122",
		"Jump/2: 7 122",
		"Dash/0: 47 124 134",
		"Fire/0: 48 123 131",
		"Special/0: 41 121 133",
		"Reset/0: 53 123 130",
		"Escape/0: 6 135",
		"Pause_Game/0: 4 6 135 137",
		"Sprint/0: 45",
		"Sprint/2: 45",
	};
	ASSERT_EQ(m_pInput->m_PlayerControllers.size(), 2u);
	for (PlayerController& player : m_pInput->m_PlayerControllers)
	{
		InputBindingMap* pMap = player.m_BindingMaps.FindMap("Default");
		ASSERT_NE(pMap, nullptr);
		EXPECT_EQ(Describe(*pMap), expected);
	}
	// The context's own map stays empty: only the players carry the game's controls.
	InputBindingMap* pOwn = m_pInput->m_BindingMaps.FindMap("Default");
	ASSERT_NE(pOwn, nullptr);
	EXPECT_TRUE(Describe(*pOwn).empty());
}

TEST_F(GameControls, HeldJumpAndTappedSprintFireTheirSlots)
{
	Listen("Jump", 1);
	Listen("Jump", 2);
	Listen("Sprint", 0);
	Listen("Sprint", 2);

	// Space is down for three frames and gives nothing, Jump/1, Jump/1; the release frame gives
	// Jump/2 once, and the next frame nothing.
	m_Devices.m_Keyboard.SetKey(' ', true);
	EXPECT_EQ(Frame(), Fired{}) << "nothing is bound to the frame Space goes down";
	EXPECT_EQ(Frame(), Fired{"Jump/1"});
	EXPECT_EQ(Frame(), Fired{"Jump/1"});
	m_Devices.m_Keyboard.SetKey(' ', false);
	EXPECT_EQ(Frame(), Fired{"Jump/2"});
	EXPECT_EQ(Frame(), Fired{});

	m_Devices.m_Keyboard.SetKey('M', true);
	EXPECT_EQ(Frame(), Fired{"Sprint/0"});
	m_Devices.m_Keyboard.SetKey('M', false);
	EXPECT_EQ(Frame(), Fired{"Sprint/2"});
}

TEST_F(GameControls, SharedKeysFireEveryActionBoundToThem)
{
	for (const char* pAction : {"Fire", "Reset", "Escape", "Pause_Game", "Dash"})
		Listen(pAction, 0);

	// One frame passes with the pad connected and no button down, so the button change comes in a
	// frame of its own.
	m_Devices.m_Pads[0].connected = true;
	Frame();
	m_Devices.m_Pads[0].buttons.a = true;
	// The comparison is exact, so Dash, which is also listened to, must stay silent.
	EXPECT_EQ(Frame(), (Fired{"Fire/0", "Reset/0"}));
	m_Devices.m_Pads[0].buttons.a = false;
	Frame();

	m_Devices.m_Keyboard.SetKey(kVkEscape, true);
	EXPECT_EQ(Frame(), (Fired{"Escape/0", "Pause_Game/0"}));
	m_Devices.m_Keyboard.SetKey(kVkEscape, false);
	Frame();

	m_Devices.m_Pads[0].buttons.start = true;
	EXPECT_EQ(Frame(), (Fired{"Escape/0", "Pause_Game/0"}));
	m_Devices.m_Pads[0].buttons.start = false;
	m_Devices.m_Pads[0].buttons.back = true;
	// Start is released in the same frame as back goes down; Escape must not fire again.
	EXPECT_EQ(Frame(), Fired{"Pause_Game/0"});
}

TEST_F(GameControls, MovementAxesFollowTheirKeys)
{
	m_Devices.m_Keyboard.SetKey('D', true);
	m_Devices.m_Keyboard.SetKey('S', true);
	m_Devices.m_Keyboard.SetKey(0x25, true); // left arrow
	Frame();
	EXPECT_EQ(m_pInput->GetAxisValue("Default", "MoveRight"), std::make_pair(true, 1.0f));
	EXPECT_EQ(m_pInput->GetAxisValue("Default", "MoveForward"), std::make_pair(true, -1.0f));
	EXPECT_EQ(m_pInput->GetAxisValue("Default", "RotateRight"), std::make_pair(true, -1.0f));
	m_Devices.m_Keyboard.SetKey('A', true);
	Frame();
	// D still adds 1 and A adds -1, so the value is 0 while the first member stays true.
	EXPECT_EQ(m_pInput->GetAxisValue("Default", "MoveRight"), std::make_pair(true, 0.0f));
}

TEST_F(GameControls, CallbacksAreSilentWhileAnotherWorldIsOnTop)
{
	WorldManager& worlds = m_pApplication->GetWorldManager();
	worlds.ReplaceWorld(new World(m_pApplication.get()));
	// A replaced, pushed or popped world is only in effect after SwapWorlds, so each change here
	// is followed by one. The callback is registered once the level is on top.
	worlds.SwapWorlds();
	Listen("Fire", 0);

	// The pause world goes over the level: the level's controls fall silent.
	worlds.PushWorld(new World(m_pApplication.get()));
	worlds.SwapWorlds();
	m_Devices.m_Keyboard.SetKey('P', true);
	EXPECT_EQ(Frame(), Fired{});
	m_Devices.m_Keyboard.SetKey('P', false);
	// Runs a frame with P up, so the next press counts as a new one and can fire slot 0.
	Frame();

	// Back on the level they fire again.
	worlds.PopWorld();
	worlds.SwapWorlds();
	m_Devices.m_Keyboard.SetKey('P', true);
	EXPECT_EQ(Frame(), Fired{"Fire/0"});
}
