/*
 * Brings the pause world up and takes it down again. The pause action and the resume buttons both
 * end in Resume, which only starts the fade, disables input and raises m_bResuming. Tick does the
 * actual leaving: it polls the fade and pops the world once, guarded by m_bPopQueued.
 */
#include "ui/states/PauseScreenHandler.h"

#include "core/Application.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputCodes.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/ecs/systems/render/RenderSystem.h"
#include "core/ui/Canvas.h"
#include "core/ui/UIButton.h"

namespace
{
const char* const UI_MAP = "UIInput";
const char* const DISABLED_MAP = "Disabled";
const char* const PAUSE_ACTION = "Paused_UI";
} // namespace

PauseScreenHandler::PauseScreenHandler(Entity* pOwner) : BehaviorScript(pOwner)
{
}

PauseScreenHandler::~PauseScreenHandler()
{
	for (UIButton* pButton : m_SubscribedButtons)
	{
		if (pButton)
			pButton->m_OnClicked.Unsubscribe(this);
	}
	// With no owner, world or input context there is nothing left to unbind from.
	InputContextNew* pInput = m_pOwner && m_pOwner->GetWorld() ? m_pOwner->GetWorld()->GetInputContext() : nullptr;
	if (pInput)
		pInput->UnbindActions(m_BindingIds);
}

void PauseScreenHandler::Initialize()
{
	InputContextNew* pInput = m_pOwner->GetWorld()->GetInputContext();
	if (!pInput)
		return;
	// The false creates the map without making it the player's current one.
	for (PlayerController& player : pInput->m_PlayerControllers)
		player.m_BindingMaps.CreateMap(UI_MAP, false);
	for (const int iKey : {IC_PAUSE, IC_ESCAPE, IC_PAD_START, IC_PAD_BACK})
	{
		for (PlayerController& player : pInput->m_PlayerControllers)
		{
			if (InputBindingMapSet* pMaps = player.GetBindingMaps())
				pMaps->AddActionBinding(UI_MAP, PAUSE_ACTION, BS_PRESSED, iKey);
		}
	}
	// The callback captures this, so the collected ids must be kept: they are what the destructor
	// uses to remove it before the pointer dangles.
	pInput->BindActionForAllPlayers(UI_MAP, PAUSE_ACTION, BS_PRESSED, m_BindingIds, [this] { Resume(); });
}

void PauseScreenHandler::Start()
{
	m_References.Watch(m_pPausedScreenCanvas);
	for (UIButton* pButton : m_ResumeButtons)
	{
		if (!pButton)
			continue;
		pButton->m_OnClicked.Subscribe(this, [this](UIButton*) { Resume(); });
		// Recorded apart from m_ResumeButtons, so a later edit of that public list cannot lose a
		// subscription that has to be undone.
		m_SubscribedButtons.push_back(pButton);
	}
	m_References.Watch(m_ResumeButtons);
	m_References.Watch(m_SubscribedButtons);
	if (m_pPausedScreenCanvas)
		m_pPausedScreenCanvas->SetEnabled(true);
}

void PauseScreenHandler::Resume()
{
	m_bResuming = true;
	World* pWorld = m_pOwner->GetWorld();
	if (RenderSystem* pRenderSystem = dynamic_cast<RenderSystem*>(pWorld->m_pRenderSystem))
		pRenderSystem->m_bFadeOut = true;
	if (InputContextNew* pInput = pWorld->GetInputContext())
	{
		for (PlayerController& player : pInput->m_PlayerControllers)
			player.m_BindingMaps.CreateMap(DISABLED_MAP, true);
	}
}

void PauseScreenHandler::Tick(float)
{
	if (!m_bResuming || m_bPopQueued)
		return;
	World* pWorld = m_pOwner->GetWorld();
	RenderContext* pRenderContext = pWorld->GetRenderContext();
	// The fade value falls towards 0 at black: 0.2 still waits, 0 goes on. Without a render
	// context the pop follows on the first tick after Resume.
	if (pRenderContext && pRenderContext->m_fFade > 0.0f)
		return;
	m_bPopQueued = true;
	pWorld->GetApplication()->GetWorldManager().PopWorld();
}
