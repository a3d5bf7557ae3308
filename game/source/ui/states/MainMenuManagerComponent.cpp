/*
 * Polls the join spots every tick, publishes the result in the global join flags, and turns a
 * button click into a fade followed by a world switch. The click handler only starts the fade and
 * raises m_bLeaving; Tick then waits for the black screen and calls WorldSwitch. Counting stops
 * once m_bLeaving is set, so g_iJoinedPlayers and the two flags keep describing the same count
 * until the world changes.
 */
#include "ui/states/MainMenuManagerComponent.h"

#include "core/Logger.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/platform/input/InputContextNew.h"
#include "core/ui/UIButton.h"
#include "general/GameState.h"
#include "level/WorldSwitch.h"
#include "ui/states/StartToJoinPlayerComponent.h"

namespace
{
const char* const DISABLED_MAP = "Disabled";
} // namespace

MainMenuManagerComponent::MainMenuManagerComponent(Entity* pOwner) : BehaviorScript(pOwner)
{
}

MainMenuManagerComponent::~MainMenuManagerComponent()
{
	// A button that left the world first has already been cleared here by the watch, so only a
	// living one is unsubscribed.
	if (m_pSubscribedButton)
		m_pSubscribedButton->m_OnClicked.Unsubscribe(this);
}

void MainMenuManagerComponent::Initialize()
{
	// Here, not in Start: the characters read the join state in their Start, which may come first.
	ResetGameState();
}

void MainMenuManagerComponent::Start()
{
	m_References.Watch(m_StartToJoinObjects);
	m_References.Watch(m_EntitiesToDeActivateOnPlayersJoined);
	m_References.Watch(m_pLevelSelectionButton);
	if (!m_pLevelSelectionButton)
		return;
	// A separate copy remembers where the subscription was made, because the public
	// m_pLevelSelectionButton can be reassigned later.
	m_pSubscribedButton = m_pLevelSelectionButton;
	m_References.Watch(m_pSubscribedButton);
	m_pLevelSelectionButton->m_OnClicked.Subscribe(this,
		[this](UIButton* pButton) { OnLevelSelectionClicked(pButton); });
}

void MainMenuManagerComponent::Tick(float)
{
	if (!m_bLeaving)
	{
		CountJoinedPlayers();
		return;
	}
	RenderSystem* pRenderSystem = dynamic_cast<RenderSystem*>(m_pOwner->GetWorld()->m_pRenderSystem);
	// Without a RenderSystem there is no fade to wait for, and the switch goes out on the first
	// tick after the click.
	if (m_bSwitchRequested || (pRenderSystem && !pRenderSystem->IsFadedOut()))
		return;
	m_bSwitchRequested = true;
	WorldSwitch::SwitchWorld(m_pOwner->GetWorld(), m_sLevelSelectionWorld, false, false);
}

void MainMenuManagerComponent::CountJoinedPlayers()
{
	// Cleared and rebuilt on each count, so a player who leaves again drops out. A null spot keeps
	// its index: {null, joined} gives a count of 1 with only g_bPlayer2Joined set.
	g_bPlayer1Joined = false;
	g_bPlayer2Joined = false;
	int iCount = 0;
	for (size_t i = 0; i < m_StartToJoinObjects.size(); ++i)
	{
		const StartToJoinPlayerComponent* pSpot = m_StartToJoinObjects[i];
		if (!pSpot || !pSpot->m_bJoined)
			continue;
		++iCount;
		(i == 0 ? g_bPlayer1Joined : g_bPlayer2Joined) = true;
	}
	// The count starts at 0, so until somebody joins the entities keep the enabled state they were
	// loaded with.
	if (iCount == m_iJoinedCount)
		return;
	m_iJoinedCount = iCount;
	for (Entity* pEntity : m_EntitiesToDeActivateOnPlayersJoined)
	{
		if (pEntity)
			pEntity->SetEnabled(iCount == 0);
	}
}

void MainMenuManagerComponent::OnLevelSelectionClicked(UIButton*)
{
	if (m_iJoinedCount <= 0)
	{
		for (StartToJoinPlayerComponent* pSpot : m_StartToJoinObjects)
		{
			if (pSpot && !pSpot->m_bJoined)
				pSpot->ShowError();
		}
		return;
	}
	World* pWorld = m_pOwner->GetWorld();
	if (m_sLevelSelectionWorld.empty())
	{
		// Fading out towards no world would leave the menu black and frozen.
		if (Logger* pLogger = pWorld->GetLogger())
			pLogger->Log(LL_WARNING, "UI", "Main Menu Manager has no Level Selection World to open");
		return;
	}
	g_iJoinedPlayers = m_iJoinedCount;
	if (RenderSystem* pRenderSystem = dynamic_cast<RenderSystem*>(pWorld->m_pRenderSystem))
		pRenderSystem->m_bFadeOut = true;
	// As every other fade out: nobody joins, leaves or clicks while the screen goes black.
	if (InputContextNew* pInput = pWorld->GetInputContext())
	{
		for (PlayerController& player : pInput->m_PlayerControllers)
			player.m_BindingMaps.CreateMap(DISABLED_MAP, true);
	}
	// Raised only after the early returns above, so a refused click leaves counting and input as
	// they were.
	m_bLeaving = true;
}
