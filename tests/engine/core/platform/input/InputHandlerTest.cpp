/*
 * Checks a component that binds actions and reads axes for the player its handle selects: 0
 * selects nobody, while 1 and 2 select entries 0 and 1 of m_PlayerControllers. The fixture gives
 * both players the same Dash and MoveRight bindings, adds an entity with the handler and runs a
 * frame. Tests then change the handle, press inputs and count callbacks. Bindings made through the
 * handler move with it when the handle changes.
 */
#include "engine/core/ui/UITestFixture.h"

#include "core/platform/input/InputHandler.h"

namespace
{
class InputHandlerTest : public UITest
{
protected:
	void SetUp() override
	{
		UITest::SetUp();
		for (PlayerController& player : m_pInput->m_PlayerControllers)
		{
			player.m_BindingMaps.AddActionBinding("Default", "Dash", BS_PRESSED, IC_SPACE);
			player.m_BindingMaps.AddActionBinding("Default", "Dash", BS_PRESSED, IC_PAD_A);
			player.m_BindingMaps.AddAxisBinding("Default", "MoveRight", IC_D, 1.0f);
			player.m_BindingMaps.AddAxisBinding("Default", "MoveRight", IC_PAD_LEFT_X, 1.0f);
		}
		m_pEntity = new Entity(m_pWorld);
		m_pWorld->AddEntity(m_pEntity);
		m_pHandler = m_pEntity->AddComponent<InputHandler>();
		// The handler is initialized during a frame, so this one must run before a test uses its
		// input context.
		Frame();
	}

	// Looks into the trigger's callback list, which shows whether a binding is attached without
	// pressing anything. iPlayer is a zero-based index, one less than the handle, and the lookup
	// relies on SetUp() having added Dash to Default.
	size_t DashCallbacks(int iPlayer)
	{
		InputBindingMap* pMap = m_pInput->m_PlayerControllers[size_t(iPlayer)].m_BindingMaps.FindMap("Default");
		return pMap->FindAction("Dash")->m_Triggers[BS_PRESSED].m_Callbacks.size();
	}

	// Presses Space (player 1) and pad 0's A (player 2) for one frame, then lets go.
	void PressDashOnBoth()
	{
		SetKey(IC_SPACE, true);
		Pad(0).buttons.a = true;
		Frame();
		SetKey(IC_SPACE, false);
		Pad(0).buttons.a = false;
		// The frame with everything released lets the next call in the same test count as a new
		// press.
		Frame();
	}

	Entity* m_pEntity = nullptr;
	InputHandler* m_pHandler = nullptr;
};
} // namespace

TEST_F(InputHandlerTest, PlayerHandlePropertyClampsToThePlayerCount)
{
	EXPECT_EQ(m_pHandler->m_pInputContext, m_pInput);
	// With two players, 5 is cut to 2 and -3 is raised to 0, while 1 passes unchanged. The case 1
	// comes last because the checks after the loop expect player 1.
	for (auto [iIn, iOut] : {std::pair{5, 2}, {-3, 0}, {1, 1}})
	{
		m_pHandler->SetPlayerHandleProperty(iIn);
		EXPECT_EQ(m_pHandler->GetPlayerHandle(), iOut);
	}
	EXPECT_EQ(m_pHandler->m_pPlayerController, &m_pInput->m_PlayerControllers[0]);
	EXPECT_EQ(m_pHandler->GetKeyboardController(), &m_pInput->m_KeyboardController);
	m_pHandler->SetPlayerHandle(2);
	EXPECT_EQ(m_pHandler->GetKeyboardController(), nullptr);
	EXPECT_EQ(m_pHandler->GetMouseController(), nullptr);
}

TEST_F(InputHandlerTest, BindingsFollowTheHandleFromPlayerToPlayer)
{
	int iDashes = 0;
	m_pHandler->BindDefaultAction("Dash", [&iDashes] { ++iDashes; });
	ASSERT_EQ(m_pHandler->m_Bindings.size(), 1u);
	// There is no player to bind to at handle 0, but the request is still recorded so that a later
	// handle can attach it.
	EXPECT_EQ(m_pHandler->m_Bindings[0].m_uiId, INVALID_BINDING_ID);
	PressDashOnBoth();
	EXPECT_EQ(iDashes, 0);

	m_pHandler->SetPlayerHandle(1);
	EXPECT_EQ(DashCallbacks(0), 1u);
	PressDashOnBoth();
	EXPECT_EQ(iDashes, 1);

	m_pHandler->SetPlayerHandle(2);
	// The callback has to leave player 1 when it joins player 2; otherwise pressing on both would
	// add two dashes instead of one.
	EXPECT_EQ(DashCallbacks(0), 0u);
	EXPECT_EQ(DashCallbacks(1), 1u);
	PressDashOnBoth();
	EXPECT_EQ(iDashes, 2);

	// A map the player lacks records an unbound id.
	m_pHandler->BindAction("Vehicle", "Honk", [] {});
	EXPECT_EQ(m_pHandler->m_Bindings[1].m_uiId, INVALID_BINDING_ID);
}

TEST_F(InputHandlerTest, DisabledEntitiesAndComponentsHearNothing)
{
	m_pHandler->SetPlayerHandle(1);
	int iDashes = 0;
	m_pHandler->BindDefaultAction("Dash", [&iDashes] { ++iDashes; });
	Entity* pParent = new Entity(m_pWorld);
	m_pWorld->AddEntity(pParent);
	m_pEntity->SetParent(pParent);
	// The handler and its own entity stay enabled here, so the silence comes from the parent
	// alone. The second press tests the component's own switch with the parent enabled again.
	pParent->SetEnabled(false);
	PressDashOnBoth();
	pParent->SetEnabled(true);
	m_pHandler->SetEnabled(false);
	PressDashOnBoth();
	EXPECT_EQ(iDashes, 0);
	m_pHandler->SetEnabled(true);
	PressDashOnBoth();
	EXPECT_EQ(iDashes, 1);
}

TEST_F(InputHandlerTest, DestroyingTheHandlerRemovesItsCallbacks)
{
	m_pHandler->SetPlayerHandle(1);
	int iDashes = 0;
	m_pHandler->BindDefaultAction("Dash", [&iDashes] { ++iDashes; });
	m_pEntity->Destroy();
	Frame();
	// The player's map outlives the handler, so a callback left in it would still run on the next
	// press.
	EXPECT_EQ(DashCallbacks(0), 0u);
	PressDashOnBoth();
	EXPECT_EQ(iDashes, 0);
}

TEST_F(InputHandlerTest, AxesReadOnlyTheActiveDefaultMap)
{
	EXPECT_EQ(m_pHandler->GetAxis("MoveRight"), 0.0f) << "handle 0";
	m_pHandler->SetPlayerHandle(1);
	SetKey(IC_D, true);
	Pad(1).thumbSticks.leftX = 1.0f;
	Frame();
	// D and the stick each give 1.0. The context's read over all players would hold the sum to
	// 1.0, but the handler returns 2.0.
	EXPECT_FLOAT_EQ(m_pHandler->GetAxis("MoveRight"), 2.0f) << "a key and a stick add up unclamped";
	EXPECT_EQ(m_pHandler->GetAxis("Jump"), 0.0f);

	// Passing true makes the new map active at once. The key and stick are still held, so the zero
	// comes only from Default being inactive.
	m_pInput->m_PlayerControllers[0].m_BindingMaps.CreateMap("UIInput", true);
	EXPECT_EQ(m_pHandler->GetAxis("MoveRight"), 0.0f);
}

TEST_F(InputHandlerTest, VibrationGoesToTheFollowedPlayersPad)
{
	m_pHandler->SetVibration(0.5f, 0.25f);
	for (const GamePadController& pad : m_pInput->m_GamePadControllers)
		EXPECT_FALSE(pad.m_bVibrate);

	m_pHandler->SetPlayerHandle(2);
	m_pHandler->SetVibration(0.5f, 0.25f);
	GamePadController* pPad = m_pInput->m_PlayerControllers[1].GetGamePadController();
	EXPECT_TRUE(pPad->m_bVibrate);
	EXPECT_EQ(pPad->m_fLeftMotor, 0.5f);
	EXPECT_EQ(pPad->m_fRightMotor, 0.25f);
}

TEST_F(InputHandlerTest, InitializeResolvesTheStoredHandle)
{
	Entity* pEntity = new Entity(m_pWorld);
	m_pWorld->AddEntity(pEntity);
	InputHandler* pHandler = pEntity->AddComponent<InputHandler>();
	// The field is written directly, without SetPlayerHandle(), so only initialization in the next
	// frame can turn handle 2 into the controller at index 1.
	pHandler->m_iPlayerHandle = 2;
	Frame();
	EXPECT_EQ(pHandler->m_pPlayerController, &m_pInput->m_PlayerControllers[1]);
}
