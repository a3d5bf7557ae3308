/*
 * Checks how an input context deals its devices out to two player controllers and how calls made
 * for all players reach both of them. Each test gets a context from StartContext(), writes key and
 * pad state into the injected m_Devices, and calls Update() to turn that state into callbacks and
 * axis values. Pressed triggers compare one update with the one before, so a test that presses
 * twice needs an update with the key up in between.
 */
#include "InputTestFixture.h"

TEST_F(InputTest, TwoPlayersWithTheirDevicesAndDefaultActive)
{
	InputContextNew& context = StartContext();
	ASSERT_EQ(context.m_iPlayerCount, 2);
	ASSERT_EQ(context.m_PlayerControllers.size(), 2u);
	ASSERT_EQ(context.m_GamePadControllers.size(), 2u);
	PlayerController& player1 = context.m_PlayerControllers[0];
	PlayerController& player2 = context.m_PlayerControllers[1];

	EXPECT_EQ(player2.m_iPlayerId, player1.m_iPlayerId + 1);
	EXPECT_EQ(player1.GetMouseController(), &context.m_MouseController);
	EXPECT_EQ(player1.GetKeyboardController(), &context.m_KeyboardController);
	ASSERT_NE(player1.GetGamePadController(), nullptr);
	// The pads are dealt crosswise: player 1 has mouse, keyboard and pad 1, while player 2 has pad
	// 0. With a single pad connected, two people can still play, one on the keyboard and one on
	// the pad.
	EXPECT_EQ(player1.GetGamePadController()->m_iPadIndex, 1);
	EXPECT_EQ(player2.GetMouseController(), nullptr);
	EXPECT_EQ(player2.GetKeyboardController(), nullptr);
	ASSERT_NE(player2.GetGamePadController(), nullptr);
	EXPECT_EQ(player2.GetGamePadController()->m_iPadIndex, 0);
	EXPECT_EQ(context.GetGamePadController(), &context.m_GamePadControllers[0]);

	for (PlayerController* pPlayer : {&player1, &player2})
	{
		ASSERT_NE(pPlayer->m_BindingMaps.GetActiveMap(), nullptr);
		EXPECT_EQ(pPlayer->m_BindingMaps.GetActiveMap()->m_sName, "Default");
		EXPECT_EQ(pPlayer->m_BindingMaps.m_sDefaultMapName, "Default");
	}
	ASSERT_NE(context.m_BindingMaps.GetActiveMap(), nullptr);
	EXPECT_EQ(context.GetWorldManager(), GetWorldManager());
}

TEST_F(InputTest, KeyboardDrivesPlayerOneAndTheFirstPadPlayerTwo)
{
	InputContextNew& context = StartContext();
	context.AddActionBindingForAllPlayers("Fire", BS_PRESSED, IC_SPACE);
	context.AddActionBindingForAllPlayers("Fire", BS_PRESSED, IC_PAD_A);
	std::vector<int> fired;
	std::vector<uint64_t> ids;
	for (PlayerController& player : context.m_PlayerControllers)
	{
		// The id is copied into the lambda because iId ends with this loop pass; fired is captured
		// by reference and is still alive for the updates below.
		const int iId = player.m_iPlayerId;
		ids.push_back(player.BindAction("Default", "Fire", BS_PRESSED, [&fired, iId] { fired.push_back(iId); },
			GetWorldManager()));
	}
	const int iPlayer1 = context.m_PlayerControllers[0].m_iPlayerId;
	const int iPlayer2 = context.m_PlayerControllers[1].m_iPlayerId;

	m_Devices.m_Keyboard.SetKey(' ', true);
	context.Update();
	EXPECT_EQ(fired, std::vector<int>{iPlayer1});
	m_Devices.m_Keyboard.SetKey(' ', false);

	// A single connected pad is pad 0 and belongs to player 2.
	fired.clear();
	m_Devices.m_Pads[0] = dxtk::GamePadState{};
	m_Devices.m_Pads[0].connected = true;
	m_Devices.m_Pads[0].buttons.a = true;
	context.Update();
	EXPECT_EQ(fired, std::vector<int>{iPlayer2});

	// Everything on one frame: player 1 (keyboard and pad 1) first, then player 2.
	m_Devices.m_Pads[0].buttons.a = false;
	m_Devices.m_Pads[1].connected = true;
	// These updates run with A up and pad 1 connected, so the presses below count as new ones on
	// both pads. fired is cleared afterwards and holds only the last frame.
	context.Update();
	context.Update();
	fired.clear();
	m_Devices.m_Pads[0].buttons.a = true;
	m_Devices.m_Pads[1].buttons.a = true;
	m_Devices.m_Keyboard.SetKey(' ', true);
	context.Update();
	// Player 1 appears twice because Space and pad 1's A are separate bindings of Fire, and each
	// one calls the callback on the same frame.
	EXPECT_EQ(fired, (std::vector<int>{iPlayer1, iPlayer1, iPlayer2}));
}

TEST_F(InputTest, AxisOverAllPlayersIsClamped)
{
	InputContextNew& context = StartContext();
	for (PlayerController& player : context.m_PlayerControllers)
	{
		// Passing false creates the map without making it active, so Default stays in charge until
		// the switch below.
		player.m_BindingMaps.CreateMap("UIInput", false);
		player.m_BindingMaps.AddAxisBinding("UIInput", "Left_Right_UI", IC_PAD_LEFT_X, 1.0f);
	}
	for (dxtk::GamePadState& pad : m_Devices.m_Pads)
	{
		pad.connected = true;
		pad.thumbSticks.leftX = 1.0f;
	}
	context.Update();
	// Not active for anyone yet.
	EXPECT_EQ(context.GetAxisValue("UIInput", "Left_Right_UI"), std::make_pair(false, 0.0f));

	EXPECT_TRUE(context.SetActiveMapForAllPlayers("UIInput"));
	// The map is already active for both players, so nothing switches and the result is false.
	EXPECT_FALSE(context.SetActiveMapForAllPlayers("UIInput"));
	// Both sticks give 1.0, so a plain sum would be 2.0; the result is held to 1.0, and to -1.0
	// further down. No Update() is needed between the switch and this read. The first member of
	// the pair is false when no active map supplies the axis, as for Up_Down_UI.
	EXPECT_EQ(context.GetAxisValue("UIInput", "Left_Right_UI"), std::make_pair(true, 1.0f));
	EXPECT_EQ(context.GetAxisValue("UIInput", "Up_Down_UI"), std::make_pair(false, 0.0f));

	m_Devices.m_Pads[0].thumbSticks.leftX = -1.0f;
	m_Devices.m_Pads[1].thumbSticks.leftX = -1.0f;
	context.Update();
	EXPECT_EQ(context.GetAxisValue("UIInput", "Left_Right_UI"), std::make_pair(true, -1.0f));

	// A map only one player has: the switch is reported as failed but that player switched.
	context.m_PlayerControllers[0].m_BindingMaps.CreateMap("Solo", false);
	EXPECT_FALSE(context.SetActiveMapForAllPlayers("Solo"));
	EXPECT_EQ(context.m_PlayerControllers[0].m_BindingMaps.GetActiveMap()->m_sName, "Solo");
	EXPECT_EQ(context.m_PlayerControllers[1].m_BindingMaps.GetActiveMap()->m_sName, "UIInput");
}

TEST_F(InputTest, AllPlayerBindingsAndUnbinding)
{
	InputContextNew& context = StartContext();
	PlayerController& player1 = context.m_PlayerControllers[0];
	// Only player 1 gets this map, so the bind for all players succeeds for one and fails for the
	// other.
	player1.m_BindingMaps.CreateMap("UIInput", false);
	player1.m_BindingMaps.AddActionBinding("UIInput", "Pressed_UI", BS_PRESSED, IC_ENTER);

	int iCalls = 0;
	std::vector<uint64_t> ids;
	context.BindActionForAllPlayers("UIInput", "Pressed_UI", BS_PRESSED, ids, [&iCalls] { ++iCalls; });
	// The list keeps one entry per player in player order. A failed bind is stored as
	// INVALID_BINDING_ID, so an index still tells which player an id belongs to.
	ASSERT_EQ(ids.size(), 2u);
	EXPECT_NE(ids[0], INVALID_BINDING_ID);
	EXPECT_EQ(ids[1], INVALID_BINDING_ID);

	player1.m_BindingMaps.SetActiveMap("UIInput");
	m_Devices.m_Keyboard.SetKey(13, true);
	context.Update();
	EXPECT_EQ(iCalls, 1);

	// Player 2's id is the invalid one, so the result is false, but player 1's callback is gone.
	EXPECT_FALSE(context.UnbindActions(ids));
	// The key goes up for one update so that the next press is a new one. Without this, the count
	// would stay at 1 even if the callback were still bound.
	m_Devices.m_Keyboard.SetKey(13, false);
	context.Update();
	m_Devices.m_Keyboard.SetKey(13, true);
	context.Update();
	EXPECT_EQ(iCalls, 1);

	std::vector<uint64_t> both;
	context.AddActionBindingForAllPlayers("Jump", BS_PRESSED, IC_PAD_A);
	context.AddAxisBindingForAllPlayers("MoveRight", IC_D, 1.0f);
	context.BindActionForAllPlayers("Default", "Jump", BS_PRESSED, both, [] {});
	EXPECT_NE(context.m_PlayerControllers[1].m_BindingMaps.FindMap("Default")->FindAxis("MoveRight"), nullptr);
	EXPECT_TRUE(context.UnbindActions(both));
	// The first call already removed these bindings, so unbinding the same list again reports
	// false.
	EXPECT_FALSE(context.UnbindActions(both));
}

TEST_F(InputTest, DisconnectedPadLeavesItsPlayerSilent)
{
	InputContextNew& context = StartContext();
	context.AddActionBindingForAllPlayers("Fire", BS_HELD, IC_PAD_A);
	int iPlayer2 = 0;
	context.m_PlayerControllers[1].BindAction("Default", "Fire", BS_HELD, [&iPlayer2] { ++iPlayer2; },
		GetWorldManager());
	m_Devices.m_Pads[0].connected = true;
	m_Devices.m_Pads[0].buttons.a = true;
	context.Update();
	context.Update();
	// Two updates with the button down give one call: BS_HELD does not fire on the update that
	// first sees the press, only on the one after it.
	EXPECT_EQ(iPlayer2, 1);
	m_Devices.m_Pads[0].connected = false; // unplugged while held
	context.Update();
	// The a button is still set in the injected state, so only the lost connection can silence the
	// held callback.
	context.Update();
	EXPECT_EQ(iPlayer2, 1);
	EXPECT_FALSE(context.m_GamePadControllers[0].m_bConnected);
}
