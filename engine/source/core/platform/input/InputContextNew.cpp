/*
 * Owns the input devices and the players, wires them together and evaluates the bindings each
 * frame. Initialize must come first, since it creates the pads, the players and their "Default"
 * maps. Update then polls the devices before it evaluates the context's active map and those of
 * the players. The calls for all players repeat one operation on each player's own map set, so the
 * players' bindings stay separate.
 */
#include "core/platform/input/InputContextNew.h"

#include "core/Application.h"
#include "core/platform/window/WindowContext.h"
#include "optick/Profiler.h"

#include <algorithm>

InputContextNew::InputContextNew() = default;

void InputContextNew::Initialize(WindowContext* pWindowContext)
{
	m_pWindowContext = pWindowContext;
	m_sCurrentMapName = "Default";
	m_BindingMaps.m_sDefaultMapName = "Default";
	m_iPlayerCount = 2;

	m_BindingMaps.CreateMap("Default", true);

	m_MouseController.Initialize(pWindowContext);
	m_KeyboardController.Initialize(pWindowContext);

	// Filled once: the players keep pointers into this list.
	m_GamePadControllers.resize(size_t(m_iPlayerCount));
	for (GamePadController& gamePad : m_GamePadControllers)
		gamePad.Initialize(pWindowContext);

	// Reserved up front so that adding a player does not move the earlier ones.
	m_PlayerControllers.reserve(size_t(m_iPlayerCount));
	for (int i = 0; i < m_iPlayerCount; ++i)
		m_PlayerControllers.emplace_back();

	for (int i = 0; i < m_iPlayerCount; ++i)
	{
		PlayerController& player = m_PlayerControllers[size_t(i)];
		if (i == 0)
		{
			// The first player gets mouse, keyboard and the last pad; the others get the pads from
			// the front. With two players, player 0 uses pad 1 and player 1 uses pad 0. These are
			// addresses of this object's members, so the context must stay where it is.
			player.m_pMouseController = &m_MouseController;
			player.m_pKeyboardController = &m_KeyboardController;
			player.m_pGamePadController = &m_GamePadControllers.back();
		}
		else
		{
			player.m_pGamePadController = &m_GamePadControllers[size_t(i - 1)];
		}
		player.m_sDefaultMapName = "Default";
		player.m_BindingMaps.m_sDefaultMapName = "Default";
		player.m_BindingMaps.CreateMap("Default", true);
	}
}

void InputContextNew::Update()
{
	TES_PROFILE_EVENT("Input");
	// Devices are polled before any binding is evaluated, so all players see the same frame's
	// input.
	m_MouseController.Update();
	m_KeyboardController.Update();
	for (GamePadController& gamePad : m_GamePadControllers)
		gamePad.Update();

	if (InputBindingMap* pMap = m_BindingMaps.GetActiveMap())
		UpdateBindings(*pMap);
	for (PlayerController& player : m_PlayerControllers)
	{
		if (InputBindingMap* pMap = player.m_BindingMaps.GetActiveMap())
			player.UpdateBindings(*pMap);
	}
}

// Returns the front pad, which with two players belongs to the second one.
GamePadController* InputContextNew::GetGamePadController()
{
	return m_GamePadControllers.empty() ? nullptr : &m_GamePadControllers.front();
}

// Walks from the window through the platform to the application and gives null if a link is
// absent.
WorldManager* InputContextNew::GetWorldManager() const
{
	if (m_pWindowContext == nullptr || m_pWindowContext->m_pPlatform == nullptr ||
		m_pWindowContext->m_pPlatform->m_pApplication == nullptr)
		return nullptr;
	return &m_pWindowContext->m_pPlatform->m_pApplication->GetWorldManager();
}

// Appends one result per player, in player order, and keeps what ids held before. The callback is
// stored separately for each player, so it can run once for each player whose input triggers it.
void InputContextNew::BindActionForAllPlayers(const std::string& sMap, const std::string& sAction, const int& iSlot,
	std::vector<uint64_t>& ids, const InputCallback& callback)
{
	WorldManager* pWorldManager = GetWorldManager();
	for (PlayerController& player : m_PlayerControllers)
		ids.push_back(player.BindAction(sMap, sAction, iSlot, callback, pWorldManager));
}

bool InputContextNew::UnbindActions(const std::vector<uint64_t>& ids)
{
	// A missing id does not stop the loop; the rest are still removed and the result becomes
	// false. An empty list gives true.
	bool bAllFound = true;
	for (uint64_t uiId : ids)
	{
		// The context's own maps are searched first, then the players' until the id is found.
		bool bFound = m_BindingMaps.RemoveActionCallback(uiId);
		for (size_t i = 0; !bFound && i < m_PlayerControllers.size(); ++i)
			bFound = m_PlayerControllers[i].m_BindingMaps.RemoveActionCallback(uiId);
		bAllFound = bAllFound && bFound;
	}
	return bAllFound;
}

// Keys go to the map named by m_sCurrentMapName, which need not be the one a player has active. A
// player without that map is skipped.
void InputContextNew::AddActionBindingForAllPlayers(const std::string& sAction, const int& iSlot, const int& iKey)
{
	for (PlayerController& player : m_PlayerControllers)
		player.m_BindingMaps.AddActionBinding(m_sCurrentMapName, sAction, iSlot, iKey);
}

void InputContextNew::AddAxisBindingForAllPlayers(const std::string& sAxis, const int& iKey, float fScale)
{
	for (PlayerController& player : m_PlayerControllers)
		player.m_BindingMaps.AddAxisBinding(m_sCurrentMapName, sAxis, iKey, fScale);
}

std::pair<bool, float> InputContextNew::GetAxisValue(const std::string& sMap, const std::string& sAxis)
{
	bool bFound = false;
	float fSum = 0.0f;
	for (PlayerController& player : m_PlayerControllers)
	{
		InputBindingMap* pMap = player.m_BindingMaps.FindMap(sMap);
		// An inactive map contributes nothing, even when it has the axis.
		if (pMap == nullptr || pMap != player.m_BindingMaps.GetActiveMap())
			continue;
		const InputBindingAxis* pAxis = pMap->FindAxis(sAxis);
		if (pAxis == nullptr)
			continue;
		const auto [bHas, fValue] = player.GetAxisValue(*pAxis);
		if (bHas)
		{
			fSum += fValue;
			bFound = true;
		}
	}
	if (!bFound)
		return {false, 0.0f};
	// Opposite inputs cancel and matching ones are limited: 0.8 and -0.3 give 0.5, while 0.8 and
	// 0.7 give 1. The flag separates a real 0 from an axis nobody supplied.
	return {true, std::clamp(fSum, -1.0f, 1.0f)};
}

bool InputContextNew::SetActiveMapForAllPlayers(const std::string& sName)
{
	bool bAll = true;
	// The call stands before && so that it runs for every player even after one has returned
	// false. A player already on this map also makes the result false.
	for (PlayerController& player : m_PlayerControllers)
		bAll = player.m_BindingMaps.SetActiveMap(sName) && bAll;
	return bAll;
}
