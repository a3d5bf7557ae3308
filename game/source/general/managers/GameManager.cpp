/*
 * Runs a match from one entity: a two-state machine chosen by the game state, combo scoring passed
 * on to the HUD, and links to players, end markers and HUD entities. The constructor registers the
 * states, Initialize links players and markers, and Start links the HUD before it enters a state;
 * from then on Tick hands time to the current state. Links to other entities go through Watch,
 * which notes each subscription in m_Watched so that the destructor can undo those still open.
 */
#include "general/managers/GameManager.h"

#include "general/managers/GM_LoadOutState.h"
#include "humanoids/Player.h"
#include "ui/ComboHud.h"
#include "ui/HealthUI.h"
#include "ui/states/MenuState.h"

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSource.h"
#include "core/platform/input/InputHandler.h"

#include <rttr/type>

#include <algorithm>
#include <string>

namespace
{
// The entity of that name when its exact class is T, else null.
template <typename T>
T* FindHudEntity(World* pWorld, const std::string& sName)
{
	Entity* pEntity = pWorld ? pWorld->FindEntity(sName) : nullptr;
	// An entity with the right name but another class counts as missing; this test is also what
	// makes the static_cast valid.
	return pEntity && rttr::type::get(*pEntity) == rttr::type::get<T>() ? static_cast<T*>(pEntity) : nullptr;
}
} // namespace

GameManager::GameManager(World* pWorld) : Entity(pWorld)
{
	SetName("GameManager");
	m_pStateMachine = new FiniteStateMachine<GameManager>(this);
	AddState({LOAD_OUT_STATE, new GM_LoadOutState()}, true);
	AddState({PLAYING_STATE, new MenuState()}, false);
}

GameManager::~GameManager()
{
	// The subscribed callbacks capture this and the addresses of its slots, so they must be gone
	// before the members are.
	StopWatching();
}

void GameManager::SetGameState(EGameState eState)
{
	// m_eState begins as Start, so writing Start first changes nothing: the constructor has
	// already made the load-out current. For the same reason Start calls EnterStateOfGameState,
	// which has no such test.
	if (eState == m_eState)
		return;
	m_eState = eState;
	// Before Initialize (a world file being read, maybe on a loader thread) the machine only switches: Start enters
	// the state that "State" names.
	const bool bEnter = m_bInitialized;
	if (eState == EGameState::Start)
		ChangeState(LOAD_OUT_STATE, bEnter);
	else if (eState == EGameState::Play)
		ChangeState(PLAYING_STATE, bEnter);
}

void GameManager::Initialize()
{
	LinkPlayers();
	MakeEndPositions();
	if (FSMState<GameManager>* pState = GetCurrentState())
		pState->Initialize(this);
}

void GameManager::LinkPlayers()
{
	// Only when the world file named no player.
	if (m_pWorld && !m_Players[0] && !m_Players[1])
	{
		// With no player, or with more than two, both slots stay empty.
		const std::vector<Player*> players = m_pWorld->FindEntitiesOfType<Player>();
		if (players.size() == 1)
			m_Players[0] = players[0];
		if (players.size() == 2)
		{
			// Only a pair found here is partnered and given the manager's return speed; a lone
			// player or players named by the file get neither from this method.
			m_Players = {players[0], players[1]};
			players[0]->m_pPartner = players[1];
			players[1]->m_pPartner = players[0];
			players[0]->m_fBulletReturnSpeed = m_fBulletReturnSpeed;
			players[1]->m_fBulletReturnSpeed = m_fBulletReturnSpeed;
		}
	}
	// Players named by the file are watched as well.
	for (Player*& pSlot : m_Players)
		Watch(pSlot, &pSlot, [&pSlot] { pSlot = nullptr; });
}

void GameManager::MakeEndPositions()
{
	if (!m_pWorld)
		return;
	auto makeEnd = [this](bool bNamed) {
		Entity* pEnd = new Entity(m_pWorld);
		pEnd->m_pTransform->SetPosition(m_pTransform->GetPosition(), false);
		pEnd->m_pTransform->SetRotation(m_pTransform->m_Rotation, false);
		pEnd->m_pTransform->SetScale(glm::vec3(1.0f), false);
		m_pWorld->AddEntity(pEnd);
		pEnd->AddTag("End");
		pEnd->SetParent(this);
		if (bNamed)
			pEnd->SetName("EndEntity " + std::to_string(m_iEndEntityCounter++));
		return pEnd;
	};

	// The copy keeps the child list as it was before any marker is made. The naming test below
	// reads it, so a manager that began without children names both markers, "EndEntity 0" and
	// "EndEntity 1", although the first is parented before the second is made.
	const std::vector<Entity*> children = m_Children;
	for (Entity* pChild : children)
	{
		if (!pChild->HasTag("End"))
			continue;
		// Tagged children take the free slots in child order; slots already filled are kept, and a
		// child that finds none free is ignored.
		auto slot = std::find(m_PlayerEndPositions.begin(), m_PlayerEndPositions.end(), nullptr);
		if (slot != m_PlayerEndPositions.end())
			*slot = pChild;
	}
	for (Entity*& pSlot : m_PlayerEndPositions)
	{
		if (!pSlot)
			pSlot = makeEnd(children.empty());
	}
	for (Entity*& pSlot : m_PlayerEndPositions)
		Watch(pSlot, &pSlot, [&pSlot] { pSlot = nullptr; });
}

void GameManager::Start()
{
	Entity::Start();
	m_bPersistent = true;
	LinkHud();

	// A second component of a type is refused: the entity's own one serves then.
	AddComponent<AudioSource>();
	m_pAudioSource = GetComponent<AudioSource>();
	AddComponent<LoadOut>();

	// The HUD links and the audio source are set by now, but m_pInputHandler is assigned only
	// afterwards, so a state's Enter must not count on it.
	EnterStateOfGameState(m_eState);

	AddComponent<InputHandler>();
	m_pInputHandler = GetComponent<InputHandler>();

	MarkPlayersPersistent();
	m_bIsPlaying = true;
}

void GameManager::MarkPlayersPersistent()
{
	for (Player* pPlayer : m_Players)
	{
		if (pPlayer)
			pPlayer->m_bPersistent = true;
	}
}

void GameManager::LinkHud()
{
	m_pHealthUI = FindHudEntity<HealthUI>(m_pWorld, "HealthUI");
	m_pComboUI = FindHudEntity<ComboUI>(m_pWorld, "ComboUI");
	m_pComboSliderUI = FindHudEntity<ComboSliderUI>(m_pWorld, "ComboSliderUI");
	m_pComboIcon = FindHudEntity<ComboIcon>(m_pWorld, "ComboIcon");
	if (m_pHealthUI)
		Watch(m_pHealthUI, &m_pHealthUI, [this] { m_pHealthUI = nullptr; });
	if (m_pComboUI)
		Watch(m_pComboUI, &m_pComboUI, [this] { m_pComboUI = nullptr; });
	if (m_pComboSliderUI)
		Watch(m_pComboSliderUI, &m_pComboSliderUI, [this] { m_pComboSliderUI = nullptr; });
	if (m_pComboIcon)
		Watch(m_pComboIcon, &m_pComboIcon, [this] { m_pComboIcon = nullptr; });
}

void GameManager::EnterStateOfGameState(EGameState eState)
{
	if (eState == EGameState::Start)
		ChangeState(LOAD_OUT_STATE, true);
	else if (eState == EGameState::Play)
		ChangeState(PLAYING_STATE, true);
}

void GameManager::Tick(float fDeltaTime)
{
	Entity::Tick(fDeltaTime);
	if (m_fInvincibilityTimer > 0.0f)
		m_fInvincibilityTimer -= fDeltaTime;
	// The state sees the invincibility time already reduced for this frame, but the combo time not
	// yet.
	if (FSMState<GameManager>* pState = GetCurrentState())
		pState->Tick(this, fDeltaTime);
	if (m_fComboTimer > 0.0f)
		m_fComboTimer -= fDeltaTime;
}

void GameManager::AddCombo(int iAmount)
{
	m_iCombo += iAmount;
	if (m_pComboUI)
		m_pComboUI->SetComboText(std::to_string(m_iCombo));
}

// The combo count picks the level and the points only fill the slider, so a caller that changes
// both should call AddCombo first.
void GameManager::AddComboPoints(int iAmount)
{
	m_iComboPoints += iAmount;

	// Strict tests on products of differences, in float: a combo exactly on a threshold changes nothing.
	const float c = static_cast<float>(m_iCombo);
	const float t1 = static_cast<float>(m_iComboThreshold1);
	const float t2 = static_cast<float>(m_iComboThreshold2);
	const float t3 = static_cast<float>(m_iComboThreshold3);
	auto show = [this](int iMax, int iLevel) {
		if (m_pComboSliderUI)
			m_pComboSliderUI->SetProgress(m_iComboPoints, iMax);
		if (m_pComboIcon)
			m_pComboIcon->ShowLevel(iLevel);
	};
	// A product is negative only when the combo lies strictly between the two bounds. With
	// thresholds 2, 4 and 6, a combo of 3 gives (3 - 4) * (3 - 2) = -1 and shows level 1 with
	// maximum 4; a combo of 4 gives 0 in both neighbouring tests, so the HUD keeps its last level.
	if ((c - t1) * (c - 0.0f) < 0.0f || m_iCombo == 0)
		show(m_iComboThreshold1, 0);
	if ((c - t2) * (c - t1) < 0.0f)
		show(m_iComboThreshold2, 1);
	if ((c - t3) * (c - t2) < 0.0f)
		show(m_iComboThreshold3, 2);
	if (m_iCombo > m_iComboThreshold3)
		show(m_iComboThreshold3, 3);
}

void GameManager::ResetCombo()
{
	m_iCombo = 0;
	if (m_pComboUI)
		m_pComboUI->SetComboText("0");
	if (m_pComboSliderUI)
		m_pComboSliderUI->SetProgress(0, 0);
	if (m_pComboIcon)
		m_pComboIcon->ShowLevel(0);
}

void GameManager::Watch(Entity* pTarget, const void* pLinkKey, std::function<void()> onGone)
{
	if (!pTarget)
		return;
	// The key is the address of the link, not the entity, so two links to the same entity can be
	// dropped independently.
	m_Watched.push_back({pTarget, pLinkKey});
	// Dropping the record along with the link keeps StopWatching from touching an entity that has
	// already gone.
	pTarget->m_OnDestroyed.Subscribe(pLinkKey, [this, pLinkKey, onGone = std::move(onGone)](Entity*) {
		onGone();
		m_Watched.erase(std::remove_if(m_Watched.begin(), m_Watched.end(),
							[pLinkKey](const WatchedLink& link) { return link.m_pKey == pLinkKey; }),
			m_Watched.end());
	});
}

void GameManager::StopWatching()
{
	for (const WatchedLink& link : m_Watched)
		link.m_pTarget->m_OnDestroyed.Unsubscribe(link.m_pKey);
	m_Watched.clear();
}
