#include "TesApp.h"

#include "core/ProjectSettings.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"

#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
struct AxisKey
{
	int iKey;
	float fScale;
};

struct AxisKeys
{
	const char* pAxis;
	std::vector<AxisKey> keys;
};

struct ActionKeys
{
	const char* pAction;
	int iSlot;
	std::vector<int> keys;
};

void AddActionForAllPlayers(InputContextNew& inputContext, const ActionKeys& action)
{
	for (PlayerController& player : inputContext.m_PlayerControllers)
	{
		InputBindingMapSet* pMaps = player.GetBindingMaps();
		if (pMaps == nullptr)
			continue;
		for (const int iKey : action.keys)
			pMaps->AddActionBinding(inputContext.m_sCurrentMapName, action.pAction, action.iSlot, iKey);
	}
}
} // namespace

std::string TesApp::ChooseStartWorld(const std::string& sDefaultMap)
{
	return sDefaultMap.empty() ? std::string(MAIN_MENU_WORLD) : sDefaultMap;
}

void TesApp::AddGameBindings(InputContextNew& inputContext)
{
	const AxisKeys axes[] = {
		{"MoveRight", {{IC_A, -1.0f}, {IC_D, 1.0f}, {IC_PAD_LEFT_X, 1.0f}}},
		{"MoveForward", {{IC_S, -1.0f}, {IC_W, 1.0f}, {IC_PAD_LEFT_Y, 1.0f}}},
		{"RotateRight", {{IC_RIGHT, 1.0f}, {IC_LEFT, -1.0f}, {IC_PAD_RIGHT_X, 1.0f}}},
		{"RotateUp", {{IC_UP, 1.0f}, {IC_DOWN, -1.0f}, {IC_PAD_RIGHT_Y, 1.0f}}},
	};
	for (const auto& [pAxis, keys] : axes)
	{
		for (const AxisKey& key : keys)
			inputContext.AddAxisBindingForAllPlayers(pAxis, key.iKey, key.fScale);
	}

	// Slot 0 fires on the frame a key goes down, 1 on every later frame while it stays down, 2 on release.
	const ActionKeys actions[] = {
		{"Jump", 1, {IC_SPACE, IC_PAD_B}},
		{"Jump", 2, {IC_SPACE, IC_PAD_B}},
		{"Dash", 0, {IC_O, IC_PAD_X, IC_PAD_LEFT_TRIGGER}},
		{"Fire", 0, {IC_P, IC_PAD_A, IC_PAD_RIGHT_TRIGGER}},
		{"Special", 0, {IC_I, IC_PAD_Y, IC_PAD_LEFT_SHOULDER}},
		{"Reset", 0, {IC_U, IC_PAD_A, IC_PAD_RIGHT_SHOULDER}},
		{"Escape", 0, {IC_ESCAPE, IC_PAD_START}},
		{"Pause_Game", 0, {IC_PAUSE, IC_ESCAPE, IC_PAD_START, IC_PAD_BACK}},
		{"Sprint", 0, {IC_M}},
		{"Sprint", 2, {IC_M}},
	};
	for (const ActionKeys& action : actions)
		AddActionForAllPlayers(inputContext, action);
}

World* TesApp::LoadWorldOrLog(const std::string& sPath)
{
	World* pWorld = new World(this);
	if (pWorld->PreLoad(sPath))
		return pWorld;
	m_Logger.Log(LL_ERROR, "World", "Couldn't open world with path: " + sPath);
	delete pWorld;
	return nullptr;
}

World* TesApp::LoadStartWorld(const std::string& sPath)
{
	if (World* pWorld = LoadWorldOrLog(sPath))
		return pWorld;
	if (sPath != MAIN_MENU_WORLD)
	{
		if (World* pWorld = LoadWorldOrLog(MAIN_MENU_WORLD))
			return pWorld;
	}
	m_Logger.Log(LL_ERROR, "World", "No world to start with: the game quits");
	return nullptr;
}

void TesApp::OnInitialize()
{
	// 1. Every later rand() draw of the game follows from this seed.
	std::srand(static_cast<unsigned>(std::time(nullptr)));

	// 2. Player preferences; a missing or unreadable file leaves the defaults and writes them.
	m_PlayerPrefs.Load(&m_JsonSerializer, "PlayerPrefs.tsprefs");

	// 3. and 4. The first world comes from the project settings, which live only for this hook.
	std::string sStartWorld;
	{
		ProjectSettings projectSettings;
		projectSettings.m_pSerializer = &m_JsonSerializer;
		projectSettings.m_sFilePath = "ProjectSettings.tsps";
		projectSettings.LoadOrCreate();
		sStartWorld = ChooseStartWorld(projectSettings.GetDefaultMap());
	}

	// 5. The first world; one that cannot be loaded gives way to the main menu, never to an empty black world.
	if (World* pWorld = LoadStartWorld(sStartWorld))
		m_WorldManager.ReplaceWorld(pWorld);
	else
		RequestQuit();

	// 6. The players' controls.
	if (InputContextNew* pInputContext = m_Platform.m_pInputContext)
		AddGameBindings(*pInputContext);
}

void TesApp::OnUpdate()
{
	if (m_iQuitAfterFrames > 0 && ++m_iFrames >= m_iQuitAfterFrames)
		RequestQuit();
}
